#pragma once
// The split that the fuzz targets compare with the whole: the bytes go to a reader in pieces of a
// size the input chooses, and each piece is offered again until the reader has used all of it.
#include <cstddef>
#include <cstdlib>
#include <string_view>

// What the reader did with the rest of a piece it was offered.
struct TPieceStep {
    std::size_t Used = 0;
    bool NeedsMore = false; // the reader waits for more bytes (so using none is no progress)
    bool GoOn = true;
};

// `feed(rest)` reads from the front of `rest`; a reader that uses none of the bytes while it waits
// for more makes no progress, and the target aborts (as it does on more bytes used than given).
template <typename TFeed> void FeedInPieces(std::string_view bytes, std::size_t piece, TFeed feed) {
    while (!bytes.empty()) {
        std::string_view chunk = bytes.substr(0, piece);
        bytes.remove_prefix(chunk.size());
        while (!chunk.empty()) {
            const TPieceStep step = feed(chunk);
            if (step.Used == 0 && step.NeedsMore)
                std::abort(); // no progress on bytes given
            if (step.Used > chunk.size())
                std::abort();
            chunk.remove_prefix(step.Used);
            if (!step.GoOn)
                return;
        }
    }
}
