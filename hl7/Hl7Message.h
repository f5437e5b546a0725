#pragma once
// An HL7 version 2 message read into its segments and fields. The delimiters are the sender's
// own, taken from MSH-1 and MSH-2. Fields are kept as they came (still escaped): splitting into
// repetitions, components and subcomponents happens on the raw text, and only then is a value
// unescaped (Hl7Escape.h), so an escaped delimiter never splits anything.
//
// Reading costs time in proportion to the length of the text, uses no recursion, and keeps the
// text once plus eight bytes per field and twenty per segment.
#include "hl7/Hl7Error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct THl7Delimiters {
    char Field = '|';
    char Component = '^';
    char Repetition = '~';
    char Escape = '\\';
    char Subcomponent = '&';

    // MSH-2 as it is written: component, repetition, escape, subcomponent.
    std::string EncodingCharacters() const { return {Component, Repetition, Escape, Subcomponent}; }
};

struct THl7ParseResult;

class THl7Message {
public:
    const THl7Delimiters& Delimiters() const { return FDelimiters; }
    // The MSH was read: its fields and the delimiters can be used (even when a later segment was
    // not readable).
    bool HasHeader() const { return !FSegments.empty(); }

    std::size_t SegmentCount() const { return FSegments.size(); }
    std::string_view SegmentName(std::size_t segment) const;
    // The highest field number the segment has.
    std::size_t FieldCount(std::size_t segment) const;
    // A field by its HL7 number, raw; "" beyond the last field. In MSH, field 1 is the field
    // separator itself and field 2 the encoding characters, as HL7 numbers them.
    std::string_view Field(std::size_t segment, std::size_t field) const;
    // One repetition, component and subcomponent of a field (each from 1), raw; "" where the
    // field has fewer. Component 0 is the whole repetition, subcomponent 0 the whole component.
    // MSH-1 and MSH-2 are never split.
    std::string_view Raw(std::size_t segment, std::size_t field, std::size_t repetition = 1,
                         std::size_t component = 1, std::size_t subcomponent = 1) const;
    // How many repetitions the field has (0 when it is empty).
    std::size_t RepetitionCount(std::size_t segment, std::size_t field) const;
    // The field's repetitions, raw, in one pass (none when it is empty); walk these rather than
    // asking Raw for repetition after repetition, which reads the field again each time.
    std::vector<std::string_view> Repetitions(std::size_t segment, std::size_t field) const;

private:
    friend THl7ParseResult ParseHl7Message(std::string_view text);

    struct TSpan {
        std::uint32_t Begin = 0;
        std::uint32_t Length = 0;
    };
    struct TSegment {
        TSpan Name;
        std::uint32_t FirstField = 0; // into FFields
        std::uint32_t FieldCount = 0;
        bool Header = false; // MSH: its first stored field is MSH-1
    };

    std::string_view View(TSpan span) const {
        return std::string_view(FText).substr(span.Begin, span.Length);
    }

    std::string FText;
    THl7Delimiters FDelimiters;
    std::vector<TSegment> FSegments;
    std::vector<TSpan> FFields;
};

struct THl7ParseResult {
    // The segments read before any error; HasHeader() tells whether the MSH was among them.
    THl7Message Message;
    std::optional<THl7Error> Error;
};

// Reads one message. Segments end with CR; a CR LF pair counts as one end, a line feed on its own
// is refused: it is never part of a field, and where one stands alone the text has been through
// something that rewrapped it, which may have broken a segment in two. Empty segments are passed
// over. Batches (FHS, BHS, BTS, FTS, or a second MSH) are refused.
THl7ParseResult ParseHl7Message(std::string_view text);

// The n-th piece (from 1) of text cut at `separator`; "" beyond the last.
std::string_view Hl7Piece(std::string_view text, char separator, std::size_t n);
// A component and subcomponent (from 1; 0 for the whole) of one raw repetition.
std::string_view Hl7Component(std::string_view repetition, const THl7Delimiters& delimiters,
                              std::size_t component, std::size_t subcomponent = 1);
