/*
 * Translates an error kind into its HL7 code, the code's text and the choice between rejection and
 * error, and formats locations and quoted values for messages. The text is looked up by code, not
 * by kind, so kinds that share a code also share its text.
 */
#include "hl7/Hl7Error.h"

int Hl7ErrorCode(THl7ErrorKind kind) {
    switch (kind) {
    case THl7ErrorKind::NoHeader:
    case THl7ErrorKind::SegmentSequence:
        return 100;
    case THl7ErrorKind::MissingField:
        return 101;
    case THl7ErrorKind::DataType:
        return 102;
    // A batch has no code of its own here, so its text reads "Unsupported message type".
    case THl7ErrorKind::Batch:
    case THl7ErrorKind::UnsupportedMessageType:
        return 200;
    case THl7ErrorKind::UnsupportedEvent:
        return 201;
    case THl7ErrorKind::UnsupportedVersion:
        return 203;
    case THl7ErrorKind::UnknownKey:
        return 204;
    case THl7ErrorKind::InternalError:
        return 207;
    }
    return 207;
}

std::string_view Hl7ErrorCodeText(THl7ErrorKind kind) {
    switch (Hl7ErrorCode(kind)) {
    case 100:
        return "Segment sequence error";
    case 101:
        return "Required field missing";
    case 102:
        return "Data type error";
    case 200:
        return "Unsupported message type";
    case 201:
        return "Unsupported event code";
    case 203:
        return "Unsupported version id";
    case 204:
        return "Unknown key identifier";
    default:
        return "Application internal error";
    }
}

bool IsRejection(THl7ErrorKind kind) {
    switch (kind) {
    case THl7ErrorKind::NoHeader:
    case THl7ErrorKind::Batch:
    case THl7ErrorKind::UnsupportedMessageType:
    case THl7ErrorKind::UnsupportedEvent:
    case THl7ErrorKind::UnsupportedVersion:
        return true;
    // The remaining kinds are answered with AE, and so is a newly added kind until it is listed
    // above.
    default:
        return false;
    }
}

std::string LocationText(const THl7Location& where) {
    if (where.Segment.empty())
        return {};
    std::string text = where.Segment;
    // Sequence 0 (not narrowed down) and 1 both leave the bracket out.
    if (where.Sequence > 1)
        text += "[" + std::to_string(where.Sequence) + "]";
    if (where.Field > 0) {
        text += "-" + std::to_string(where.Field);
        // A component is written only under a field; without one it is ignored.
        if (where.Component > 0)
            text += "." + std::to_string(where.Component);
    }
    return text;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // As unsigned values, bytes from 0x80 up pass through instead of counting as negative and
        // turning into '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    // The limit leaves out the quotes and dots: 50 bytes with a limit of 40 give 45 characters.
    if (text.size() > limit)
        out += "...";
    return out + "\"";
}
