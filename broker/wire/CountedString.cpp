/*
 * Puts a length in front of a text, as one byte or as decimal digits, and throws EPackError when
 * the length does not fit. Lengths count bytes, not characters of a multi-byte encoding.
 */
#include "CountedString.h"

std::string SPack(std::string_view s) {
    if (s.size() > 255) {
        throw EPackError("In generation of message to server, call to SPack with Length of string of " +
                         std::to_string(s.size()) + " chars which exceeds max of 255 chars");
    }
    std::string out;
    out.reserve(s.size() + 1);
    // "abc" becomes a byte of value 3 followed by abc.
    out.push_back(static_cast<char>(static_cast<unsigned char>(s.size())));
    out.append(s);
    return out;
}

std::string LPack(std::string_view s, int width) {
    const std::string digits = std::to_string(s.size());
    // With width 3, "abc" gives "003abc", while 1000 bytes need four digits and are refused.
    if (static_cast<int>(digits.size()) > width) {
        throw EPackError("In generation of message to server, call to LPack where Length of string of " +
                         std::to_string(digits.size()) +
                         " chars exceeds number of chars for output length (" + std::to_string(width) + ")");
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(width) + s.size());
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out.append(digits);
    out.append(s);
    return out;
}
