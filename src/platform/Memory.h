#pragma once

#include <QByteArray>

#include <cstddef>

namespace Memory {

// Keeps large blocks (long answers) in memory of their own: they then grow without being
// copied and go back to the system when freed. Left to itself the allocator soon moves
// such blocks onto its heap, where every growth of a long answer copies it.
void keepLargeBlocksMapped();

// Maps the memory under a buffer that is about to be filled in one go, instead of one
// page fault per 4 KiB while it fills.
void prefault(void *data, std::size_t size);

// Empties block. When it held the only reference to a large block, the block is given
// back on a thread of its own: unmapping hundreds of mebibytes holds a thread for a
// noticeable time, and the GUI thread must not be that one.
void releaseLater(QByteArray &block);

} // namespace Memory
