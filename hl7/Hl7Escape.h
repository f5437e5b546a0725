#pragma once
// HL7's escape sequences, in the delimiters of the message at hand.
//
// Read: \F\ \S\ \T\ \R\ \E\ become the field, component, subcomponent, repetition and escape
// characters, \Xhh..\ the bytes of its hexadecimal pairs. Any other sequence (\H\, \N\, \.br\,
// character-set changes) is kept as it stands, escape characters included: it says how to show or
// encode text, and dropping it would change the text without saying so; a value that must be a
// number or a date then fails its own check rather than being read as something else. An escape
// character without its closing one, and \X\ without an even number of hexadecimal digits, are
// refused: what the sender meant cannot be known.
#include "hl7/Hl7Message.h"

#include <string>
#include <string_view>

struct THl7Text {
    std::string Text;
    std::string Fault; // empty when the value was read
    bool Ok() const { return Fault.empty(); }
};

THl7Text Hl7Unescape(std::string_view raw, const THl7Delimiters& delimiters);

// Text written into a field: the delimiters and the escape character escaped, control characters
// (line breaks included) as \Xhh\.
std::string Hl7Escape(std::string_view text, const THl7Delimiters& delimiters);
