#pragma once
// Counted strings: the two ways a message to the server carries a text with its length.
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a text does not fit the count it must travel with.
class EPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One character whose code is the length (0 to 255), then the text.
std::string SPack(std::string_view s);

// The length in decimal, zero-padded to exactly `width` digits, then the text.
std::string LPack(std::string_view s, int width);
