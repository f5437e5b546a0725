/*
 * Builds the HL7 reply to a received message. ChooseAckCode turns an optional error into a code,
 * but BuildAck does not call it: the caller puts the code into the fields. BuildAck then appends
 * MSH, MSA and, where it applies, ERR to one string. Header fields of the message are copied back
 * without escaping, while the reply's own texts are escaped for the delimiters in use.
 */
#include "hl7/Acknowledgement.h"

#include "hl7/Hl7Escape.h"

std::string_view AckCodeText(TAckCode code) {
    switch (code) {
    case TAckCode::Accept:
        return "AA";
    case TAckCode::Error:
        return "AE";
    case TAckCode::Reject:
        return "AR";
    }
    // Reached only by a value outside the enumeration, which is answered as a rejection.
    return "AR";
}

TAckCode ChooseAckCode(const std::optional<THl7Error>& error) {
    if (!error)
        return TAckCode::Accept;
    return IsRejection(error->Kind) ? TAckCode::Reject : TAckCode::Error;
}

namespace {

// Versions whose ERR segment has only ERR-1 (segment^sequence^field^code&text&table).
bool OldErrorSegment(std::string_view version) {
    // A version not listed here, such as "2.5", gets the longer ERR layout.
    return version == "2.1" || version == "2.2" || version == "2.3" || version == "2.3.1" || version == "2.4";
}

// Cut at `limit` bytes without splitting a UTF-8 character.
std::string_view Shortened(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character. With a limit of 80 and a two-byte character
    // at offsets 79 and 80, the end moves back to 79 and the character is dropped whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string BuildAck(const THl7Message& message, const TAckFields& fields) {
    const bool header = message.HasHeader();
    const THl7Delimiters d = header ? message.Delimiters() : THl7Delimiters{};
    const std::string f(1, d.Field);
    const std::string c(1, d.Component);
    const std::string s(1, d.Subcomponent);
    auto field = [&](std::size_t n) {
        return std::string(header ? message.Field(0, n) : std::string_view());
    };

    std::string version = field(12);
    if (version.empty())
        version = "2.5.1";
    // MSH-12 may carry more than the version number, so only its first piece is compared; the
    // field itself is sent back whole.
    const std::string versionId(Hl7Piece(Hl7Piece(version, d.Repetition, 1), d.Component, 1));
    const std::string event(header ? message.Raw(0, 9, 1, 2, 0) : std::string_view());
    std::string type = "ACK";
    // With standard delimiters, event R01 gives "ACK^R01^ACK", or "ACK^R01" for version 2.3.
    // Without an event it stays "ACK".
    if (!event.empty())
        type += c + event + (versionId == "2.3" ? "" : c + "ACK");
    std::string processing = field(11);
    if (processing.empty())
        processing = "P";

    // Fields 5 and 6 (the receiver) come first and 3 and 4 (the sender) after them, which swaps
    // the two sides. The doubled separator after the timestamp leaves MSH-8 empty.
    std::string ack = "MSH" + f + d.EncodingCharacters() + f + field(5) + f + field(6) + f + field(3) + f +
                      field(4) + f + Hl7Escape(fields.Timestamp, d) + f + f + type + f +
                      Hl7Escape(fields.ControlId, d) + f + processing + f + version + "\r";

    std::string text = fields.Text;
    if (text.empty() && fields.Error)
        text = fields.Error->Text;
    ack += "MSA" + f + std::string(AckCodeText(fields.Code)) + f + field(10);
    // The text is cut before it is escaped, so an escape sequence cannot be cut in half. The limit
    // therefore counts unescaped bytes.
    if (!text.empty())
        ack += f + Hl7Escape(Shortened(text, kAckTextLength), d);
    ack += "\r";

    if (fields.Code != TAckCode::Accept && fields.Error) {
        const THl7Error& error = *fields.Error;
        const std::string code = std::to_string(Hl7ErrorCode(error.Kind));
        const std::string codeText = Hl7Escape(Hl7ErrorCodeText(error.Kind), d);
        std::string where;
        if (!error.Where.Segment.empty()) {
            where = error.Where.Segment + c +
                    std::to_string(error.Where.Sequence == 0 ? 1 : error.Where.Sequence);
            if (error.Where.Field > 0) {
                where += c + std::to_string(error.Where.Field);
                // The doubled separator skips the field repetition: component 1 of field 5 in the
                // second OBX gives "OBX^2^5^^1".
                if (error.Where.Component > 0)
                    where += c + c + std::to_string(error.Where.Component);
            }
        }
        if (OldErrorSegment(versionId)) {
            // ERR-1: segment^sequence^field^code&text&table.
            std::string location =
                error.Where.Segment.empty()
                    ? c + c
                    : error.Where.Segment + c +
                          std::to_string(error.Where.Sequence == 0 ? 1 : error.Where.Sequence) + c +
                          (error.Where.Field > 0 ? std::to_string(error.Where.Field) : "");
            // A data type error in field 5 of the second OBX gives "OBX^2^5^102&Data type
            // error&HL70357". Without a segment the location is "^^", which keeps the code in the
            // fourth component.
            ack += "ERR" + f + location + c + code + s + codeText + s + "HL70357" + "\r";
        } else {
            // ERR-1 and ERR-5 to ERR-7 stay empty. ERR-8 carries the text in full, not cut as in
            // MSA-3.
            ack += "ERR" + f + f + where + f + code + c + codeText + c + "HL70357" + f + "E" + f + f + f + f +
                   Hl7Escape(text, d) + "\r";
        }
    }
    return ack;
}
