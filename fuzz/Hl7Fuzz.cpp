// The laboratory interface's readers: any bytes, split at a point the input chooses, must give the
// same frames as the whole; every message read must be answerable with an acknowledgement that
// reads back; every value that unescapes must escape and unescape to itself; no fault of the
// sanitizers, and no more memory than the size bound.
#include "FeedInPieces.h"

#include "hl7/Acknowledgement.h"
#include "hl7/Hl7Escape.h"
#include "hl7/Mllp.h"
#include "hl7/OruResults.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TFrames {
    std::vector<std::string> Messages;
    std::vector<TMllpStatus> Faults;
};

TFrames Decode(std::string_view bytes, std::size_t piece, const TMllpLimits& limits) {
    TMllpDecoder decoder(limits);
    TFrames out;
    FeedInPieces(bytes, piece, [&](std::string_view chunk) {
        const TMllpFeed r = decoder.Feed(chunk);
        if (decoder.MessageBytes() > limits.MaxMessageBytes)
            std::abort();
        if (r.Status == TMllpStatus::Message)
            out.Messages.push_back(decoder.TakeMessage());
        else if (r.Status != TMllpStatus::NeedMore)
            out.Faults.push_back(r.Status);
        return TPieceStep{r.Used, r.Status == TMllpStatus::NeedMore, true};
    });
    return out;
}

void CheckMessage(const std::string& text) {
    const THl7ParseResult parsed = ParseHl7Message(text);
    const THl7Message& m = parsed.Message;
    const THl7Delimiters& d = m.Delimiters();
    for (std::size_t s = 0; s < m.SegmentCount(); ++s)
        for (std::size_t f = 1; f <= m.FieldCount(s); ++f) {
            const THl7Text value = Hl7Unescape(m.Field(s, f), d);
            if (!value.Ok())
                continue;
            const THl7Text again = Hl7Unescape(Hl7Escape(value.Text, d), d);
            if (!again.Ok() || again.Text != value.Text)
                std::abort();
        }

    const TOruRead read = ReadOruResults(parsed, {{"INR", ""}});
    if (!read.Error)
        for (const TInrResult& inr : read.Results.Inrs)
            if (!(inr.Value > 0) || inr.ValueText.empty())
                std::abort();

    TAckFields fields;
    fields.Code = ChooseAckCode(read.Error);
    fields.ControlId = "ACK1";
    fields.Timestamp = "20270104093005";
    fields.Error = read.Error;
    const std::string ack = BuildAck(m, fields);
    const THl7ParseResult back = ParseHl7Message(ack);
    if (back.Error || back.Message.SegmentCount() < 2 || back.Message.SegmentName(1) != "MSA" ||
        back.Message.Field(1, 1) != AckCodeText(fields.Code))
        std::abort();
    if (m.HasHeader() && back.Message.Field(1, 2) != m.Field(0, 10))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    TMllpLimits limits;
    limits.MaxMessageBytes = 4096;
    const TFrames whole = Decode(bytes, bytes.size() + 1, limits);
    const TFrames split = Decode(bytes, piece, limits);
    if (whole.Messages != split.Messages || whole.Faults != split.Faults)
        std::abort();
    for (const std::string& message : whole.Messages)
        CheckMessage(message);
    // Text that came without its frame is read as a message too.
    if (whole.Messages.empty())
        CheckMessage(std::string(bytes));
    return 0;
}
