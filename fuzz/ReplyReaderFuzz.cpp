// The client's reply reader: any bytes, in pieces of any size, read the same as the whole and
// never run past what was given.
#include "broker/wire/Reply.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

struct TRead {
    std::size_t Used = 0;
    bool Complete = false;
    std::string Security, Application, Text;
    bool Error = false;
};

TRead ReadAll(std::string_view bytes, std::size_t piece) {
    TReplyReader reader;
    TRead out;
    while (!bytes.empty() && !reader.Complete()) {
        const std::string_view chunk = bytes.substr(0, piece);
        const std::size_t used = reader.Feed(chunk);
        if (used > chunk.size() || (used == 0 && !reader.Complete()))
            std::abort();
        out.Used += used;
        bytes.remove_prefix(used);
    }
    out.Complete = reader.Complete();
    out.Security = reader.Security();
    out.Application = reader.Application();
    out.Text = reader.Text();
    out.Error = reader.IsServerError();
    if (out.Security.size() > 255 || out.Application.size() > 255)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TRead whole = ReadAll(bytes, bytes.size() + 1);
    const TRead split = ReadAll(bytes, 1 + data[0] % 32);
    if (whole.Used != split.Used || whole.Complete != split.Complete || whole.Security != split.Security ||
        whole.Application != split.Application || whole.Text != split.Text || whole.Error != split.Error)
        std::abort();
    if (whole.Text.find('\0') != std::string::npos)
        std::abort(); // the text ends at a zero byte
    return 0;
}
