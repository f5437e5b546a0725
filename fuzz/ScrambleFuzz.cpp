// Scrambling: any text over the alphabet goes back to itself through every pair of rows, and
// unscrambling anything at all neither crashes nor reads out of bounds.
#include "broker/wire/Scramble.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    (void)UnscrambleText(raw);
    if (size < 2)
        return 0;
    const int source = data[0] % kScrambleRows;
    const int target = data[1] % kScrambleRows;
    // Codes 32 to 126 without the caret: what the table covers.
    std::string text;
    for (std::size_t i = 2; i < size; ++i) {
        const char c = static_cast<char>(32 + data[i] % 95);
        if (c != '^')
            text += c;
    }
    if (UnscrambleText(ScrambleWithRows(text, source, target)) != text)
        std::abort();
    if (UnscrambleText(ScrambleText(text)) != text)
        std::abort();
    return 0;
}
