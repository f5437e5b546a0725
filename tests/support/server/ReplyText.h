#pragma once
// Reading the server's reply texts in tests, without Qt: the one place for splitting a reply
// into lines and a line into pieces, used by the wire client, the start-up sequence and the
// server's read and write tests alike.
#include <string>
#include <vector>

// The reply split into lines at "\r\n"; an empty text gives no lines.
std::vector<std::string> SplitReplyLines(const std::string& text);

// Every piece of `text` at `delimiter`, empty ones included; an empty text is one empty piece.
std::vector<std::string> Split(const std::string& text, char delimiter = '^');

// Piece `n` (from 1) of `line`; numbers of 0 or below give piece 1, a number beyond the last
// piece gives empty text.
std::string PieceOf(const std::string& line, int n, char delimiter = '^');
