#pragma once
// The acknowledgement (ACK) of a received message, written in the message's own delimiters so
// that its header fields can be copied back as they came.
#include "hl7/Hl7Error.h"
#include "hl7/Hl7Message.h"

#include <optional>
#include <string>
#include <string_view>

enum class TAckCode {
    Accept, // AA: stored
    Error,  // AE: the message was read, but something in it is missing or wrong
    Reject, // AR: the message is not one this receiver takes (type, version, batch, no header)
};

std::string_view AckCodeText(TAckCode code);
// AA without an error; otherwise AR or AE as the error's kind says.
TAckCode ChooseAckCode(const std::optional<THl7Error>& error);

struct TAckFields {
    TAckCode Code = TAckCode::Accept;
    std::string ControlId;          // MSH-10 of the acknowledgement itself
    std::string Timestamp;          // MSH-7, YYYYMMDDHHMMSS[+/-ZZZZ]
    std::string Text;               // MSA-3; the error's text when empty
    std::optional<THl7Error> Error; // written as the ERR segment with AE and AR
};

// MSH (sender and receiver of the message swapped, its processing ID and version), MSA (the code,
// the message's control ID, the text) and, for AE and AR with an error, ERR: for 2.5 and later in
// ERR-2/3/4/8, for earlier versions in ERR-1. A message without a readable header is answered in
// the standard delimiters with version 2.5.1. Segments end with CR.
std::string BuildAck(const THl7Message& message, const TAckFields& fields);

// MSA-3 holds 80 characters.
inline constexpr std::size_t kAckTextLength = 80;
