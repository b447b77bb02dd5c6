#pragma once
// Counts the heap in use by the whole process, LAME's own allocations included, so that a
// benchmark can report how much more than its input and output an encoding needs at its peak.
#include <cstddef>

namespace rehearse::bench {

std::size_t heapInUse();
// Starts a new peak from the heap in use now.
void resetHeapPeak();
std::size_t heapPeak();

}  // namespace rehearse::bench
