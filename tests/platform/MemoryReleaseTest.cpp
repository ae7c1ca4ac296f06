#include "platform/Memory.h"
#include "support/SeamGuards.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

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

} // namespace
