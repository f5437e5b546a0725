/*
 * Parses requests incrementally with a state machine that keeps its place between Feed calls.
 * Header and framing bytes are handled one at a time, while value bodies and skipped bytes are
 * taken in runs. Values grow in FRequest and FArgument, and a finished argument moves from the
 * second to the first. Byte, item and memory counters follow the request under way and return to
 * zero when it ends. After Complete, TakeRequest must be called before more bytes are fed, because
 * the next request is written into the same FRequest.
 */
#include "RequestParser.h"

#include <algorithm>

namespace {

constexpr std::string_view kPrefix = "[QKB]";

// Memory one argument or entry costs beyond its bytes: the object and the slack of the vector
// holding it.
constexpr std::size_t kItemCost = 2 * sizeof(TWireArgument);

} // namespace

TRequestParser::TRequestParser(TRequestLimits limits) : FLimits(limits) {}

// FRequest is left alone on purpose: on completion this runs before the caller has taken the
// request. FKind and FTarget need no reset, as each is set again before it is read.
void TRequestParser::StartOver() {
    FState = TState::Prefix;
    FArgument = {};
    FIndex = 0;
    FRemaining = 0;
    FDigits = 0;
    FRequestBytes = 0;
    FItems = 0;
    FDecoded = 0;
    FFirstEntry = false;
}

// Byte 4 ends a request even when it is the byte that fails, so the parser is then ready for a new
// one. With another byte it enters Skip and leaves FRequestBytes standing, which keeps InRequest
// true and lets the skipped bytes count towards MaxBytes.
TFeedResult TRequestParser::Fail(std::size_t used, char bad, std::string fault) {
    // Whatever was read of the bad request goes at once, not when the next one is complete.
    FRequest = {};
    FArgument = {};
    FItems = 0;
    FDecoded = 0;
    if (bad == kEndOfMessage) {
        StartOver();
    } else {
        FState = TState::Skip;
    }
    return {TFeedStatus::Malformed, used, std::move(fault)};
}

// FRequestBytes already includes the byte being judged, so one less is its offset from 0. A wrong
// byte right after "[QKB]113" is the ninth taken and is reported as byte 8.
std::string TRequestParser::At() const {
    return " at byte " + std::to_string(FRequestBytes - 1);
}

// Counts first and compares afterwards: exactly MaxItems items pass, and the next one fails.
bool TRequestParser::AddItem() {
    return ++FItems <= FLimits.MaxItems;
}

// The two entry targets need a last entry to exist, so an entry is appended before its subscript
// count begins.
std::string& TRequestParser::TargetString() {
    switch (FTarget) {
    case TTarget::Version:
        return FRequest.RpcVersion;
    case TTarget::Name:
        return FRequest.Procedure;
    case TTarget::ArgumentValue:
        return FArgument.Value;
    case TTarget::Subscript:
        return FArgument.Entries.back().Subscript;
    case TTarget::EntryValue:
        break;
    }
    return FArgument.Entries.back().Value;
}

// FRemaining starts at 0 because the Count state builds the number in it digit by digit.
void TRequestParser::BeginCount(TTarget target) {
    FTarget = target;
    FDigits = FRequest.CountWidth;
    FRemaining = 0;
    FState = TState::Count;
}

// For version and name, whose length is one raw byte instead of decimal digits, so Body follows
// directly.
void TRequestParser::BeginCounted(TTarget target, std::size_t length) {
    FTarget = target;
    FRemaining = length;
    FState = TState::Body;
}

std::string TRequestParser::AfterName() {
    // The goodbye name counts only for kind 0; a call (kind 1) to a procedure of that name goes on
    // as an ordinary call.
    if (FKind == '0' && FRequest.Procedure == "#BYE#") {
        FRequest.Kind = TRequestKind::Goodbye;
        FState = TState::ByeEnd;
        return {};
    }
    FRequest.Kind = FKind == '1' ? TRequestKind::Call : TRequestKind::Connect;
    if (FRequest.Kind == TRequestKind::Connect && FRequest.Procedure != "TCPConnect")
        return "unknown control message " + FRequest.Procedure;
    FState = TState::ArgumentArea;
    return {};
}

// Chooses the next state from the target just filled. Only the name branch can return a fault.
std::string TRequestParser::AfterValue() {
    switch (FTarget) {
    case TTarget::Version:
        FState = TState::NameLength;
        return {};
    case TTarget::Name:
        return AfterName();
    case TTarget::ArgumentValue:
        FState = TState::ArgumentEnd;
        return {};
    case TTarget::Subscript:
        // An empty first subscript can mean a list without entries or an entry whose subscript is
        // empty, and only the next byte tells which: 'f' for the former, a count digit for the
        // latter.
        if (FFirstEntry && FArgument.Entries.back().Subscript.empty()) {
            FState = TState::ListEndOrValue; // "f" here ends a list without entries
        } else {
            BeginCount(TTarget::EntryValue);
        }
        return {};
    case TTarget::EntryValue:
        // From the second entry on, an empty subscript is just an empty subscript, and its value
        // has to follow.
        FFirstEntry = false;
        FState = TState::ListNext;
        return {};
    }
    return {};
}

void TRequestParser::FinishArgument() {
    FRequest.Arguments.push_back(std::move(FArgument));
    // A moved-from argument has unspecified contents, so it is reset before the next one is read
    // into it.
    FArgument = {};
    FState = TState::ArgumentKind;
}

TFeedResult TRequestParser::Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Tested before a byte is taken, so a request whose byte 4 is exactly the MaxBytes-th
        // still completes. The counter is not reset here: further bytes give TooLarge again until
        // Abandon is called or the limit is raised.
        if (FRequestBytes >= FLimits.MaxBytes) {
            FRequest = {};
            FArgument = {};
            FItems = 0;
            FDecoded = 0;
            FState = TState::Skip;
            return {TFeedStatus::TooLarge, i,
                    "the request is larger than " + std::to_string(FLimits.MaxBytes) + " bytes"};
        }
        // Runs are cut to this room, so a long body or skip cannot carry the count past MaxBytes
        // between two tests.
        const std::size_t room = FLimits.MaxBytes - FRequestBytes;
        if (FState == TState::Body) {
            // At least 1, since a value of length 0 never stays in Body and the limit test above
            // leaves room; bytes[i - 1] below is therefore valid.
            const std::size_t n = std::min({FRemaining, bytes.size() - i, room});
            TargetString().append(bytes.substr(i, n));
            FDecoded += n;
            FRemaining -= n;
            FRequestBytes += n;
            i += n;
            FLastWasEnd = bytes[i - 1] == kEndOfMessage;
            if (FRemaining == 0) {
                std::string fault = AfterValue();
                // The name's last byte goes along, because a bad name may itself end in byte 4,
                // and Fail then has to start over instead of skipping.
                if (!fault.empty())
                    return Fail(i, bytes[i - 1], std::move(fault));
            }
            continue;
        }
        if (FState == TState::Skip) {
            // A plain search will do here: inside a bad request counts mean nothing, so the first
            // byte 4 is taken as its end.
            const std::size_t n = std::min(bytes.size() - i, room);
            const std::size_t end = bytes.substr(i, n).find(kEndOfMessage);
            if (end == std::string_view::npos) {
                FRequestBytes += n;
                i += n;
                FLastWasEnd = false;
            } else {
                i += end + 1;
                StartOver();
                FLastWasEnd = true;
            }
            continue;
        }

        // The remaining states take one byte each. It is counted before it is judged, which At
        // relies on.
        const char c = bytes[i++];
        ++FRequestBytes;
        FLastWasEnd = c == kEndOfMessage;
        switch (FState) {
        case TState::Prefix:
            if (c != kPrefix[FIndex])
                return Fail(i, c, "message does not begin with [QKB]");
            // FIndex keeps the position within the prefix, so the prefix may be split between two
            // reads.
            if (++FIndex == kPrefix.size())
                FState = TState::Mark1;
            break;
        case TState::Mark1:
            if (c != '1')
                return Fail(i, c, "expected protocol mark 1" + At());
            FState = TState::Kind;
            break;
        case TState::Kind:
            if (c != '0' && c != '1')
                return Fail(i, c, "unknown message kind");
            FKind = c;
            FState = TState::Width;
            break;
        case TState::Width:
            if (c < '1' || c > '9')
                return Fail(i, c, "count width is not a digit from 1 to 9");
            // From here on each argument count in this request has this many digits; '3' means
            // counts such as 012.
            FRequest.CountWidth = c - '0';
            FState = TState::Mark0;
            break;
        case TState::Mark0:
            if (c != '0')
                return Fail(i, c, "expected header mark 0" + At());
            FState = TState::NameMode;
            break;
        case TState::NameMode:
            if (c == '2') {
                FState = TState::VersionLength;
            } else if (c == '4') {
                FState = TState::NameLength;
            } else {
                return Fail(i, c, "unknown name mode");
            }
            break;
        case TState::VersionLength:
        case TState::NameLength: {
            const TTarget target = FState == TState::VersionLength ? TTarget::Version : TTarget::Name;
            // Where char is signed, a length of 200 would otherwise turn negative and become a
            // huge size.
            const auto length = static_cast<unsigned char>(c);
            BeginCounted(target, length);
            // No body byte will come for an empty value, so the step that normally follows the
            // body is made here.
            if (length == 0) {
                std::string fault = AfterValue();
                if (!fault.empty())
                    return Fail(i, c, std::move(fault));
            }
            break;
        }
        case TState::ByeEnd:
            if (c != kEndOfMessage)
                return Fail(i, c, "expected end of message" + At());
            // Clears the counters and state only; the goodbye stays in FRequest for TakeRequest.
            StartOver();
            FHaveRequest = true;
            return {TFeedStatus::Complete, i, {}};
        case TState::ArgumentArea:
            if (c != '5')
                return Fail(i, c, "expected argument area" + At());
            FState = TState::ArgumentKind;
            break;
        case TState::ArgumentKind:
            if (c == kEndOfMessage) {
                // "4f" alone is what a call without arguments sends.
                if (FRequest.Arguments.size() == 1 && FRequest.Arguments[0].PType == TParamType::empty)
                    FRequest.Arguments.clear();
                StartOver();
                FHaveRequest = true;
                return {TFeedStatus::Complete, i, {}};
            }
            // A list's first entry is covered by the item counted here and each 't' adds another,
            // so a list of three entries counts as three items.
            if (!AddItem())
                return Fail(i, c,
                            "the request has more than " + std::to_string(FLimits.MaxItems) +
                                " arguments and list entries");
            switch (c) {
            case '0':
            case '1':
            case '5':
                FArgument.PType = c == '0'   ? TParamType::literal
                                  : c == '1' ? TParamType::reference
                                             : TParamType::stream;
                BeginCount(TTarget::ArgumentValue);
                break;
            case '2':
            case '3':
                FArgument.PType = c == '2' ? TParamType::list : TParamType::global;
                FFirstEntry = true;
                // The first entry is made ahead of its subscript so that TargetString has
                // somewhere to write; it is removed again if the list turns out to have none.
                FArgument.Entries.emplace_back();
                BeginCount(TTarget::Subscript);
                break;
            case '4':
                FArgument.PType = TParamType::empty;
                FState = TState::ArgumentEnd;
                break;
            default:
                return Fail(i, c, "unknown argument kind" + At());
            }
            break;
        case TState::Count:
            if (c < '0' || c > '9') {
                const char* what = FTarget == TTarget::ArgumentValue ? "argument value"
                                   : FTarget == TTarget::Subscript   ? "list subscript"
                                                                     : "list value";
                return Fail(i, c, std::string("count of ") + what + " is not a number" + At());
            }
            // "012" runs through 0, 1 and 12. With at most 9 digits the count stays at or below
            // 999999999, which a 32-bit size can hold.
            FRemaining = FRemaining * 10 + static_cast<std::size_t>(c - '0');
            if (--FDigits == 0) {
                FState = TState::Body;
                // The result can be dropped, since a fault arises only for the name, and the name
                // never passes through Count.
                if (FRemaining == 0)
                    AfterValue();
            }
            break;
        case TState::ListEndOrValue:
            if (c == 'f') {
                FArgument.Entries.clear(); // a list without entries
                FinishArgument();
                break;
            }
            BeginCount(TTarget::EntryValue);
            // The byte was taken in this same pass, so stepping back stays inside the chunk. The
            // request count steps back too, or the byte would be counted twice and later offsets
            // would be off by one.
            --i; // this byte is the first digit of the value's count
            --FRequestBytes;
            break;
        case TState::ListNext:
            if (c == 't') {
                if (!AddItem())
                    return Fail(i, c,
                                "the request has more than " + std::to_string(FLimits.MaxItems) +
                                    " arguments and list entries");
                FArgument.Entries.emplace_back();
                BeginCount(TTarget::Subscript);
                break;
            }
            // Anything other than 't' closes the list. ArgumentEnd then judges the same byte, so
            // lists and plain values share one check for 'f'.
            FState = TState::ArgumentEnd;
            --i; // read again as the argument's end
            --FRequestBytes;
            break;
        case TState::ArgumentEnd:
            if (c != 'f')
                return Fail(i, c, "expected 'f' after an argument" + At());
            FinishArgument();
            break;
        case TState::Body:
        case TState::Skip:
            break; // handled above
        }
    }
    return {TFeedStatus::NeedMore, i, {}};
}

TParsedRequest TRequestParser::TakeRequest() {
    TParsedRequest out = std::move(FRequest);
    // A move need not empty the source, and the next request appends to these strings, so the
    // defaults are put back explicitly.
    FRequest = {};
    FHaveRequest = false;
    return out;
}

// StartOver keeps FRequest, so it is dropped separately, even when it is complete but not yet
// taken. The limits stay as set.
void TRequestParser::Abandon() {
    StartOver();
    FRequest = {};
    FHaveRequest = false;
    FLastWasEnd = false;
}

// An estimate: value bytes plus a fixed share per item, without spare string capacity. Both
// counters are back at 0 once a request completes, so one waiting for TakeRequest is not included.
std::size_t TRequestParser::MemoryInUse() const {
    return FDecoded + FItems * kItemCost;
}

std::string TRequestParser::Waiting() const {
    switch (FState) {
    case TState::Prefix:
    case TState::Mark1:
    case TState::Kind:
    case TState::Width:
    case TState::Mark0:
    case TState::NameMode:
        return "waiting for the message header";
    case TState::VersionLength:
        return "waiting for RPC version";
    case TState::NameLength:
        return "waiting for procedure name";
    case TState::ByeEnd:
    case TState::ArgumentKind:
        return "waiting for end of message";
    case TState::ArgumentArea:
        return "waiting for argument area";
    case TState::Count:
    case TState::Body:
        // Version and name get here through Body alone, when their length byte has arrived but not
        // all their characters, and so share the texts of the length states.
        if (FTarget == TTarget::Version || FTarget == TTarget::Name)
            return FTarget == TTarget::Version ? "waiting for RPC version" : "waiting for procedure name";
        return FTarget == TTarget::ArgumentValue ? "waiting for argument value"
               : FTarget == TTarget::Subscript   ? "waiting for list subscript"
                                                 : "waiting for list value";
    case TState::ListEndOrValue:
    case TState::ListNext:
    case TState::ArgumentEnd:
        return "waiting for 'f' after an argument";
    case TState::Skip:
        return "waiting for the end of a request that does not parse";
    }
    return {};
}
