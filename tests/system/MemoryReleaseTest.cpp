#include "support/SeamGuards.h"
#include "support/Wait.h"
#include "system/Memory.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kMiB = qsizetype(1) << 20;

// Where each block releaseLater hands on is freed, and how large it is.
struct Freed {
    std::thread::id thread;
    qsizetype capacity;
};

TEST(ReleaseLater, FreesALargeBlockOnAnotherThreadAndLeavesSmallOrSharedOnesHere)
{
    std::mutex mutex;
    std::vector<Freed> freed;
    const ReleaseWatch watch([&](qsizetype capacity) {
        const std::lock_guard<std::mutex> lock(mutex);
        freed.push_back({std::this_thread::get_id(), capacity});
    });
    // Sizes no other test uses, so a block another test handed on earlier cannot be taken for these.
    QByteArray small(300 * 1024 + 7, 's');
    QByteArray shared(3 * kMiB + 7, 'r');
    const QByteArray result = shared; // a stored result still holds this one
    QByteArray large(5 * kMiB + 7, 'l');
    const qsizetype largeCapacity = large.capacity();
    const qsizetype sharedCapacity = shared.capacity();
    const qsizetype smallCapacity = small.capacity();

    Memory::releaseLater(small);
    Memory::releaseLater(shared);
    Memory::releaseLater(large);
    EXPECT_TRUE(small.isNull());
    EXPECT_TRUE(shared.isNull());
    EXPECT_TRUE(large.isNull());
    EXPECT_TRUE(result == QByteArray(3 * kMiB + 7, 'r'));

    auto seen = [&](qsizetype capacity) {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Freed &f : freed) {
            if (f.capacity == capacity)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return seen(largeCapacity); }, 10000))
        << "the large block never went to the thread that frees";
    const std::lock_guard<std::mutex> lock(mutex);
    for (const Freed &f : freed) {
        if (f.capacity == largeCapacity) {
            EXPECT_NE(f.thread, std::this_thread::get_id()) << "the large block was freed on the GUI thread";
        }
        EXPECT_NE(f.capacity, sharedCapacity) << "a block another owner still holds was handed on";
        EXPECT_NE(f.capacity, smallCapacity) << "a small block was handed on";
    }
}

// The release of one block is held until the next block has been handed on. Were the GUI thread
// to free blocks itself, to wait for their release, or to find the release holding the queue
// meanwhile, the second block would never be handed on while the first is held.
TEST(ReleaseLater, HandingABlockOnNeverWaitsForAReleaseUnderWay)
{
    QByteArray first(6 * kMiB + 11, 'a');
    QByteArray second(6 * kMiB + 13, 'b');
    const qsizetype firstCapacity = first.capacity();
    const qsizetype secondCapacity = second.capacity();
    std::atomic<bool> firstBeingFreed{false};
    std::atomic<bool> secondHandedOn{false};
    std::atomic<bool> heldInVain{false};
    std::atomic<int> freed{0};
    const ReleaseWatch watch([&](qsizetype capacity) {
        if (capacity == firstCapacity) {
            firstBeingFreed = true;
            // Three seconds at most, so that a faulty release ends too.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!secondHandedOn && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            heldInVain = !secondHandedOn;
        }
        if (capacity == firstCapacity || capacity == secondCapacity)
            ++freed;
    });

    Memory::releaseLater(first);
    ASSERT_TRUE(pumpUntil([&] { return firstBeingFreed.load(); }, 10000))
        << "the first block never went to the thread that frees";
    QElapsedTimer clock;
    clock.start();
    Memory::releaseLater(second);
    secondHandedOn = true;
    const qint64 handOnMs = clock.elapsed();

    ASSERT_TRUE(pumpUntil([&] { return freed.load() == 2; }, 10000)) << freed.load() << " of 2 blocks freed";
    EXPECT_FALSE(heldInVain) << "the GUI thread could not hand the second block on while the first was freed"
                             << " (handing it on took " << handOnMs << " ms)";
}

} // namespace
