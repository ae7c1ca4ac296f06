#pragma once

#include <cstddef>

namespace Memory {

// Keeps large blocks (long answers) in memory of their own: they then grow without being
// copied and go back to the system when freed. Left to itself the allocator soon moves
// such blocks onto its heap, where every growth of a long answer copies it.
void keepLargeBlocksMapped();

// Maps the memory under a buffer that is about to be filled in one go, instead of one
// page fault per 4 KiB while it fills.
void prefault(void *data, std::size_t size);

} // namespace Memory
