#pragma once
// The height of a detail row of the lexicon's tree grid: n wrapped lines of height h with the
// vertical panel space v between them; a row with no text has no height, a hidden row 1 pixel.
namespace lexicon {

int DetailRowHeight(bool shown, int wrappedLines, int lineHeight, int verticalSpace);

} // namespace lexicon
