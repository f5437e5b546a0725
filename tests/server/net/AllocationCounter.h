#pragma once
// Counts what operator new hands out in this test program, in every thread: the bytes live now,
// and optionally a failure for large blocks, to see how the server bears running out of memory.
#include <cstddef>

namespace alloc_count {

// Bytes allocated through operator new and not yet deleted (usable sizes).
std::size_t LiveBytes();
// The most LiveBytes() has been since the last ResetPeak().
std::size_t PeakBytes();
void ResetPeak();
// From now on, operator new throws std::bad_alloc for any block of at least `bytes` (0: never).
void FailAtOrAbove(std::size_t bytes);

} // namespace alloc_count
