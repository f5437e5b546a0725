#pragma once
// MLLP framing: each message travels as 0x0B, the message, 0x1C 0x0D. The decoder is fed bytes as
// they arrive, in pieces of any size: a message may come in many pieces, and one piece may hold
// the end of one message and several others. Every byte is looked at once.
//
//     TMllpDecoder decoder(limits);
//     while (bytes left) {
//         const TMllpFeed r = decoder.Feed(bytes);
//         bytes.remove_prefix(r.Used);
//         if (r.Status == TMllpStatus::Message) Handle(decoder.TakeMessage());
//         else if (r.Status != TMllpStatus::NeedMore) Log(r.Fault);
//     }
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kMllpStart = 0x0B;
inline constexpr char kMllpEnd = 0x1C;
inline constexpr char kMllpEndCr = 0x0D;

struct TMllpLimits {
    // Bytes of one message between the start block and the end block.
    std::size_t MaxMessageBytes = 1024u * 1024u;
};

enum class TMllpStatus {
    NeedMore,  // every byte given was used, no message has ended
    Message,   // a message ended; TakeMessage() hands it over
    Garbage,   // bytes outside a frame (Fault); passed over up to the next start block
    Malformed, // a frame ended wrongly (Fault); its message is dropped
    TooLarge,  // a message went past MaxMessageBytes (Fault); the rest of its frame is passed over
};

struct TMllpFeed {
    TMllpStatus Status = TMllpStatus::NeedMore;
    std::size_t Used = 0; // bytes taken from the front of what was fed
    std::string Fault;
};

class TMllpDecoder {
public:
    explicit TMllpDecoder(TMllpLimits limits = {}) : FLimits(limits) {}

    // Takes bytes until a message ends, a fault shows, or the bytes run out. A fault is reported
    // once, at the byte where it shows; the decoder then finds the next frame by itself.
    TMllpFeed Feed(std::string_view bytes);
    // The message Feed reported; the decoder keeps nothing of it.
    std::string TakeMessage();

    // A frame has begun and not ended (a peer that stops here sent half a message).
    bool InMessage() const { return FState == TState::Body || FState == TState::EndCr; }
    // Bytes of the message under way.
    std::size_t MessageBytes() const { return FMessage.size(); }

private:
    enum class TState { Idle, Garbage, Body, EndCr, Oversize, OversizeEndCr };

    TMllpLimits FLimits;
    TState FState = TState::Idle;
    std::string FMessage;
    std::string FReady;
};

// One message framed for sending.
std::string MllpFrame(std::string_view message);
