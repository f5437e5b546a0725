/*
 * Cuts a message into segments and fields once, then answers questions about them with views into
 * the stored text. ParseHl7Message takes the delimiters from the start of the text, copies the
 * text, and records each segment and field as an offset and a length. Field turns such a record
 * back into a view, and Raw, RepetitionCount and Repetitions split that view on demand with the
 * same delimiters. The views point into the message's own text, so they last no longer than the
 * message does. When parsing stops at an error, the segments stored so far stay in the result.
 */
#include "hl7/Hl7Message.h"

#include <limits>

// Skips n - 1 separators and returns what stands before the next one. In a^b^c with n = 2, begin
// moves to 2 and end is 3, which gives b. An empty piece and a missing one look the same to the
// caller.
std::string_view Hl7Piece(std::string_view text, char separator, std::size_t n) {
    if (n == 0)
        return {};
    std::size_t begin = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t next = text.find(separator, begin);
        if (next == std::string_view::npos)
            return {};
        begin = next + 1;
    }
    const std::size_t end = text.find(separator, begin);
    return text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

std::string_view Hl7Component(std::string_view repetition, const THl7Delimiters& delimiters,
                              std::size_t component, std::size_t subcomponent) {
    // Component 0 wins over the subcomponent, whose default of 1 would otherwise cut the whole
    // repetition.
    if (component == 0)
        return repetition;
    const std::string_view part = Hl7Piece(repetition, delimiters.Component, component);
    return subcomponent == 0 ? part : Hl7Piece(part, delimiters.Subcomponent, subcomponent);
}

std::string_view THl7Message::SegmentName(std::size_t segment) const {
    return segment < FSegments.size() ? View(FSegments[segment].Name) : std::string_view();
}

std::size_t THl7Message::FieldCount(std::size_t segment) const {
    return segment < FSegments.size() ? FSegments[segment].FieldCount : 0;
}

// An unknown segment, field 0 and a field past the end all give an empty view, so the methods
// built on this one need no range checks of their own before asking for a value.
std::string_view THl7Message::Field(std::size_t segment, std::size_t field) const {
    if (segment >= FSegments.size() || field == 0 || field > FSegments[segment].FieldCount)
        return {};
    // Field numbers start at 1 and the segment's fields lie side by side in FFields, hence the -
    // 1.
    return View(FFields[FSegments[segment].FirstField + field - 1]);
}

std::string_view THl7Message::Raw(std::size_t segment, std::size_t field, std::size_t repetition,
                                  std::size_t component, std::size_t subcomponent) const {
    const std::string_view value = Field(segment, field);
    // MSH-1 and MSH-2 consist of the delimiters themselves, so splitting them would tear them
    // apart. They answer as one repetition with one component and one subcomponent, and anything
    // beyond that is empty.
    if (segment < FSegments.size() && FSegments[segment].Header && field <= 2)
        return repetition == 1 && component <= 1 && subcomponent <= 1 ? value : std::string_view();
    return Hl7Component(Hl7Piece(value, FDelimiters.Repetition, repetition), FDelimiters, component,
                        subcomponent);
}

std::size_t THl7Message::RepetitionCount(std::size_t segment, std::size_t field) const {
    const std::string_view value = Field(segment, field);
    // This return also covers a segment number out of range, which the indexing of FSegments below
    // relies on.
    if (value.empty())
        return 0;
    if (FSegments[segment].Header && field <= 2)
        return 1;
    // One more than the number of separators: a~b gives 2, and a lone ~ gives 2 empty repetitions.
    std::size_t count = 1;
    for (const char c : value)
        count += c == FDelimiters.Repetition;
    return count;
}

std::vector<std::string_view> THl7Message::Repetitions(std::size_t segment, std::size_t field) const {
    const std::string_view value = Field(segment, field);
    std::vector<std::string_view> out;
    if (value.empty())
        return out;
    if (FSegments[segment].Header && field <= 2)
        return {value};
    std::size_t begin = 0;
    // Runs once more after the last separator, so a~ yields a and an empty piece, in agreement
    // with RepetitionCount.
    while (true) {
        const std::size_t next = value.find(FDelimiters.Repetition, begin);
        out.push_back(
            value.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin));
        if (next == std::string_view::npos)
            return out;
        begin = next + 1;
    }
}

namespace {

// Accepts the printable ASCII marks from 0x21 to 0x7E. Blanks and control characters are out, so a
// delimiter can never be the carriage return that ends a segment.
bool IsDelimiterCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    const bool letterOrDigit = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return u > 0x20 && u < 0x7F && !letterOrDigit;
}

// Three characters, a capital letter first and then capitals or digits: PID, PV1 and ZP1 pass,
// while pid and 1PV do not.
bool IsSegmentName(std::string_view name) {
    if (name.size() != 3 || name[0] < 'A' || name[0] > 'Z')
        return false;
    for (const char c : name.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool IsBatchSegment(std::string_view name) {
    return name == "FHS" || name == "BHS" || name == "BTS" || name == "FTS";
}

THl7Error Error(THl7ErrorKind kind, std::string text, std::string segment = {}, std::size_t sequence = 0,
                std::size_t field = 0) {
    return THl7Error{kind, std::move(text), THl7Location{std::move(segment), sequence, field, 0}};
}

// The delimiters from "MSH" + MSH-1 + MSH-2 + MSH-1; an error when they are not usable.
std::optional<THl7Error> ReadDelimiters(std::string_view text, THl7Delimiters& out) {
    if (text.substr(0, 3) != "MSH")
        return Error(THl7ErrorKind::NoHeader, "the message does not begin with an MSH segment");
    // Eight characters are the least that hold MSH, the separator and four encoding characters.
    // The fixed positions read below depend on this check.
    if (text.size() < 8)
        return Error(THl7ErrorKind::NoHeader, "the MSH segment ends before its encoding characters (MSH-2)");
    out.Field = text[3];
    const std::string_view encoding = text.substr(4, 4);
    // In MSH|^~\&|LAB the next separator is at 8, so MSH-2 is 8 - 4 = 4 characters long. Without a
    // second separator the rest of the text counts as MSH-2, which lets a message of exactly eight
    // characters through.
    const std::size_t end = text.find(out.Field, 4);
    const std::size_t encodingLength = (end == std::string_view::npos ? text.size() : end) - 4;
    if (!IsDelimiterCharacter(out.Field))
        return Error(THl7ErrorKind::NoHeader,
                     "MSH-1 " + Quoted(text.substr(3, 1)) +
                         " is not a field separator (a printable mark, not a letter or digit)");
    if (encodingLength != 4)
        return Error(THl7ErrorKind::NoHeader,
                     "MSH-2 must hold exactly four encoding characters, not " +
                         Quoted(text.substr(4, encodingLength)),
                     "MSH", 1, 2);
    out.Component = encoding[0];
    out.Repetition = encoding[1];
    out.Escape = encoding[2];
    out.Subcomponent = encoding[3];
    const char all[5] = {out.Field, out.Component, out.Repetition, out.Escape, out.Subcomponent};
    for (int i = 0; i < 5; ++i) {
        if (!IsDelimiterCharacter(all[i]))
            return Error(THl7ErrorKind::NoHeader,
                         "MSH-2 " + Quoted(encoding) + " holds a letter, digit, blank or control character",
                         "MSH", 1, 2);
        // Each character is compared with those before it. In MSH|^~\^| the fifth, a second ^,
        // equals the one at index 1 and is refused, as components could not be told from
        // subcomponents.
        for (int j = 0; j < i; ++j)
            if (all[i] == all[j])
                return Error(THl7ErrorKind::NoHeader,
                             "MSH-1 and MSH-2 " + Quoted(text.substr(3, 5)) + " use one character twice",
                             "MSH", 1, 2);
    }
    return std::nullopt;
}

} // namespace

THl7ParseResult ParseHl7Message(std::string_view text) {
    THl7ParseResult result;
    THl7Message& message = result.Message;
    // Checked ahead of the delimiters, because a batch does not begin with MSH either and would
    // otherwise be reported as a missing header.
    if (text.substr(0, 3) == "FHS" || text.substr(0, 3) == "BHS") {
        result.Error =
            Error(THl7ErrorKind::Batch, "batches (FHS/BHS) are not accepted: send one message per frame",
                  std::string(text.substr(0, 3)), 1);
        return result;
    }
    // Offsets and lengths are stored in 32 bits; this bound keeps the casts below from losing
    // anything.
    if (text.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        result.Error = Error(THl7ErrorKind::NoHeader, "the message is too large");
        return result;
    }
    // On a fault no segment has been stored, so HasHeader() stays false for the caller.
    if (auto fault = ReadDelimiters(text, message.FDelimiters)) {
        result.Error = std::move(fault);
        return result;
    }
    // Copied before anything is recorded, so the caller's buffer may go away afterwards. Spans are
    // offsets rather than views, which keeps them valid when the message is moved or copied.
    message.FText.assign(text);
    const std::string_view all = message.FText;
    const char field = message.FDelimiters.Field;

    std::size_t pos = 0;
    std::size_t number = 0; // segments so far, empty ones included, for the error texts
    while (pos < all.size()) {
        std::size_t end = all.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = all.size();
        ++number;
        // Read before it is refused, so that an MSH ended so can still be answered.
        const bool lineFeed = end < all.size() && all[end] == '\n';
        const std::string_view segment = all.substr(pos, end - pos);
        const auto begin = static_cast<std::uint32_t>(pos);
        pos = end + 1;
        // Takes the second half of a CR LF pair. Without this the line feed would start the next
        // segment and be refused as one standing alone.
        if (pos < all.size() && all[pos] == '\n')
            ++pos;
        const std::string lineFeedText = "segment " + std::to_string(number) +
                                         " ends with a line feed: segments end with a carriage return";
        // An empty segment is counted in number but not stored, so positions in error texts can
        // run ahead of segment indexes.
        if (segment.empty()) {
            if (!lineFeed)
                continue;
            result.Error = Error(THl7ErrorKind::SegmentSequence, lineFeedText);
            return result;
        }

        // Without a separator the whole segment is the name, so PID alone passes and PIDX does
        // not.
        const std::string_view name = segment.substr(0, segment.find(field));
        if (!IsSegmentName(name)) {
            result.Error =
                Error(THl7ErrorKind::SegmentSequence,
                      "segment " + std::to_string(number) + " has no segment name: " + Quoted(segment));
            return result;
        }
        // The first segment is sure to be the MSH, since ReadDelimiters demanded it at the start
        // of the text. That is why HasHeader() only asks whether a segment is stored, and why the
        // header is segment 0.
        if (IsBatchSegment(name) || (name == "MSH" && message.HasHeader())) {
            result.Error = Error(THl7ErrorKind::Batch,
                                 name == "MSH" ? "a second MSH segment: send one message per frame"
                                               : "batches (" + std::string(name) +
                                                     ") are not accepted: send one message per frame",
                                 std::string(name));
            return result;
        }
        THl7Message::TSegment stored;
        stored.Name = {begin, 3};
        // Taken before this segment's fields are pushed; the count further down is the growth of
        // FFields since then.
        stored.FirstField = static_cast<std::uint32_t>(message.FFields.size());
        stored.Header = name == "MSH";
        // The separator after MSH is itself MSH-1, so it is stored as a field of its own. In
        // MSH|^~\&|LAB the fields become |, ^~\& and LAB, which makes LAB field 3 as HL7 numbers
        // it.
        if (stored.Header)
            message.FFields.push_back({begin + 3, 1});
        if (segment.size() > 3) {
            // A segment longer than its name has the separator at index 3, so the first field
            // starts at 4. PID| therefore has one empty field, while PID has none.
            std::size_t start = 4;
            while (true) {
                const std::size_t next = segment.find(field, start);
                const std::size_t stop = next == std::string_view::npos ? segment.size() : next;
                message.FFields.push_back(
                    {begin + static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop - start)});
                if (next == std::string_view::npos)
                    break;
                start = next + 1;
            }
        }
        stored.FieldCount = static_cast<std::uint32_t>(message.FFields.size()) - stored.FirstField;
        message.FSegments.push_back(stored);
        if (lineFeed) {
            result.Error = Error(THl7ErrorKind::SegmentSequence, lineFeedText);
            return result;
        }
    }
    return result;
}
