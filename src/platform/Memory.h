#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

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

// Large blocks nobody reads any more, kept for the next answers instead of going back to the
// system: memory still mapped is filled at the speed of a copy, while fresh memory is first
// zeroed and mapped by the kernel, which costs about half as much again as receiving into it.
class SpareBlocks
{
public:
    // Empties block; keeps its memory when it is large and held by block alone.
    void keep(QByteArray &block);
    // An empty array over the largest memory kept, or a plain empty array when none is.
    QByteArray take();
    // Keeps the count largest blocks and gives the others back (on the thread of releaseLater).
    void trim(std::size_t count);
    void releaseAll() { trim(0); }
    std::size_t count() const { return blocks.size(); }

private:
    std::vector<QByteArray> blocks;
};

} // namespace Memory
