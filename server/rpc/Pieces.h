#pragma once
// Piece strings on the server side: fields of one line separated by a one-character delimiter,
// numbered from 1; a piece beyond the last is empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string Piece(std::string_view text, int n, char delimiter = '^');
std::vector<std::string> SplitPieces(std::string_view text, char delimiter = '^');
std::string JoinPieces(const std::vector<std::string>& pieces, char delimiter = '^');
// The text without the blanks (" ") at either end.
std::string_view TrimBlanks(std::string_view text);
// A whole number made of digits only (an optional leading "-"), within range; otherwise nothing.
std::optional<std::int64_t> WholeNumber(std::string_view text);
// A decimal number text as the server writes it: shortest form, no trailing zeros ("2.5", "45646.375").
std::string NumberText(double value, int decimals = 6);
