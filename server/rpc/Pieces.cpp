/*
 * Cuts delimited lines into fields, joins them again, and converts numbers to and from text.
 * Nothing is kept between calls, and a missing piece or an unreadable number shows as an empty
 * result, not an exception. Joining what SplitPieces returned with the same delimiter restores the
 * text.
 */
#include "server/rpc/Pieces.h"

#include <charconv>
#include <cstdio>

std::string Piece(std::string_view text, int n, char delimiter) {
    if (n < 1)
        return {};
    std::size_t start = 0;
    // Steps over n - 1 delimiters. For "a^b^c" and n = 3, start moves from 0 to 2 to 4 and "c"
    // remains.
    for (int i = 1; i < n; ++i) {
        const auto next = text.find(delimiter, start);
        if (next == std::string_view::npos)
            return {};
        start = next + 1;
    }
    const auto end = text.find(delimiter, start);
    return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

std::vector<std::string> SplitPieces(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto next = text.find(delimiter, start);
        // Runs at least once: empty text gives one empty piece, and "a^" gives "a" and an empty
        // one.
        pieces.emplace_back(text.substr(start, next == std::string_view::npos ? text.npos : next - start));
        if (next == std::string_view::npos)
            return pieces;
        start = next + 1;
    }
}

std::string JoinPieces(const std::vector<std::string>& pieces, char delimiter) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += delimiter;
        out += pieces[i];
    }
    return out;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing stops at the first foreign character, so the end check rejects "12a"; a number out
    // of range shows in ec.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string NumberText(double value, int decimals) {
    char buf[64];
    // to_chars gives the digits printf's "%.*f" gives, without parsing a format each time.
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text = error == std::errc() ? std::string(buf, end) : std::string();
    if (error != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        text = buf;
    }
    // Without a point the zeros count: "100" must stay. "2.500000" becomes "2.5", and "3.000000"
    // loses its zeros and then the point.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000", which the stripping leaves as
    // "-0".
    if (text == "-0")
        text = "0";
    return text;
}
