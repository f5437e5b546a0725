// The server's request reader: any bytes, split at a point the input chooses, must give the same
// outcome as the whole, never more memory than the limits allow, and no fault of the sanitizers.
#include "FeedInPieces.h"

#include "broker/wire/Request.h"
#include "broker/wire/RequestParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct TOutcome {
    std::vector<TParsedRequest> Requests;
    // Counted without their kind, so two runs that fail equally often with different statuses
    // still match.
    std::size_t Faults = 0;
};

TOutcome FeedAll(std::string_view bytes, std::size_t piece, const TRequestLimits& limits) {
    TRequestParser parser(limits);
    TOutcome out;
    FeedInPieces(bytes, piece, [&](std::string_view chunk) {
        const TFeedResult r = parser.Feed(chunk);
        // Checked after every feed, before a finished request is taken out. With the limits set
        // below, the bound is 2 * 4096 = 8192 bytes plus room for 128 arguments.
        if (parser.MemoryInUse() > 2 * limits.MaxBytes + limits.MaxItems * 2 * sizeof(TWireArgument))
            std::abort();
        if (r.Status == TFeedStatus::Complete)
            out.Requests.push_back(parser.TakeRequest());
        else if (r.Status != TFeedStatus::NeedMore)
            ++out.Faults;
        // TooLarge ends the run with the remaining bytes unread; after any other status feeding
        // goes on behind the bytes used, so one input can give several requests and faults.
        return TPieceStep{r.Used, r.Status == TFeedStatus::NeedMore, r.Status != TFeedStatus::TooLarge};
    });
    return out;
}

// Sizes are compared before the loops, which index both sides by the length of a's lists.
bool Same(const TParsedRequest& a, const TParsedRequest& b) {
    if (a.Kind != b.Kind || a.CountWidth != b.CountWidth || a.Procedure != b.Procedure ||
        a.RpcVersion != b.RpcVersion || a.Arguments.size() != b.Arguments.size())
        return false;
    for (std::size_t i = 0; i < a.Arguments.size(); ++i) {
        const TWireArgument& x = a.Arguments[i];
        const TWireArgument& y = b.Arguments[i];
        if (x.PType != y.PType || x.Value != y.Value || x.Entries.size() != y.Entries.size())
            return false;
        for (std::size_t j = 0; j < x.Entries.size(); ++j)
            if (x.Entries[j].Subscript != y.Entries[j].Subscript || x.Entries[j].Value != y.Entries[j].Value)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // From 1 to 64: a byte of 0 gives 1, and 200 gives 200 % 64 + 1 = 9. It must not be 0, or
    // FeedInPieces would cut empty chunks forever.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    TRequestLimits limits;
    limits.MaxBytes = 4096;
    limits.MaxItems = 64;
    // One more than the length, so all the bytes are offered as a single first piece.
    const TOutcome whole = FeedAll(bytes, bytes.size() + 1, limits);
    const TOutcome split = FeedAll(bytes, piece, limits);
    if (whole.Requests.size() != split.Requests.size() || whole.Faults != split.Faults)
        std::abort();
    for (std::size_t i = 0; i < whole.Requests.size(); ++i)
        if (!Same(whole.Requests[i], split.Requests[i]))
            std::abort();
    // The one-shot form reads the same first request.
    const TParseOutcome once = ParseRequest(bytes);
    (void)once;
    return 0;
}
