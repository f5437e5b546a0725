#pragma once
// What is wrong with a message, as a value: the kind decides the acknowledgement (AE or AR) and
// the HL7 error code (table 0357); the text says exactly what is missing or wrong, and where.
#include <cstddef>
#include <string>
#include <string_view>

enum class THl7ErrorKind {
    NoHeader,               // no readable MSH at the start: nothing of the message can be trusted
    Batch,                  // FHS/BHS batches, or several messages in one frame
    UnsupportedMessageType, // MSH-9 is not ORU
    UnsupportedEvent,       // ORU, but not R01
    UnsupportedVersion,     // MSH-12 outside 2.3 to 2.5.1
    SegmentSequence,        // a segment that cannot be read, or one out of its place
    MissingField,           // a field the result needs is empty
    DataType,               // a field holds what its type does not allow (a non-numeric INR)
    UnknownKey,             // a key the receiver does not know (an unmatched patient)
    InternalError,          // the receiver could not process it (its database failed)
};

// Where in the message; 0 means "not narrowed down to that level".
struct THl7Location {
    std::string Segment;      // "PID", "OBX"
    std::size_t Sequence = 0; // which segment of that name, from 1
    std::size_t Field = 0;
    std::size_t Component = 0;
};

struct THl7Error {
    THl7ErrorKind Kind = THl7ErrorKind::SegmentSequence;
    std::string Text;
    THl7Location Where;
};

// The HL7 error code of table 0357 (100 segment sequence error, 101 required field missing, ...).
int Hl7ErrorCode(THl7ErrorKind kind);
// Its text in that table ("Required field missing").
std::string_view Hl7ErrorCodeText(THl7ErrorKind kind);
// AR rather than AE: the message cannot be taken at all, resending it unchanged cannot help.
bool IsRejection(THl7ErrorKind kind);
// "PID-3", "OBX[2]-5.1"; empty when no segment is named.
std::string LocationText(const THl7Location& where);
// At most `limit` characters of outside text for an error message, control characters shown as '?'.
std::string Quoted(std::string_view text, std::size_t limit = 40);
