#include "system/Memory.h"

#include "system/MemoryTesting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Smaller blocks cost next to nothing to free, and the allocator reuses their memory itself.
constexpr qsizetype kReleaseOnThread = qsizetype(1) << 20;
constexpr qsizetype kKeepForReuse = kReleaseOnThread;

// Starts the thread that runs body(state) for the rest of the program, unless running says it
// runs already. False when the system has no thread to give.
template <typename State>
bool runForever(bool &running, void (*body)(State *), State *state)
{
    if (running)
        return true;
    try {
        std::thread(body, state).detach();
    } catch (const std::system_error &) {
        return false;
    }
    running = true;
    return true;
}

// Never destroyed: its thread may still be freeing while the program ends.
struct Disposal {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<QByteArray> blocks;
    bool threadRunning = false;
    Memory::ReleaseObserver observer;
    int observing = 0; // calls of observer under way
    std::condition_variable observed;
};

Disposal &disposal()
{
    static Disposal *instance = new Disposal;
    return *instance;
}

void disposeForever(Disposal *d)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        d->wake.wait(lock, [d] { return !d->blocks.empty(); });
        std::vector<QByteArray> freeing;
        freeing.swap(d->blocks);
        const Memory::ReleaseObserver observer = d->observer;
        d->observing += observer ? 1 : 0;
        lock.unlock();
        for (QByteArray &block : freeing) {
            if (observer)
                observer(block.capacity());
            block = QByteArray();
        }
        freeing.clear();
        lock.lock();
        if (observer && --d->observing == 0)
            d->observed.notify_all();
    }
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
#define ZLV_PAGES_AHEAD 1

constexpr std::uintptr_t kPage = 4096;
// Smaller answers are mapped as they are written, as they always were; most pages are.
constexpr std::size_t kAheadFrom = std::size_t(2) << 20;
constexpr std::size_t kAheadReach = std::size_t(4) << 20;
// The thread is asked in pieces of this size, and maps in steps of the smaller one: a stop()
// waits for at most one step.
constexpr std::size_t kAheadAsk = std::size_t(1) << 20;
constexpr std::size_t kAheadStep = std::size_t(256) << 10;

char *pageBelow(char *at)
{
    return reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(at) & ~(kPage - 1));
}

char *pageAbove(char *at)
{
    return pageBelow(at + (kPage - 1));
}

// Never destroyed, like the disposal: its thread may be mapping while the program ends.
struct Ahead {
    struct Range {
        const Memory::PagesAhead *owner;
        char *next;
        char *end;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable stepped;
    std::vector<Range> ranges;
    const Memory::PagesAhead *busy = nullptr; // whose memory the current step maps
    bool threadRunning = false;
    std::atomic<bool> unsupported{false}; // the kernel cannot map ahead (before Linux 5.14)
};

Ahead &ahead()
{
    static Ahead *instance = new Ahead;
    return *instance;
}

std::vector<Ahead::Range>::iterator rangeOf(Ahead &a, const Memory::PagesAhead *owner)
{
    return std::find_if(a.ranges.begin(), a.ranges.end(), [owner](const Ahead::Range &r) { return r.owner == owner; });
}

void mapAheadForever(Ahead *a)
{
    std::unique_lock<std::mutex> lock(a->mutex);
    for (;;) {
        a->wake.wait(lock, [a] { return !a->ranges.empty(); });
        Ahead::Range &range = a->ranges.front();
        char *from = range.next;
        const std::size_t step = std::min(std::size_t(range.end - range.next), kAheadStep);
        range.next += step;
        a->busy = range.owner;
        // Blocks filling at the same time take turns.
        if (range.next >= range.end)
            a->ranges.erase(a->ranges.begin());
        else
            std::rotate(a->ranges.begin(), a->ranges.begin() + 1, a->ranges.end());
        lock.unlock();
        const bool failed = step > 0 && madvise(from, step, MADV_POPULATE_WRITE) != 0;
        const bool unsupported = failed && errno == EINVAL;
        lock.lock();
        a->busy = nullptr;
        if (unsupported) {
            a->unsupported = true;
            a->ranges.clear();
        }
        a->stepped.notify_all();
    }
}
#endif

} // namespace

namespace Memory {

void PagesAhead::filled(char *data, std::size_t size, std::size_t capacity)
{
#if defined(ZLV_PAGES_AHEAD)
    Ahead &a = ahead();
    if (size < kAheadFrom || a.unsupported)
        return;
    if (data != block) {
        stop();
        block = data;
    }
    const std::size_t from = std::max(asked, size);
    const std::size_t to = std::min(capacity, size + kAheadReach);
    if (to <= from || (to - from < kAheadAsk && to < capacity))
        return;
    char *begin = pageAbove(block + from);
    char *end = pageBelow(block + to);
    if (end <= begin)
        return;
    {
        const std::lock_guard<std::mutex> lock(a.mutex);
        if (!runForever(a.threadRunning, mapAheadForever, &a)) {
            a.unsupported = true;
            block = nullptr;
            return;
        }
        const auto range = rangeOf(a, this);
        if (range == a.ranges.end()) {
            a.ranges.push_back({this, begin, end});
        } else {
            // What the writer has passed needs no mapping any more.
            range->next = std::max(range->next, pageBelow(block + size));
            range->end = end;
        }
    }
    asked = std::size_t(end - block);
    a.wake.notify_one();
#else
    (void)data;
    (void)size;
    (void)capacity;
#endif
}

void PagesAhead::stop()
{
#if defined(ZLV_PAGES_AHEAD)
    if (block == nullptr)
        return;
    Ahead &a = ahead();
    std::unique_lock<std::mutex> lock(a.mutex);
    const auto range = rangeOf(a, this);
    if (range != a.ranges.end())
        a.ranges.erase(range);
    a.stepped.wait(lock, [&a, this] { return a.busy != this; });
#endif
    block = nullptr;
    asked = 0;
}

void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops the allocator from raising it after each large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The answers of the last run are freed when the next run starts, just before its own answers
    // need as much again. Kept mapped, that memory takes them without a page fault every 4 KiB, and
    // a growing answer extends in place instead of being copied. The allocator would give back all
    // but 128 KiB of it; up to this much stays (larger answers are mapped blocks of their own).
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

void prefault(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); // only a hint
#else
    (void)data;
    (void)size;
#endif
}

void releaseLater(QByteArray &block)
{
    QByteArray taken = std::exchange(block, QByteArray());
    // A shared block stays with its other owner; dropping this reference is cheap.
    if (taken.capacity() < kReleaseOnThread || !taken.isDetached())
        return;
    Disposal &d = disposal();
    {
        const std::lock_guard<std::mutex> lock(d.mutex);
        if (!runForever(d.threadRunning, disposeForever, &d))
            return; // freed here after all
        d.blocks.push_back(std::move(taken));
    }
    d.wake.notify_one();
}

ReleaseObserver setReleaseObserver(ReleaseObserver observer)
{
    Disposal &d = disposal();
    std::unique_lock<std::mutex> lock(d.mutex);
    ReleaseObserver previous = std::exchange(d.observer, std::move(observer));
    d.observed.wait(lock, [&d] { return d.observing == 0; });
    return previous;
}

void SpareBlocks::keep(QByteArray &block)
{
    QByteArray taken = std::exchange(block, QByteArray());
    if (taken.capacity() < kKeepForReuse || !taken.isDetached())
        return;
    blocks.push_back(std::move(taken));
}

QByteArray SpareBlocks::take()
{
    if (blocks.empty())
        return QByteArray();
    const auto largest = std::max_element(blocks.begin(), blocks.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.capacity() < b.capacity();
    });
    QByteArray block = std::move(*largest);
    blocks.erase(largest);
    // Unlike clear(), resizing keeps the memory.
    block.resize(0);
    return block;
}

void SpareBlocks::trim(std::size_t count)
{
    if (blocks.size() <= count)
        return;
    std::sort(blocks.begin(), blocks.end(),
              [](const QByteArray &a, const QByteArray &b) { return a.capacity() > b.capacity(); });
    for (std::size_t i = count; i < blocks.size(); ++i)
        releaseLater(blocks[i]);
    blocks.resize(count);
}

} // namespace Memory
