/*
 * Checks the handling of chunked HTTP bodies with tables of literal answers. One table of bodies
 * drives two tests, so each row is checked both as joined data and as a target for the search that
 * does not join it. A second table holds whole answers with their heads and checks where a chunked
 * body begins, or that there is none. The two tables are independent: the offsets found in the
 * second are not passed on to the functions tested with the first.
 */
#include "fetch/HttpBody.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

// One row serves both tests: body is the raw input, and data is what must remain once size lines,
// extensions, line ends of chunks and trailers are gone.
struct DechunkCase : NamedRow {
    QByteArray body;
    QByteArray data;
};

struct DechunkTest : ::testing::TestWithParam<DechunkCase> {};

TEST_P(DechunkTest, GivesTheDataOfTheChunksInARow)
{
    const DechunkCase &c = GetParam();
    EXPECT_EQ(HttpBody::dechunk(c.body), c.data);
}

// The search without a copy finds every piece of the data, across chunk ends too, and
// nothing the data does not hold.
TEST_P(DechunkTest, SearchFindsWhatTheDataHolds)
{
    const DechunkCase &c = GetParam();
    // Pieces of one to seven bytes are cut at each offset of the joined data. With "abcd" sent as
    // four one-byte chunks, length 4 gives a piece that crosses three size lines. A row with empty
    // data skips both loops and is tested by the two checks after them alone.
    for (qsizetype length = 1; length <= 7; ++length) {
        for (qsizetype from = 0; from + length <= c.data.size(); ++from) {
            const QByteArray part = c.data.mid(from, length);
            EXPECT_TRUE(HttpBody::dechunkedContains(c.body, part)) << part.toStdString();
        }
    }
    // The empty string counts as found, even in an empty body. The last string is one byte longer
    // than the data, so a match would mean that the search ran past the end of the data.
    EXPECT_TRUE(HttpBody::dechunkedContains(c.body, QByteArray()));
    EXPECT_FALSE(HttpBody::dechunkedContains(c.body, c.data + "#"));
}

TEST(Dechunked, LeavesTheSizeLinesOut)
{
    const QByteArray body = "7\r\nmeine-s\r\n7\r\neite.de\r\n0\r\n\r\n";
    // These bytes stand in the raw body exactly like this, so a plain search over it would find
    // them.
    EXPECT_FALSE(HttpBody::dechunkedContains(body, "meine-s\r\n7\r\neite.de"));
    // This is what would join the two chunks if the size line were dropped but the line end after
    // the first chunk's data were kept.
    EXPECT_FALSE(HttpBody::dechunkedContains(body, "s\r\ne"));
    EXPECT_FALSE(HttpBody::dechunkedContains(body, "0\r\n"));
    EXPECT_TRUE(HttpBody::dechunkedContains(body, "meine-seite.de"));
}

// Sizes are hexadecimal: "a" announces 10 bytes and "B" 11. The 24 digits "f" are more than a
// 64-bit qsizetype can hold, yet the three bytes that came are expected. The row with a NUL passes
// its lengths, 13 and 3, because a QByteArray made from a bare literal stops at the first NUL. A
// bad size line ends the data but keeps what came before it.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DechunkTest,
    ::testing::Values(
        DechunkCase{"OneChunk", "5\r\nhallo\r\n0\r\n\r\n", "hallo"},
        DechunkCase{"AddressSplitByASizeLine", "7\r\nmeine-s\r\n7\r\neite.de\r\n0\r\n\r\n", "meine-seite.de"},
        DechunkCase{"OneByteChunks", "1\r\na\r\n1\r\nb\r\n1\r\nc\r\n1\r\nd\r\n0\r\n\r\n", "abcd"},
        DechunkCase{"HexSizesInBothCases", "a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n\r\n", "0123456789abcdefghijk"},
        DechunkCase{"LeadingZeros", "0004\r\nwxyz\r\n0\r\n\r\n", "wxyz"},
        DechunkCase{"Extensions", "3;name=wert\r\nabc\r\n2 ; x\r\nde\r\n0;ende\r\n\r\n", "abcde"},
        DechunkCase{"BlanksAfterTheSize", "3 \t\r\nabc\r\n0\r\n\r\n", "abc"},
        DechunkCase{"LineEndsInLfAlone", "3\nabc\n2\nde\n0\n\n", "abcde"},
        DechunkCase{"DataHoldsLineEnds", "6\r\na\r\nb\r\n\r\n0\r\n\r\n", "a\r\nb\r\n"},
        DechunkCase{"NulBytesInTheData", QByteArray("3\r\na\0b\r\n0\r\n\r\n", 13), QByteArray("a\0b", 3)},
        DechunkCase{"TrailerIsNoData", "3\r\nabc\r\n0\r\nX-Trailer: zzz\r\n\r\n", "abc"},
        DechunkCase{"NothingAfterTheLastChunk", "3\r\nabc\r\n0\r\n\r\n4\r\nmehr\r\n", "abc"},
        // A cut answer gives what came; an answer that is no chunked body gives nothing more.
        DechunkCase{"CutInTheData", "8\r\nabc", "abc"}, DechunkCase{"CutInTheSizeLine", "3\r\nabc\r\n1f", "abc"},
        DechunkCase{"NoLastChunk", "3\r\nabc\r\n", "abc"},
        DechunkCase{"SizeBeyondTheBytes", "ffffffffffffffffffffffff\r\nabc", "abc"},
        DechunkCase{"NoSizeLine", "<html>abc</html>", ""},
        DechunkCase{"BlankBeforeTheSize", " 3\r\nabc\r\n0\r\n\r\n", ""},
        DechunkCase{"LettersAfterTheSize", "3x\r\nabc\r\n0\r\n\r\n", ""},
        DechunkCase{"StopsAtABadSizeLine", "3\r\nabc\r\nzz\r\nxyz\r\n0\r\n\r\n", "abc"},
        DechunkCase{"ExtensionWithoutLineEnd", "3;x", ""}, DechunkCase{"Empty", "", ""}),
    RowName());

struct ChunkedCase : NamedRow {
    QByteArray answer;
    qsizetype bodyStart; // -1: not chunked
};

struct ChunkedBodyStartTest : ::testing::TestWithParam<ChunkedCase> {};

TEST_P(ChunkedBodyStartTest, FollowsTheFinalHead)
{
    EXPECT_EQ(HttpBody::chunkedBodyStart(GetParam().answer), GetParam().bodyStart);
}

// Offsets count from the first byte of the whole answer: 17 bytes of status line, 28 of header
// line and 2 of empty line give 47. An interim head of 25 bytes in front makes that 72. Without
// the empty line that ends the head there is no body start, so the result is -1.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChunkedBodyStartTest,
    ::testing::Values(
        ChunkedCase{"Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 47},
        ChunkedCase{"NameAndValueInAnyCase", "HTTP/1.1 200 OK\r\ntransfer-ENCODING:CHUNKED\r\n\r\n3\r\nabc", 46},
        ChunkedCase{"BlanksAroundTheValue", "HTTP/1.1 200 OK\r\nTransfer-Encoding: \t chunked \r\n\r\n", 50},
        ChunkedCase{"ChunkedLastOfSeveral", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 53},
        ChunkedCase{"AmongOtherHeaders",
                    "HTTP/1.1 200 OK\r\nServer: x\r\nTransfer-Encoding: chunked\r\nContent-Type: text/html\r\n\r\n",
                    83},
        ChunkedCase{"LineEndsInLfAlone", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n3\nabc", 44},
        ChunkedCase{"AfterAnInterimAnswer",
                    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc", 72},
        ChunkedCase{"OnlyTheInterimAnswerSaysChunked",
                    "HTTP/1.1 100 Continue\r\nTransfer-Encoding: chunked\r\n\r\nHTTP/1.1 200 OK\r\n\r\n3\r\nabc", -1},
        ChunkedCase{"Identity", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n3\r\nabc", -1},
        ChunkedCase{"ChunkedInsideAnotherWord", "HTTP/1.1 200 OK\r\nTransfer-Encoding: unchunked\r\n\r\n", -1},
        ChunkedCase{"OtherHeaderSaysChunked", "HTTP/1.1 200 OK\r\nX-Transfer-Encoding: chunked\r\n\r\n", -1},
        ChunkedCase{"ChunkedOnlyInTheBody", "HTTP/1.1 200 OK\r\n\r\nTransfer-Encoding: chunked\r\n\r\n", -1},
        ChunkedCase{"HeadWithoutEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", -1},
        ChunkedCase{"NoStatusLine", "Transfer-Encoding: chunked\r\n\r\n3\r\nabc", -1}, ChunkedCase{"Empty", "", -1}),
    RowName());

} // namespace
