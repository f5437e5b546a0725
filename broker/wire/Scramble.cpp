/*
 * Scrambles text by swapping each character for the one at the same position in another table row,
 * and undoes it by swapping the two rows back. ScrambleText draws two different rows and hands
 * them to ScrambleWithRows, which puts a marker character for each row around the result.
 * UnscrambleText reads those markers to learn which rows to use. All of them share one table,
 * parsed on first use and only read afterwards.
 */
#include "Scramble.h"

#include <chrono>
#include <random>
#include <stdexcept>

// The table file's bytes, generated at build time.
extern const char kScrambleTableFile[];
extern const unsigned kScrambleTableFileSize;

// Lines that do not have the row shape are skipped, so a mistyped row shows up as missing at the
// end. If an index occurs twice, the later row wins.
std::array<std::string, kScrambleRows> ParseScrambleTable(std::string_view fileText) {
    std::array<std::string, kScrambleRows> rows;
    std::array<bool, kScrambleRows> seen{};
    std::size_t pos = 0;
    while (pos < fileText.size()) {
        std::size_t end = fileText.find('\n', pos);
        if (end == std::string_view::npos) {
            end = fileText.size();
        }
        std::string_view line = fileText.substr(pos, end - pos);
        // A last line without a newline puts pos one past the size, which still ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A row line: two digits, a blank, then the row between two '|' marks.
        if (line.size() < 5 || line[0] == '#' || line[2] != ' ' || line[3] != '|' || line.back() != '|') {
            continue;
        }
        if (line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9') {
            continue;
        }
        const int index = (line[0] - '0') * 10 + (line[1] - '0');
        // The five other characters are two digits, the blank and the two bars, so a full line has
        // 99. The row itself may contain '|'.
        const std::string_view row = line.substr(4, line.size() - 5);
        if (index >= kScrambleRows || row.size() != kScrambleRowLength) {
            throw std::runtime_error("scramble table row " + std::to_string(index) + " is malformed");
        }
        // The alphabet has 94 characters and the row has 94, so rejecting foreign and repeated
        // ones proves that each occurs once. The range test must come before used[u].
        std::array<bool, 128> used{};
        for (char c : row) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 32 || u > 126 || c == '^' || used[u]) {
                throw std::runtime_error("scramble table row " + std::to_string(index) +
                                         " is not a permutation of the alphabet");
            }
            used[u] = true;
        }
        rows[static_cast<std::size_t>(index)] = std::string(row);
        seen[static_cast<std::size_t>(index)] = true;
    }
    for (int i = 0; i < kScrambleRows; ++i) {
        if (!seen[static_cast<std::size_t>(i)]) {
            throw std::runtime_error("scramble table row " + std::to_string(i) + " is missing");
        }
    }
    return rows;
}

const std::array<std::string, kScrambleRows>& ScrambleTable() {
    // Parsed once, even with several threads calling. If parsing throws, the next call tries
    // again.
    static const auto table =
        ParseScrambleTable(std::string_view(kScrambleTableFile, kScrambleTableFileSize));
    return table;
}

namespace {

std::string Substitute(std::string_view text, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Characters outside the alphabet, such as '^', pass unchanged, so caret-separated pieces
        // keep their borders.
        const std::size_t p = from.find(c);
        out.push_back(p == std::string::npos ? c : to[p]);
    }
    return out;
}

} // namespace

std::string ScrambleWithRows(std::string_view text, int sourceRow, int targetRow) {
    const auto& table = ScrambleTable();
    // Both rows must be 0 to 19, as they index the table directly. Row 0 is marked by a blank
    // (32), row 19 by '3' (51).
    std::string out(1, static_cast<char>(sourceRow + 32));
    out += Substitute(text, table[static_cast<std::size_t>(sourceRow)],
                      table[static_cast<std::size_t>(targetRow)]);
    out.push_back(static_cast<char>(targetRow + 32));
    return out;
}

std::string ScrambleText(std::string_view text) {
    thread_local std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(0, kScrambleRows - 1);
    const int a = pick(generator);
    int b = pick(generator);
    // Equal rows would map every character to itself and leave the text readable.
    while (b == a) {
        b = pick(generator);
    }
    return ScrambleWithRows(text, a, b);
}

std::string UnscrambleText(std::string_view scrambled) {
    if (scrambled.size() < 2) {
        return {};
    }
    // Markers '#' (35) and '%' (37) give rows 3 and 5.
    const int a = static_cast<unsigned char>(scrambled.front()) - 32;
    const int b = static_cast<unsigned char>(scrambled.back()) - 32;
    if (a < 0 || a >= kScrambleRows || b < 0 || b >= kScrambleRows) {
        return {}; // not a scrambled text: nothing can be read from it
    }
    const auto& table = ScrambleTable();
    // The rows are passed in reverse, from target back to source.
    return Substitute(scrambled.substr(1, scrambled.size() - 2), table[static_cast<std::size_t>(b)],
                      table[static_cast<std::size_t>(a)]);
}
