/*
 * Finds MLLP frames in a byte stream with a state machine that lives across calls, so a frame may
 * be cut anywhere between two pieces. Feed moves through the bytes by state, gathers the body in
 * FMessage, and returns early at a finished message or a fault with the number of bytes it used;
 * the caller feeds the rest again. A finished message waits in FReady until TakeMessage, which has
 * to come before the next one finishes and replaces it. MllpFrame does the reverse for sending.
 */
#include "hl7/Mllp.h"

#include <utility>

TMllpFeed TMllpDecoder::Feed(std::string_view bytes) {
    TMllpFeed result;
    std::size_t i = 0;
    // Used is taken from i at the moment of the call, so i must already be past the bytes that are
    // dealt with.
    auto stop = [&](TMllpStatus status, std::string fault) {
        result.Status = status;
        result.Used = i;
        result.Fault = std::move(fault);
        return result;
    };
    while (i < bytes.size()) {
        const char b = bytes[i];
        switch (FState) {
        case TState::Idle:
        case TState::Garbage:
            if (b == kMllpStart) {
                FState = TState::Body;
                FMessage.clear();
                ++i;
                continue;
            }
            // Only the first stray byte is reported; the Garbage state then passes over the others
            // in silence.
            if (FState == TState::Idle) {
                FState = TState::Garbage;
                ++i;
                return stop(TMllpStatus::Garbage, "bytes outside a frame: a message must begin with 0x0B");
            }
            {
                // Passes over the rest of the run at once.
                const std::size_t next = bytes.find(kMllpStart, i);
                i = next == std::string_view::npos ? bytes.size() : next;
            }
            continue;
        case TState::Body: {
            const std::size_t mark = bytes.find_first_of(std::string_view("\x0B\x1C", 2), i);
            const std::size_t end = mark == std::string_view::npos ? bytes.size() : mark;
            // FMessage never grows past the limit, so the subtraction below cannot wrap. With a
            // limit of 10, 8 bytes held and 5 more here, i moves on by 3, just past the first byte
            // too many.
            if (FMessage.size() + (end - i) > FLimits.MaxMessageBytes) {
                i += FLimits.MaxMessageBytes - FMessage.size() + 1;
                FMessage.clear();
                FMessage.shrink_to_fit();
                FState = TState::Oversize;
                return stop(TMllpStatus::TooLarge, "the message is longer than " +
                                                       std::to_string(FLimits.MaxMessageBytes) + " bytes");
            }
            FMessage.append(bytes.substr(i, end - i));
            i = end;
            if (i == bytes.size())
                continue;
            // The state stays Body, because this start block already opens the next frame.
            if (bytes[i] == kMllpStart) {
                // A new frame began before this one ended: the sender gave up on it.
                ++i;
                FMessage.clear();
                return stop(TMllpStatus::Malformed,
                            "a start block 0x0B inside a message: the message is dropped");
            }
            ++i;
            FState = TState::EndCr;
            continue;
        }
        case TState::EndCr:
            if (b == kMllpEndCr) {
                ++i;
                FState = TState::Idle;
                FReady = std::move(FMessage);
                FMessage.clear();
                return stop(TMllpStatus::Message, {});
            }
            FMessage.clear();
            FState = TState::Idle;
            if (b == kMllpStart) {
                FState = TState::Body;
                ++i;
            } else {
                // The stray byte is covered by the Malformed report, so going to Garbage directly
                // avoids a second one.
                FState = TState::Garbage;
                ++i;
            }
            return stop(TMllpStatus::Malformed,
                        "the end block 0x1C is not followed by 0x0D: the message is dropped");
        case TState::Oversize:
        case TState::OversizeEndCr: {
            if (FState == TState::OversizeEndCr && b == kMllpEndCr) {
                ++i;
                FState = TState::Idle;
                continue;
            }
            // A start block ends the skipping even when the oversized frame was never closed.
            if (b == kMllpStart) {
                FState = TState::Body;
                FMessage.clear();
                ++i;
                continue;
            }
            // Another 0x1C keeps waiting for its 0x0D; any other byte shows the end block was not
            // the end of the frame.
            FState = b == kMllpEnd ? TState::OversizeEndCr : TState::Oversize;
            ++i;
            if (FState == TState::Oversize) {
                const std::size_t next = bytes.find_first_of(std::string_view("\x0B\x1C", 2), i);
                i = next == std::string_view::npos ? bytes.size() : next;
            }
            continue;
        }
        }
    }
    result.Used = i;
    return result;
}

std::string TMllpDecoder::TakeMessage() {
    std::string message = std::move(FReady);
    // A moved-from string has no guaranteed content; clearing it makes a second call return an
    // empty message.
    FReady.clear();
    return message;
}

std::string MllpFrame(std::string_view message) {
    std::string frame;
    frame.reserve(message.size() + 3);
    frame += kMllpStart;
    frame.append(message);
    frame += kMllpEnd;
    frame += kMllpEndCr;
    return frame;
}
