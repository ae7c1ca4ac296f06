#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace Memory {

// Keeps large blocks (long answers) in memory of their own: they then grow without being
// copied and go back to the system when freed. Left to itself the allocator soon moves
// such blocks onto its heap, where every growth of a long answer copies it.
// Also keeps a few mebibytes of freed small blocks mapped for the next answers.
void keepLargeBlocksMapped();

// Maps the memory under a buffer that is about to be filled in one go, instead of one
// page fault per 4 KiB while it fills.
void prefault(void *data, std::size_t size);

// Maps the fresh memory of one large block ahead of the writer that fills it, on a thread of
// its own: the kernel zeroes each new page before it can be written, and that then runs beside
// the writer instead of in its writes. Never more than a few mebibytes ahead, so that the end of
// an answer leaves little mapped for nothing. The thread exists from the first large block on and
// sleeps while no block is filling.
class PagesAhead
{
public:
    PagesAhead() = default;
    ~PagesAhead() { stop(); }
    PagesAhead(const PagesAhead &) = delete;
    PagesAhead &operator=(const PagesAhead &) = delete;

    // The writer has filled size bytes of the capacity bytes from data on.
    void filled(char *data, std::size_t size, std::size_t capacity);
    // Before the block grows, moves or is freed: returns once the thread has stopped touching it.
    void stop();
    // Whether the thread maps this block's pages, so that the writer need not map them itself.
    bool engaged() const { return block != nullptr; }

private:
    char *block = nullptr;
    std::size_t asked = 0; // the bytes from block on that the thread has been asked to map
};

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
