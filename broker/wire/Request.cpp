#include "Request.h"

#include "CountedString.h"

#include <optional>

namespace {

constexpr std::string_view kPrefix = "[QKB]";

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
        wroteAny = AppendArgument(out, countWidth, arg) || wroteAny;
    }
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

namespace {

// A cursor over the buffer. Running out of data is "incomplete"; anything else that does not
// fit the layout is "malformed".
class TRequestReader {
public:
    explicit TRequestReader(std::string_view buf) : FBuf(buf) {}

    struct EShort {
        std::string What;
    };
    struct EBad {
        std::string What;
    };

    char Next(const char* what) {
        if (FPos >= FBuf.size()) {
            throw EShort{what};
        }
        return FBuf[FPos++];
    }
    char Peek(const char* what) {
        if (FPos >= FBuf.size()) {
            throw EShort{what};
        }
        return FBuf[FPos];
    }
    void Expect(char c, const char* what) {
        if (Next(what) != c) {
            throw EBad{std::string("expected ") + what + " at byte " + std::to_string(FPos - 1)};
        }
    }
    std::string Take(std::size_t n, const char* what) {
        if (FBuf.size() - FPos < n) {
            throw EShort{what};
        }
        std::string s(FBuf.substr(FPos, n));
        FPos += n;
        return s;
    }
    std::string SCounted(const char* what) {
        const auto len = static_cast<unsigned char>(Next(what));
        return Take(len, what);
    }
    std::string LCounted(int width, const char* what) {
        std::size_t len = 0;
        for (int i = 0; i < width; ++i) {
            const char c = Next(what);
            if (c < '0' || c > '9') {
                throw EBad{std::string("count of ") + what + " is not a number at byte " +
                           std::to_string(FPos - 1)};
            }
            len = len * 10 + static_cast<std::size_t>(c - '0');
        }
        return Take(len, what);
    }
    std::size_t Pos() const { return FPos; }

private:
    std::string_view FBuf;
    std::size_t FPos = 0;
};

TWireArgument ReadArgument(TRequestReader& r, int w) {
    TWireArgument arg;
    const char kind = r.Next("argument kind");
    switch (kind) {
    case '0':
    case '1':
    case '5':
        arg.PType = kind == '0'   ? TParamType::literal
                    : kind == '1' ? TParamType::reference
                                  : TParamType::stream;
        arg.Value = r.LCounted(w, "argument value");
        break;
    case '2':
    case '3': {
        arg.PType = kind == '2' ? TParamType::list : TParamType::global;
        std::string sub = r.LCounted(w, "list subscript");
        if (sub.empty() && r.Peek("list end") == 'f') {
            break; // a list without entries
        }
        arg.Entries.push_back({std::move(sub), r.LCounted(w, "list value")});
        while (r.Peek("list entry") == 't') {
            r.Next("list entry");
            std::string s = r.LCounted(w, "list subscript");
            arg.Entries.push_back({std::move(s), r.LCounted(w, "list value")});
        }
        break;
    }
    case '4':
        arg.PType = TParamType::empty;
        break;
    default:
        throw TRequestReader::EBad{"unknown argument kind at byte " + std::to_string(r.Pos() - 1)};
    }
    r.Expect('f', "'f' after an argument");
    return arg;
}

TParsedRequest ReadRequest(TRequestReader& r) {
    TParsedRequest req;
    if (r.Take(kPrefix.size(), "message prefix") != kPrefix) {
        throw TRequestReader::EBad{"message does not begin with [QKB]"};
    }
    r.Expect('1', "protocol mark 1");
    const char kind = r.Next("message kind");
    if (kind != '0' && kind != '1') {
        throw TRequestReader::EBad{"unknown message kind"};
    }
    const char width = r.Next("count width");
    if (width < '1' || width > '9') {
        throw TRequestReader::EBad{"count width is not a digit from 1 to 9"};
    }
    req.CountWidth = width - '0';
    r.Expect('0', "header mark 0");
    const char nameMode = r.Next("name mode");
    if (nameMode == '2') {
        req.RpcVersion = r.SCounted("RPC version");
        req.Procedure = r.SCounted("procedure name");
    } else if (nameMode == '4') {
        req.Procedure = r.SCounted("procedure name");
    } else {
        throw TRequestReader::EBad{"unknown name mode"};
    }
    if (kind == '0' && req.Procedure == "#BYE#") {
        req.Kind = TRequestKind::Goodbye;
        r.Expect(kEndOfMessage, "end of message");
        return req;
    }
    req.Kind = kind == '1' ? TRequestKind::Call : TRequestKind::Connect;
    if (req.Kind == TRequestKind::Connect && req.Procedure != "TCPConnect") {
        throw TRequestReader::EBad{"unknown control message " + req.Procedure};
    }
    r.Expect('5', "argument area");
    while (r.Peek("end of message") != kEndOfMessage) {
        req.Arguments.push_back(ReadArgument(r, req.CountWidth));
    }
    r.Next("end of message");
    // "4f" alone is what a call without arguments sends.
    if (req.Arguments.size() == 1 && req.Arguments[0].PType == TParamType::empty) {
        req.Arguments.clear();
    }
    return req;
}

} // namespace

TParseOutcome ParseRequest(std::string_view buffer) {
    TParseOutcome out;
    TRequestReader reader(buffer);
    try {
        out.Request = ReadRequest(reader);
        out.Status = TParseStatus::Complete;
        out.Consumed = reader.Pos();
    } catch (const TRequestReader::EShort& e) {
        out.Status = TParseStatus::Incomplete;
        out.Fault = "waiting for " + e.What;
    } catch (const TRequestReader::EBad& e) {
        out.Status = TParseStatus::Malformed;
        out.Fault = e.What;
        const std::size_t end = buffer.find(kEndOfMessage, reader.Pos() == 0 ? 0 : reader.Pos() - 1);
        out.Consumed = end == std::string_view::npos ? 0 : end + 1;
    }
    return out;
}
