#pragma once

namespace Memory {

// Keeps large blocks (long answers) in memory of their own: they then grow without being
// copied and go back to the system when freed. Left to itself the allocator soon moves
// such blocks onto its heap, where every growth of a long answer copies it.
void keepLargeBlocksMapped();

} // namespace Memory
