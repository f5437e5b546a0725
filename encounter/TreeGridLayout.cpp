/*
 * Computes a detail row's height: 3 lines of 13 with space 4 give 39 + 8 = 47.
 */
#include "encounter/TreeGridLayout.h"

namespace lexicon {

int DetailRowHeight(bool shown, int wrappedLines, int lineHeight, int verticalSpace) {
    if (!shown)
        return 1;
    if (wrappedLines <= 0)
        return 0;
    return lineHeight * wrappedLines + verticalSpace * (wrappedLines - 1);
}

} // namespace lexicon
