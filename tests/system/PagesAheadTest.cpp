#include "support/Wait.h"
#include "system/Memory.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kPage = 4096;

// A block of fresh memory as a large answer gets it, none of it mapped yet.
class PagesAheadTest : public ::testing::Test
{
protected:
    static constexpr std::size_t kCapacity = 32 * kMiB;
    char *block = nullptr;

    void SetUp() override
    {
        void *memory = mmap(nullptr, kCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        block = static_cast<char *>(memory);
        // Whole pages one by one, never a huge page that would map more than was written.
        madvise(block, kCapacity, MADV_NOHUGEPAGE);
    }
    void TearDown() override
    {
        if (block != nullptr)
            munmap(block, kCapacity);
    }

    // The writer's part: what a receive puts into the block, page by page.
    void write(std::size_t from, std::size_t to)
    {
        for (std::size_t at = from; at < to; ++at)
            block[at] = char('a' + at % 23);
    }

    // Mapped pages from..to-1 (offsets into the block, whole pages).
    std::size_t mapped(std::size_t from, std::size_t to) const
    {
        std::vector<unsigned char> pages((to - from) / kPage);
        if (mincore(block + from, to - from, pages.data()) != 0)
            return 0;
        std::size_t count = 0;
        for (unsigned char page : pages)
            count += page & 1;
        return count;
    }
};

// Minor page faults this thread has taken so far: each is a page the kernel zeroed and mapped here.
long faultsOfThisThread()
{
    QFile stat(QStringLiteral("/proc/thread-self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Field 10, counted after the name in brackets, which may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields[7].toLong() : -1;
}

TEST_F(PagesAheadTest, MapsTheNextMebibytesOnAnotherThreadAndLeavesTheBytesWritten)
{
    Memory::PagesAhead ahead;
    write(0, 3 * kMiB);
    const long faultsBefore = faultsOfThisThread();
    ahead.filled(block, 3 * kMiB, kCapacity);
    // The 4 MiB after the written bytes, or nearly: the last page may be cut short.
    ASSERT_TRUE(pumpUntil([&] { return mapped(3 * kMiB, 7 * kMiB) >= 4 * kMiB / kPage - 1; }))
        << mapped(3 * kMiB, 7 * kMiB) << " pages mapped ahead";
    ahead.stop();
    // Not this thread's faults: the kernel zeroed those pages elsewhere.
    EXPECT_LT(faultsOfThisThread() - faultsBefore, 200);
    // Not much further than that either, so the end of an answer leaves little mapped for nothing.
    EXPECT_EQ(mapped(9 * kMiB, kCapacity), 0u);
    // Mapping wrote nothing: the writer's bytes stand, the pages ahead read as zero.
    for (std::size_t at = 0; at < 3 * kMiB; at += 4093)
        ASSERT_EQ(block[at], char('a' + at % 23)) << at;
    for (std::size_t at = 3 * kMiB; at < 7 * kMiB; at += kPage)
        ASSERT_EQ(block[at], 0) << at;
}

// Receives of uneven sizes ask for the pages ahead piece by piece; no page between is left out.
TEST_F(PagesAheadTest, FollowsTheWriterToTheEndOfTheBlockButNotBeyond)
{
    constexpr std::size_t kEnd = 30 * kMiB;
    Memory::PagesAhead ahead;
    std::size_t size = 0;
    auto receive = [&](std::size_t upTo) {
        while (size < upTo) {
            const std::size_t next = std::min(size + 65000, upTo);
            write(size, next);
            size = next;
            ahead.filled(block, size, kEnd);
        }
    };
    receive(20 * kMiB + 5);
    // Asked for in pieces of a mebibyte: at least three of the four ahead.
    ASSERT_TRUE(pumpUntil([&] { return mapped(20 * kMiB + kPage, 23 * kMiB) == 3 * kMiB / kPage - 1; }))
        << mapped(20 * kMiB + kPage, 23 * kMiB) << " pages mapped ahead";
    receive(kEnd - 7);
    ASSERT_TRUE(pumpUntil([&] { return mapped(0, kEnd) == kEnd / kPage; }))
        << mapped(0, kEnd) << " of " << kEnd / kPage << " pages";
    ahead.stop();
    EXPECT_EQ(mapped(kEnd, kCapacity), 0u);
}

TEST_F(PagesAheadTest, LeavesSmallAnswersAlone)
{
    Memory::PagesAhead ahead;
    write(0, kMiB);
    ahead.filled(block, kMiB, kCapacity);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ahead.stop();
    EXPECT_EQ(mapped(kMiB, kCapacity), 0u);
}

// stop() comes before the block moves or goes: nothing may be mapped there after it.
TEST_F(PagesAheadTest, MapsNothingOnceStopped)
{
    Memory::PagesAhead ahead;
    for (int round = 0; round < 20; ++round) {
        const std::size_t size = 2 * kMiB + std::size_t(round) * kMiB;
        ahead.filled(block, size, kCapacity);
        ahead.stop();
        const std::size_t after = mapped(0, kCapacity);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(mapped(0, kCapacity), after) << "round " << round;
    }
}

// Three slots fill at once; each block is mapped ahead of its own writer.
TEST(PagesAhead, MapsAheadOfEachOfSeveralBlocks)
{
    constexpr std::size_t kSize = 12 * kMiB;
    std::vector<char *> blocks;
    std::vector<Memory::PagesAhead> aheads(3);
    for (int i = 0; i < 3; ++i) {
        void *memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        blocks.push_back(static_cast<char *>(memory));
        madvise(memory, kSize, MADV_NOHUGEPAGE);
        std::memset(memory, 'x', 2 * kMiB + 100);
        aheads[size_t(i)].filled(blocks.back(), 2 * kMiB + 100, kSize);
    }
    auto mappedOf = [&](int i) {
        std::vector<unsigned char> pages(4 * kMiB / kPage);
        mincore(blocks[size_t(i)] + 2 * kMiB + kPage, 4 * kMiB, pages.data());
        std::size_t count = 0;
        for (unsigned char page : pages)
            count += page & 1;
        return count;
    };
    EXPECT_TRUE(pumpUntil([&] { return mappedOf(0) + mappedOf(1) + mappedOf(2) >= 3 * (4 * kMiB / kPage - 1); }))
        << mappedOf(0) << ", " << mappedOf(1) << ", " << mappedOf(2);
    for (int i = 0; i < 3; ++i) {
        aheads[size_t(i)].stop();
        munmap(blocks[size_t(i)], kSize);
    }
}

} // namespace
