#pragma once
// Replies from the server: security segment, application segment, then data ended by byte 4.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kServerErrorMark = '\x18';

// Builds a reply. Segments longer than 255 characters are cut to 255. A zero byte or byte 4
// inside the data would end the reply early at the client, so each becomes a blank.
std::string BuildReply(std::string_view data, std::string_view security = {},
                       std::string_view application = {});

// A reply whose data is byte 24 followed by the message: an error reported by the server.
std::string BuildErrorReply(std::string_view message);

// Reads one reply from a stream of received bytes, however they are split into chunks.
class TReplyReader {
public:
    // Takes bytes from the front of `bytes` until the reply is complete; returns how many it took.
    std::size_t Feed(std::string_view bytes);
    bool Complete() const { return FState == TState::Done; }
    // True once the two segment lengths and segments have arrived.
    bool SegmentsRead() const { return FState == TState::Data || FState == TState::Done; }
    const std::string& Security() const { return FSecurity; }
    const std::string& Application() const { return FApplication; }
    // The data without its final byte 4, ended early at a zero byte.
    std::string Text() const;
    bool IsServerError() const { return !FData.empty() && FData.front() == kServerErrorMark; }
    std::size_t DataSize() const { return FData.size(); }
    void Reset();

private:
    enum class TState { SecurityLength, Security, ApplicationLength, Application, Data, Done };
    TState FState = TState::SecurityLength;
    std::size_t FWanted = 0;
    std::string FSecurity;
    std::string FApplication;
    std::string FData;
};
