#pragma once
// Substitution scrambling of codes and a few other values before they travel. Client and
// server hold the same 20-row table; the rows are compiled in from data/scramble_table.txt.
#include <array>
#include <string>
#include <string_view>

inline constexpr int kScrambleRows = 20;
inline constexpr int kScrambleRowLength = 94; // codes 32 to 126 without the caret

// Marker for the source row, the substituted text, marker for the target row.
std::string ScrambleText(std::string_view text);
std::string UnscrambleText(std::string_view scrambled);

// Scrambling with chosen rows; ScrambleText draws them at random.
std::string ScrambleWithRows(std::string_view text, int sourceRow, int targetRow);

// The table, parsed from its data file text; throws std::runtime_error when a row is missing
// or is not a permutation of the alphabet.
std::array<std::string, kScrambleRows> ParseScrambleTable(std::string_view fileText);
const std::array<std::string, kScrambleRows>& ScrambleTable();
