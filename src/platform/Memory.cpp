#include "platform/Memory.h"

#include "platform/MemoryTesting.h"

#include <algorithm>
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

} // namespace

namespace Memory {

void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops the allocator from raising it after each large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
        if (!d.threadRunning) {
            try {
                std::thread(disposeForever, &d).detach();
                d.threadRunning = true;
            } catch (const std::system_error &) {
                return; // freed here after all
            }
        }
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
