#include "support/RowName.h"
#include "support/SeamGuards.h"
#include "system/ByteSearch.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <random>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using ByteSearchTesting::Width;

constexpr Width kWidths[] = {Width::Widest, Width::Sixteen, Width::OneByOne};

const char *nameOf(Width width)
{
    switch (width) {
    case Width::Widest:
        return "widest";
    case Width::Sixteen:
        return "sixteen";
    case Width::OneByOne:
        return "one by one";
    }
    return "?";
}

QByteArray filler(qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "<a href=\"http://www.rasen-12.de/\">Rasen</a> ";
    return bytes.left(size);
}

struct PageCase : NamedRow {
    QByteArray page;
    QByteArray address;
    bool found;
};

// The address "www.kunde.de" with another byte at place i.
QByteArray nearMiss(qsizetype i)
{
    QByteArray miss = "www.kunde.de";
    miss[i] = 'x';
    return miss;
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

QByteArray longAddress()
{
    QByteArray address = "www.kunde.de/";
    for (int i = 0; address.size() < 300; ++i)
        address += "verzeichnis" + QByteArray::number(i) + "/";
    return address;
}

QByteArray longAddressChangedAt(qsizetype i)
{
    QByteArray address = longAddress();
    address[i] = '#';
    return address;
}

const QByteArray kAddress = "www.kunde.de";

const PageCase kPages[] = {
    {"AtTheStart", kAddress + filler(200), kAddress, true},
    {"AtTheVeryEnd", filler(200) + kAddress, kAddress, true},
    {"IsTheWholePage", kAddress, kAddress, true},
    {"OneByteShortAtTheEnd", filler(200) + "www.kunde.d", kAddress, false},
    {"OneByteShortAtABlockEnd", filler(52) + "www.kunde.d", kAddress, false},
    {"AcrossSixteen", filler(10) + kAddress + filler(100), kAddress, true},
    {"AcrossThirtyTwo", filler(27) + kAddress + filler(100), kAddress, true},
    {"AcrossSixtyFour", filler(59) + kAddress + filler(100), kAddress, true},
    {"StartsAtTheLastPlaceOfSixtyFour", filler(63) + kAddress + filler(100), kAddress, true},
    {"StartsAtSixtyFour", filler(64) + kAddress + filler(100), kAddress, true},
    {"InTheLastPlacesOfTheBlocks", filler(95) + kAddress, kAddress, true},
    {"AfterTheLastWholeBlock", filler(129) + kAddress, kAddress, true},
    // Every place but one of the address matches, many times over and in every lane.
    {"NearMissesInTheMiddle", repeated(nearMiss(6), 40), kAddress, false},
    {"NearMissesAtTheEnd", repeated(nearMiss(11), 40), kAddress, false},
    {"NearMissesAtTheStart", repeated(nearMiss(0), 40), kAddress, false},
    {"NearMissesOverlapping", repeated("www.kunde.dwww.kunde.d", 20), kAddress, false},
    {"FirstAndLastByteOnly", repeated("wxxxxxxxxxxe", 40), kAddress, false},
    {"FoundAfterNearMisses", repeated(nearMiss(6), 40) + kAddress + "x", kAddress, true},
    {"OneByteFound", filler(100) + "\x01" + filler(3), "\x01", true},
    {"OneByteAbsent", filler(100), "\x01", false},
    {"OneByteAtTheEnd", filler(100) + "!", "!", true},
    {"TwoBytes", filler(70) + "!?", "!?", true},
    {"TwoBytesApart", filler(70) + "!x?", "!?", false},
    {"LongAddress", filler(77) + longAddress() + filler(5), longAddress(), true},
    {"LongAddressChangedInTheMiddle", filler(77) + longAddressChangedAt(150) + filler(5), longAddress(), false},
    {"LongAddressChangedAtTheEnd", filler(77) + longAddressChangedAt(longAddress().size() - 1), longAddress(), false},
    {"NulBytesInThePage", QByteArray(100, '\0') + kAddress + QByteArray(50, '\0'), kAddress, true},
    {"NulBytesInTheAddress", filler(40) + QByteArray("a\0b\0c", 5) + filler(40), QByteArray("a\0b\0c", 5), true},
    {"NulBytesDifferFromOthers", QByteArray(100, '\0'), QByteArray("\0\0\x01", 3), false},
    {"BytesFromTheTopHalf", filler(40) + "m\xfcller\xff\x80.de" + filler(40), "m\xfcller\xff\x80.de", true},
    {"TopBytesAreNotLowBytes", filler(40) + QByteArray("m\x7cller\x7f\0.de", 11) + filler(40), "m\xfcller\xff\x80.de",
     false},
    {"AllTheSameByte", repeated("aaa ", 30) + "aaaa", "aaaa", true},
    {"AllTheSameByteAbsent", repeated("aaa ", 30), "aaaa", false},
    {"EmptyPage", QByteArray(), kAddress, false},
    {"EmptyPageOneByte", QByteArray(), "w", false},
    {"EmptyAddress", filler(10), QByteArray(), true},
    {"EmptyAddressEmptyPage", QByteArray(), QByteArray(), true},
    {"AddressLongerThanThePage", "www.kunde.d", kAddress, false},
    {"CaseMatters", filler(100) + "WWW.KUNDE.DE" + filler(100), kAddress, false},
};

struct ByteSearchPages : ::testing::TestWithParam<PageCase> {};

// Each way of the search gives the verdict the plain search gives, and the first place.
TEST_P(ByteSearchPages, GivesTheVerdictOfAPlainSearch)
{
    const PageCase &c = GetParam();
    const qsizetype place = c.found ? c.page.indexOf(c.address) : -1;
    for (const Width width : kWidths) {
        const SearchWidth held(width);
        EXPECT_EQ(ByteSearch::contains(c.page, c.address), c.found) << nameOf(width);
        EXPECT_EQ(ByteSearch::find(c.page, c.address), place) << nameOf(width);
        // Where the page lies in memory does not matter either.
        for (qsizetype shift = 1; shift < 32; shift += 7) {
            const QByteArray shifted = QByteArray(shift, '#') + c.page;
            const QByteArrayView page = QByteArrayView(shifted).sliced(shift);
            EXPECT_EQ(ByteSearch::contains(page, c.address), c.found) << nameOf(width) << ", shifted by " << shift;
            EXPECT_EQ(ByteSearch::find(page, c.address), place) << nameOf(width) << ", shifted by " << shift;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ByteSearchPages, ::testing::ValuesIn(kPages), RowName());

// Pages of few letters, so that addresses taken from them, changed or not, are found about as
// often as not; std::search is the plain search to agree with.
TEST(ByteSearch, AgreesWithAPlainSearchOnGeneratedPages)
{
    std::mt19937 random(27);
    auto below = [&random](int n) { return int(random() % unsigned(n)); };
    const char letters[] = {'a', 'b', 'w', '.', '\0', '\xfc'};
    int found = 0;
    int absent = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string page(size_t(below(300)), ' ');
        const int alphabet = 2 + below(5);
        for (char &c : page)
            c = letters[below(alphabet)];
        std::string address;
        const int length = 1 + below(round % 10 == 0 ? 120 : 12);
        if (!page.empty() && below(3) != 0) {
            const size_t from = size_t(below(int(page.size())));
            address = page.substr(from, size_t(length));
            if (below(2) == 0)
                address[size_t(below(int(address.size())))] = letters[below(alphabet)];
        } else {
            for (int i = 0; i < length; ++i)
                address += letters[below(alphabet)];
        }
        const auto at = std::search(page.begin(), page.end(), address.begin(), address.end());
        const bool expected = at != page.end();
        (expected ? found : absent) += 1;
        for (const Width width : kWidths) {
            const SearchWidth held(width);
            ASSERT_EQ(ByteSearch::contains(page.data(), page.size(), address.data(), address.size()), expected)
                << nameOf(width) << ", round " << round << ": " << QByteArray::fromStdString(address).toHex().data()
                << " in " << QByteArray::fromStdString(page).toHex().data();
            ASSERT_EQ(ByteSearch::find(page.data(), page.size(), address.data(), address.size()),
                      expected ? at - page.begin() : -1)
                << nameOf(width) << ", round " << round;
        }
    }
    // Both verdicts came often enough to mean something.
    EXPECT_GT(found, 900);
    EXPECT_GT(absent, 900);
}

// A page that ends where readable memory ends: the search reads no byte after the page.
TEST(ByteSearch, ReadsNothingAfterThePage)
{
    const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    void *mapped = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char *end = static_cast<char *>(mapped) + pageSize;
    ASSERT_EQ(mprotect(end, pageSize, PROT_NONE), 0);
    for (const Width width : kWidths) {
        const SearchWidth held(width);
        for (size_t size = 0; size <= 200; ++size) {
            char *page = end - size;
            std::fill(page, end, 'w');
            EXPECT_EQ(ByteSearch::contains(page, size, "ww", 2), size >= 2) << nameOf(width) << ", " << size;
            EXPECT_FALSE(ByteSearch::contains(page, size, "wk", 2)) << nameOf(width) << ", " << size;
            EXPECT_FALSE(ByteSearch::contains(page, size, "www.kunde.de", 12)) << nameOf(width) << ", " << size;
            if (size >= 2) {
                end[-1] = 'k';
                EXPECT_TRUE(ByteSearch::contains(page, size, "wk", 2)) << nameOf(width) << ", " << size;
                EXPECT_EQ(ByteSearch::find(page, size, "wk", 2), std::ptrdiff_t(size) - 2)
                    << nameOf(width) << ", " << size;
                EXPECT_FALSE(ByteSearch::contains(page, size, "wkk", 3)) << nameOf(width) << ", " << size;
            }
        }
    }
    munmap(mapped, 2 * pageSize);
}

} // namespace
