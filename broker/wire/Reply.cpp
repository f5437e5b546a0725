/*
 * Builds replies as bytes and reads them back. The builder writes two segments, each behind a
 * length byte, then the data and a closing byte 4; an error reply is the same layout with a mark
 * in front of the message. The reader is a state machine whose state and partial strings survive
 * between Feed calls, so a chunk may end anywhere. Once a reply is complete Feed takes nothing
 * more, so Reset has to come before the next reply.
 */
#include "Reply.h"

#include "Request.h"

#include <algorithm>

namespace {

// The length is one raw byte, so without the cut a segment of 256 characters would announce 0 and
// the reader would lose its place.
void AppendSegment(std::string& out, std::string_view segment) {
    const std::size_t len = std::min<std::size_t>(segment.size(), 255);
    out.push_back(static_cast<char>(static_cast<unsigned char>(len)));
    out.append(segment.substr(0, len));
}

} // namespace

std::string BuildReply(std::string_view data, std::string_view security, std::string_view application) {
    std::string out;
    out.reserve(data.size() + security.size() + application.size() + 3);
    AppendSegment(out, security);
    AppendSegment(out, application);
    // Blanks are put in from here on only: a length byte in front may rightly be 0 or 4.
    const std::size_t dataStart = out.size();
    out.append(data);
    std::replace_if(
        out.begin() + static_cast<std::ptrdiff_t>(dataStart), out.end(),
        [](char c) { return c == '\0' || c == kEndOfMessage; }, ' ');
    out.push_back(kEndOfMessage);
    return out;
}

std::string BuildErrorReply(std::string_view message) {
    std::string data(1, kServerErrorMark);
    data.append(message);
    return BuildReply(data);
}

std::size_t TReplyReader::Feed(std::string_view bytes) {
    std::size_t used = 0;
    while (used < bytes.size() && FState != TState::Done) {
        switch (FState) {
        case TState::SecurityLength:
        case TState::ApplicationLength:
            FWanted = static_cast<unsigned char>(bytes[used++]);
            FState = FState == TState::SecurityLength ? TState::Security : TState::Application;
            break;
        case TState::Security:
        case TState::Application: {
            std::string& segment = FState == TState::Security ? FSecurity : FApplication;
            // Takes what the segment still lacks or what the chunk still has, whichever is less.
            const std::size_t take = std::min(FWanted - segment.size(), bytes.size() - used);
            segment.append(bytes.substr(used, take));
            used += take;
            break;
        }
        case TState::Data: {
            const std::size_t end = bytes.find(kEndOfMessage, used);
            if (end == std::string_view::npos) {
                FData.append(bytes.substr(used));
                used = bytes.size();
            } else {
                FData.append(bytes.substr(used, end - used));
                used = end + 1;
                FState = TState::Done;
            }
            break;
        }
        case TState::Done:
            break;
        }
        // Tested after each step, so a length of 0 moves on at once instead of waiting for another
        // byte.
        if (FState == TState::Security && FSecurity.size() == FWanted) {
            FState = TState::ApplicationLength;
        } else if (FState == TState::Application && FApplication.size() == FWanted) {
            FState = TState::Data;
        }
    }
    return used;
}

// Cuts a copy only; FData keeps the bytes after the zero, and DataSize counts them.
std::string TReplyReader::Text() const {
    const std::size_t zero = FData.find('\0');
    return zero == std::string::npos ? FData : FData.substr(0, zero);
}

void TReplyReader::Reset() {
    *this = TReplyReader();
}
