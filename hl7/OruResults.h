#pragma once
// The INR results of an ORU^R01 message, with the patient they belong to. Matching the patient
// and storing the results are the receiver's; this reads and checks what the message says.
#include "hl7/Hl7Error.h"
#include "hl7/Hl7Message.h"
#include "hl7/Hl7Time.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// An observation code (OBX-3) that means INR. An empty system matches any coding system, and a
// sender that names no system matches any entry with the code.
struct TInrCode {
    std::string Code;
    std::string System;
};

// LOINC 6301-6 (INR in platelet-poor plasma by coagulation assay) and 34714-6 (INR in blood by
// coagulation assay, the point-of-care meters' code).
const std::vector<TInrCode>& StandardInrCodes();

enum class TResultStatus { Final, Corrected };

struct TPatientIdentifier {
    std::string Id;                 // PID-3.1
    std::string AssigningAuthority; // PID-3.4 (its namespace)
    std::string Type;               // PID-3.5, the identifier type code ("MR")
};

struct TInrResult {
    std::size_t Obx = 0; // which OBX of the message, from 1
    std::size_t Obr = 0; // which OBR it follows, from 1
    std::string Code;    // the OBX-3 code that matched, and its system
    std::string CodingSystem;
    std::string ValueText; // OBX-5 as sent, blanks trimmed
    double Value = 0;
    std::string Units;                      // OBX-6
    std::string ReferenceRange;             // OBX-7
    std::vector<std::string> AbnormalFlags; // OBX-8, one per repetition
    THl7Time ObservedAt;                    // OBX-14, else OBR-7
    std::string PerformingLab;              // OBX-23, else OBX-15
    std::string OrderNumber;                // OBR-3 (filler), else OBR-2 (placer); may be empty
    TResultStatus Status = TResultStatus::Final;
};

struct TOruResults {
    std::string MessageType; // MSH-9 as "ORU^R01"
    std::string ControlId;   // MSH-10
    std::string Version;     // MSH-12
    std::vector<TPatientIdentifier> PatientIds;
    THl7Time DateOfBirth; // PID-7
    std::vector<TInrResult> Inrs;
    std::size_t OtherObservations = 0; // OBX that are not an INR, passed over
    std::size_t InrsNotFinal = 0;      // INR OBX with a status other than F or C, passed over
};

struct TOruRead {
    TOruResults Results; // as far as it was read
    std::optional<THl7Error> Error;
};

// The longest value read from a message, after unescaping. Every value the results hold is a code,
// a number, a name or a time far shorter than this; a longer one is refused rather than cut, and
// the bound keeps a message's results within a small multiple of its size (an order's number is
// copied into each of its INRs).
inline constexpr std::size_t kMaxHl7ValueBytes = 256;

// Reads the parsed message; the first thing that is wrong is the error (a rejection of the whole
// message before a fault in its content). Codes beyond the standard ones are the clinic's own.
TOruRead ReadOruResults(const THl7ParseResult& parsed, const std::vector<TInrCode>& clinicCodes = {});
