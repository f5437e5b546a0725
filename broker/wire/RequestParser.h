#pragma once
// Reads requests as their bytes arrive. Every byte is looked at once, whatever the size of the
// reads, so a request costs time in proportion to its length; values are copied straight into
// the parsed request, so the raw bytes are not kept as well.
//
//     TRequestParser parser(limits);
//     while (bytes left) {
//         const TFeedResult r = parser.Feed(bytes);
//         bytes.remove_prefix(r.Used);
//         if (r.Status == TFeedStatus::Complete) Handle(parser.TakeRequest());
//         ...
//     }
#include "Request.h"

#include <cstddef>
#include <string>
#include <string_view>

// What one request may cost the reader.
struct TRequestLimits {
    // Bytes of one request, byte 4 included.
    std::size_t MaxBytes = 16u * 1024u * 1024u;
    // Arguments and list entries of one request together. Each costs far more in memory than the
    // two or three bytes it can take on the wire, so their number is bounded on its own.
    std::size_t MaxItems = 200000;
};

enum class TFeedStatus {
    NeedMore,  // every byte given was used; the request (if one has begun) is not finished
    Complete,  // a request ended; TakeRequest() hands it over
    Malformed, // the request does not parse (Fault); the rest of it up to its byte 4 is passed over
    TooLarge,  // the request went past MaxBytes (Fault); the stream cannot be trusted any more
};

struct TFeedResult {
    TFeedStatus Status = TFeedStatus::NeedMore;
    std::size_t Used = 0; // bytes taken from the front of what was fed
    std::string Fault;
};

class TRequestParser {
public:
    explicit TRequestParser(TRequestLimits limits = {});

    // Takes bytes until a request ends, a fault shows, or the bytes run out. After Malformed the
    // parser passes over bytes up to the next byte 4 by itself, then reads a new request.
    TFeedResult Feed(std::string_view bytes);
    // The request that Feed reported Complete; the parser keeps nothing of it.
    TParsedRequest TakeRequest();
    // Drops the request under way, its memory included; the next byte begins a new request.
    void Abandon();

    // New limits for the next byte on (a signed-on session may send more than a stranger).
    void SetLimits(TRequestLimits limits) { FLimits = limits; }
    const TRequestLimits& Limits() const { return FLimits; }

    // Bytes of the request under way (0 between requests); the bytes passed over after a fault
    // count too.
    std::size_t RequestBytes() const { return FRequestBytes; }
    bool InRequest() const { return FRequestBytes > 0; }
    // The last byte taken was a byte 4 inside an unfinished request: a count ran past the data.
    bool EndedAtEndByte() const { return FLastWasEnd && FRequestBytes > 0 && FState != TState::Skip; }
    // Memory held for the request under way: decoded values and a share per argument or entry.
    std::size_t MemoryInUse() const;
    // What the request under way is waiting for (for the log).
    std::string Waiting() const;

private:
    enum class TState {
        Prefix,
        Mark1,
        Kind,
        Width,
        Mark0,
        NameMode,
        VersionLength,
        NameLength,
        ByeEnd,
        ArgumentArea,
        ArgumentKind,
        Count,
        Body,
        ListEndOrValue,
        ListNext,
        ArgumentEnd,
        Skip,
    };
    // Which value a count and its body belong to.
    enum class TTarget { Version, Name, ArgumentValue, Subscript, EntryValue };

    void StartOver();
    TFeedResult Fail(std::size_t used, char bad, std::string fault);
    bool AddItem();
    void BeginCount(TTarget target);
    void BeginCounted(TTarget target, std::size_t length);
    // Moves on once a value has all its bytes; a fault text when what follows cannot be.
    std::string AfterValue();
    std::string AfterName();
    void FinishArgument();
    std::string At() const;
    std::string& TargetString();

    TRequestLimits FLimits;
    TState FState = TState::Prefix;
    TParsedRequest FRequest;
    TWireArgument FArgument;
    char FKind = 0;
    TTarget FTarget = TTarget::ArgumentValue;
    int FDigits = 0;            // digits of the count still to come
    std::size_t FIndex = 0;     // within the prefix
    std::size_t FRemaining = 0; // bytes of the value still to come (the count while reading it)
    std::size_t FRequestBytes = 0;
    std::size_t FItems = 0;
    std::size_t FDecoded = 0;
    bool FFirstEntry = false;
    bool FLastWasEnd = false;
    bool FHaveRequest = false;
};
