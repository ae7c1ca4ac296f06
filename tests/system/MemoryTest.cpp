#include "system/Memory.h"

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kMiB = qsizetype(1) << 20;

QByteArray filled(qsizetype size, char c)
{
    return QByteArray(size, c);
}

TEST(SpareBlocks, KeepsOnlyLargeBlocksNoOneElseHolds)
{
    Memory::SpareBlocks spare;

    QByteArray small = filled(100 * 1024, 's');
    spare.keep(small);
    EXPECT_TRUE(small.isNull());
    EXPECT_EQ(spare.count(), 0u);

    // A stored result still shares this one: reusing it would write into that result.
    QByteArray shared = filled(2 * kMiB, 'r');
    const QByteArray result = shared;
    spare.keep(shared);
    EXPECT_TRUE(shared.isNull());
    EXPECT_EQ(spare.count(), 0u);
    EXPECT_EQ(result, filled(2 * kMiB, 'r'));

    QByteArray large = filled(2 * kMiB, 'l');
    const char *memory = large.constData();
    spare.keep(large);
    EXPECT_TRUE(large.isNull());
    ASSERT_EQ(spare.count(), 1u);

    QByteArray taken = spare.take();
    EXPECT_EQ(taken.size(), 0);
    EXPECT_GE(taken.capacity(), 2 * kMiB);
    EXPECT_EQ(taken.constData(), memory);
    EXPECT_EQ(spare.count(), 0u);

    const QByteArray none = spare.take();
    EXPECT_EQ(none.capacity(), 0);
}

TEST(SpareBlocks, TakesAndKeepsTheLargestFirst)
{
    Memory::SpareBlocks spare;
    for (const qsizetype mib : {2, 5, 3}) {
        QByteArray block = filled(mib * kMiB, 'x');
        spare.keep(block);
    }
    ASSERT_EQ(spare.count(), 3u);

    spare.trim(2);
    ASSERT_EQ(spare.count(), 2u);
    EXPECT_GE(spare.take().capacity(), 5 * kMiB);
    const QByteArray second = spare.take();
    EXPECT_GE(second.capacity(), 3 * kMiB);
    EXPECT_LT(second.capacity(), 5 * kMiB);

    QByteArray block = filled(2 * kMiB, 'x');
    spare.keep(block);
    spare.releaseAll();
    EXPECT_EQ(spare.count(), 0u);
}

} // namespace
