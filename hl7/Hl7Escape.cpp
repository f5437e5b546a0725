/*
 * Turns the raw text of a field into its value and back, using the delimiters of the message it
 * belongs to. Hl7Unescape copies the stretches between escape characters and decodes what stands
 * inside each pair, stopping at the first sequence it refuses. Hl7Escape goes character by
 * character and writes only sequences that Hl7Unescape reads back under the same delimiters.
 * Neither keeps state between calls.
 */
#include "hl7/Hl7Escape.h"

namespace {

// Gives 0 to 15 for a digit of either case, and -1 for any other character so that the caller can
// refuse the pair.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// On a refusal Text still holds what was decoded before the bad sequence, so a caller must test
// Ok() before using it.
THl7Text Hl7Unescape(std::string_view raw, const THl7Delimiters& delimiters) {
    THl7Text out;
    out.Text.reserve(raw.size());
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::size_t open = raw.find(delimiters.Escape, pos);
        if (open == std::string_view::npos) {
            out.Text.append(raw.substr(pos));
            break;
        }
        out.Text.append(raw.substr(pos, open - pos));
        const std::size_t close = raw.find(delimiters.Escape, open + 1);
        if (close == std::string_view::npos) {
            out.Fault = "an escape sequence is not closed: " + Quoted(raw.substr(open));
            return out;
        }
        const std::string_view body = raw.substr(open + 1, close - open - 1);
        // Moved past the closing escape character before decoding, because the branches below
        // continue the outer loop from here. In A\T\B, open is 1, close is 3, the body is T and
        // pos becomes 4.
        pos = close + 1;
        if (body.size() == 1) {
            switch (body[0]) {
            case 'F':
                out.Text += delimiters.Field;
                continue;
            case 'S':
                out.Text += delimiters.Component;
                continue;
            case 'T':
                out.Text += delimiters.Subcomponent;
                continue;
            case 'R':
                out.Text += delimiters.Repetition;
                continue;
            case 'E':
                out.Text += delimiters.Escape;
                continue;
            default:
                break;
            }
        }
        // A body of X alone also arrives here, since the switch does not take it, and is refused
        // for having no digits.
        if (!body.empty() && body[0] == 'X') {
            const std::string_view hex = body.substr(1);
            if (hex.empty() || hex.size() % 2 != 0) {
                out.Fault = "a \\X\\ escape needs pairs of hexadecimal digits: " + Quoted(body);
                return out;
            }
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                const int high = HexValue(hex[i]);
                const int low = HexValue(hex[i + 1]);
                if (high < 0 || low < 0) {
                    out.Fault = "a \\X\\ escape needs pairs of hexadecimal digits: " + Quoted(body);
                    return out;
                }
                out.Text += static_cast<char>(high * 16 + low);
            }
            continue;
        }
        // A formatting or character-set sequence: kept as sent.
        out.Text.append(raw.substr(open, close - open + 1));
    }
    return out;
}

std::string Hl7Escape(std::string_view text, const THl7Delimiters& delimiters) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const char e = delimiters.Escape;
    for (const char c : text) {
        char code = 0;
        if (c == delimiters.Field)
            code = 'F';
        else if (c == delimiters.Component)
            code = 'S';
        else if (c == delimiters.Subcomponent)
            code = 'T';
        else if (c == delimiters.Repetition)
            code = 'R';
        else if (c == e)
            code = 'E';
        if (code != 0) {
            out += e;
            out += code;
            out += e;
            continue;
        }
        // Unsigned, so that bytes from 0x80 up are not taken for negative values below 0x20; they
        // are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += e;
            out += 'X';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
            out += e;
            continue;
        }
        out += c;
    }
    return out;
}
