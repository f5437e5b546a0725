/*
 * Cuts reply text at delimiters by searching forward and copying out the stretch between two hits.
 * What follows the last delimiter counts as a piece too, so a trailing one yields an empty last
 * piece.
 */
#include "ReplyText.h"

std::vector<std::string> SplitReplyLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find("\r\n", start);
        lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return lines;
        // Skips both bytes of the line end; "a\r\n" gives "a" and then an empty line.
        start = at + 2;
    }
}

std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(delimiter, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

std::string PieceOf(const std::string& line, int n, char delimiter) {
    std::size_t start = 0;
    // Steps over n - 1 delimiters: for "a^b^c" and n = 2, start moves to 2, the next delimiter is
    // at 3, and "b" comes back.
    for (int i = 1; i < n; ++i) {
        start = line.find(delimiter, start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const auto end = line.find(delimiter, start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
