/*
 * Encodes calls, the connect handshake and the goodbye as bytes, and decodes one request from a
 * buffer. Each builder starts with the same header, adds short-counted names, then arguments where
 * the kind has them, and closes with byte 4. The count width written in the header must be the one
 * used for the argument counts, since the parser takes it from there. Decoding runs a fresh
 * TRequestParser once over the buffer and translates its result.
 */
#include "Request.h"

#include "CountedString.h"
#include "RequestParser.h"

namespace {

constexpr std::string_view kPrefix = "[QKB]";

// Header(3, true, '2') gives "[QKB]11302". The width becomes a single character, so it has to lie
// between 1 and 9, the range the parser accepts. Mode '2' announces a version before the name, '4'
// a name alone.
std::string Header(int countWidth, bool isCall, char nameMode) {
    std::string out(kPrefix);
    out += '1';
    out += isCall ? '1' : '0';
    out += static_cast<char>('0' + countWidth);
    out += '0';
    out += nameMode;
    return out;
}

void AppendEntries(std::string& out, int w, std::vector<TWireEntry>& entries) {
    if (entries.empty()) {
        // A list without entries is one empty subscript with no value behind it; the parser
        // recognises it by the 'f' that follows at once.
        out += LPack("", w);
        return;
    }
    bool first = true;
    for (TWireEntry& e : entries) {
        if (!first) {
            out += 't';
        }
        first = false;
        if (e.Value.empty()) {
            e.Value.assign(1, kEmptyListValue);
        }
        out += LPack(e.Subscript, w);
        out += LPack(e.Value, w);
    }
}

} // namespace

// With width 3, a literal "AB" is written as "0002ABf": kind 0, count 002, the value, then the
// closing 'f'.
bool AppendArgument(std::string& out, int w, TWireArgument& arg) {
    switch (arg.PType) {
    case TParamType::literal:
        out += '0' + LPack(arg.Value, w) + 'f';
        return true;
    case TParamType::reference:
        out += '1' + LPack(arg.Value, w) + 'f';
        return true;
    case TParamType::list:
    case TParamType::global:
        out += arg.PType == TParamType::list ? '2' : '3';
        AppendEntries(out, w, arg.Entries);
        out += 'f';
        return true;
    case TParamType::empty:
        out += "4f";
        return true;
    case TParamType::stream:
        out += '5' + LPack(arg.Value, w) + 'f';
        return true;
    case TParamType::undefined:
        return false;
    }
    return false;
}

std::string BuildPar(int countWidth, std::string_view rpcVersion, std::string_view procedure,
                     std::vector<TWireArgument>& args) {
    std::string out = Header(countWidth, true, '2');
    out += SPack(rpcVersion);
    out += SPack(procedure);
    out += '5';
    bool wroteAny = false;
    for (TWireArgument& arg : args) {
        // The call stands left of || so that it runs for every argument; the other way round,
        // writing would stop after the first one that wrote something.
        wroteAny = AppendArgument(out, countWidth, arg) || wroteAny;
    }
    // Undefined arguments write nothing, so a call holding only those also needs the "4f" of a
    // call without arguments.
    if (!wroteAny) {
        out += "4f";
    }
    out += kEndOfMessage;
    return out;
}

std::string BuildConnectRequest(int countWidth, std::string_view localAddress, std::string_view clientName) {
    std::string out = Header(countWidth, false, '4');
    out += SPack("TCPConnect");
    out += '5';
    for (std::string_view value : {localAddress, std::string_view("0"), clientName}) {
        TWireArgument arg{TParamType::literal, std::string(value), {}};
        AppendArgument(out, countWidth, arg);
    }
    out += kEndOfMessage;
    return out;
}

std::string BuildGoodbyeRequest(int countWidth) {
    std::string out = Header(countWidth, false, '4');
    out += SPack("#BYE#");
    out += kEndOfMessage;
    return out;
}

TParseOutcome ParseRequest(std::string_view buffer) {
    TParseOutcome out;
    TRequestParser parser;
    const TFeedResult fed = parser.Feed(buffer);
    switch (fed.Status) {
    case TFeedStatus::Complete:
        out.Status = TParseStatus::Complete;
        out.Consumed = fed.Used;
        out.Request = parser.TakeRequest();
        return out;
    case TFeedStatus::NeedMore:
        out.Status = TParseStatus::Incomplete;
        out.Fault = parser.Waiting();
        return out;
    case TFeedStatus::Malformed:
    case TFeedStatus::TooLarge:
        break;
    }
    out.Status = TParseStatus::Malformed;
    out.Fault = fed.Fault;
    // After a fault on byte 4 the parser has already started over, so InRequest is false and the
    // bad request ends at fed.Used. Searching on from there would swallow the following request.
    if (fed.Status == TFeedStatus::Malformed && !parser.InRequest()) {
        out.Consumed = fed.Used; // the bad byte was the request's byte 4
    } else {
        const std::size_t end = buffer.find(kEndOfMessage, fed.Used);
        out.Consumed = end == std::string_view::npos ? 0 : end + 1;
    }
    return out;
}
