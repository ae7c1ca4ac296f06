/*
 * Checks how the status line of an HTTP answer is read, in two ways. The first table takes the
 * very first line, whatever its code, together with the decision whether the answer is an error.
 * The second table passes over 1xx heads to the head that counts, and checks both its offset and
 * its status. Both go through expectLine, where code 0 stands for an answer without a status line.
 * The single tests at the end cover the length limit of the text, the difference between first and
 * final status, and the end of a head.
 */
#include "fetch/HttpStatus.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase : NamedRow {
    QByteArray answer;
    int code; // 0: no status line
    QByteArray text;
    // Expected to be true for codes 400 to 599; the rows with 399 and 600 pin both edges.
    bool error;
};

// code 0: no status line at all.
void expectLine(const std::optional<HttpStatus::StatusLine> &line, int code, const QByteArray &text)
{
    // For code 0 the text is not looked at, since there is no line to compare it with.
    if (code == 0) {
        EXPECT_FALSE(line.has_value());
    } else {
        // The assertion has to come before the two reads, because reading an empty optional is
        // undefined. It leaves this helper only; the calling test goes on.
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->code, code);
        EXPECT_EQ(line->text, text);
    }
}

struct HttpStatusTest : ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTest, ReadsTheFirstLine)
{
    const StatusCase &c = GetParam();
    expectLine(HttpStatus::parse(c.answer), c.code, c.text);
    EXPECT_EQ(HttpStatus::isErrorAnswer(c.answer), c.error);
}

// The code must be three digits between one blank and a blank or the end of the line, so "50",
// "5020" and "502x" give no status line at all. The text may be missing, and blanks at its end are
// dropped while those inside stay. The row with control bytes passes its length, 28, because the
// literal holds a NUL that would otherwise end it; the NUL and the tab each become one blank.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpStatusTest,
    ::testing::Values(
        StatusCase{"Ok", "HTTP/1.0 200 OK\r\n\r\n<html>", 200, "OK", false},
        StatusCase{"BadGatewayOfAProxy", "HTTP/1.1 502 Bad Gateway\r\nServer: squid\r\n\r\nx", 502, "Bad Gateway",
                   true},
        StatusCase{"LowestError", "HTTP/1.0 400 Bad Request\r\n\r\n", 400, "Bad Request", true},
        StatusCase{"HighestError", "HTTP/1.0 599 Network Connect Timeout\r\n", 599, "Network Connect Timeout", true},
        StatusCase{"JustBelowTheErrors", "HTTP/1.0 399 x\r\n", 399, "x", false},
        StatusCase{"JustAboveTheErrors", "HTTP/1.0 600 x\r\n", 600, "x", false},
        StatusCase{"Redirect", "HTTP/1.0 301 Moved Permanently\r\nLocation: http://a/\r\n\r\n", 301,
                   "Moved Permanently", false},
        StatusCase{"LineEndsInLfAlone", "HTTP/1.0 404 Not Found\nServer: x\n\nbody", 404, "Not Found", true},
        StatusCase{"NoTextAfterTheCode", "HTTP/1.0 503\r\n\r\n", 503, "", true},
        StatusCase{"AnswerEndsAfterTheCode", "HTTP/1.0 504", 504, "", true},
        StatusCase{"TextKeepsItsInnerBlanks", "HTTP/1.0 429 Too  Many Requests \r\n", 429, "Too  Many Requests", true},
        StatusCase{"ControlBytesInTheTextBecomeBlanks", QByteArray("HTTP/1.0 500 Kaputt\0hier\tx\r\n", 28), 500,
                   "Kaputt hier x", true},
        StatusCase{"LongVersionNumbers", "HTTP/10.25 404 Not Found\r\n", 404, "Not Found", true},
        StatusCase{"NoCode", "HTTP/1.0 Not Found\r\n\r\n", 0, "", false},
        StatusCase{"TwoDigitCode", "HTTP/1.0 50 x\r\n", 0, "", false},
        StatusCase{"FourDigitCode", "HTTP/1.0 5020 x\r\n", 0, "", false},
        StatusCase{"CodeRunsIntoText", "HTTP/1.0 502x\r\n", 0, "", false},
        StatusCase{"TwoBlanksBeforeTheCode", "HTTP/1.0  502 Bad Gateway\r\n", 0, "", false},
        StatusCase{"VersionWithoutMinor", "HTTP/1 502 Bad Gateway\r\n", 0, "", false},
        StatusCase{"VersionWithoutDigits", "HTTP/. 502 Bad Gateway\r\n", 0, "", false},
        StatusCase{"LowerCaseName", "http/1.0 502 Bad Gateway\r\n", 0, "", false},
        StatusCase{"StatusLineNotFirst", "\r\nHTTP/1.0 502 Bad Gateway\r\n", 0, "", false},
        StatusCase{"NotHttpAtAll", "<html>502 Bad Gateway</html>", 0, "", false},
        StatusCase{"Empty", "", 0, "", false}),
    RowName());

TEST(HttpStatusText, IsCutAfterTwoHundredBytes)
{
    // The input has no line end, so the text would run to all 100000 bytes without the limit.
    const std::optional<HttpStatus::StatusLine> line = HttpStatus::parse("HTTP/1.0 500 " + QByteArray(100000, 'x'));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, QByteArray(200, 'x'));
}

// The status that counts comes after any interim answers; the first line stays what parse reads.
struct FinalCase : NamedRow {
    QByteArray answer;
    // Offset of the head that counts, from the start of the answer. It is 0 when there is nothing
    // to pass over, and also when there is no status line.
    qsizetype headStart;
    int code; // 0: no status line
    QByteArray text;
};

struct FinalStatusTest : ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalStatusTest, PassesOverInterimAnswers)
{
    const FinalCase &c = GetParam();
    EXPECT_EQ(HttpStatus::finalHeadStart(c.answer), c.headStart);
    expectLine(HttpStatus::finalStatus(c.answer), c.code, c.text);
}

// In the row with two interim answers the first head takes 25 bytes and the second 44, so the
// final head starts at 69. An interim head is passed over only if a status line follows directly
// after its empty line; otherwise the interim answer itself is the result, at offset 0. The code
// "099" is read as decimal 99 and lies below the interim range.
INSTANTIATE_TEST_SUITE_P(
    Answers, FinalStatusTest,
    ::testing::Values(
        FinalCase{"NoInterimAnswer", "HTTP/1.0 503 Service Unavailable\r\n\r\nx", 0, 503, "Service Unavailable"},
        FinalCase{"ContinueThenError", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Service Unavailable\r\n\r\nx", 25,
                  503, "Service Unavailable"},
        FinalCase{"ContinueWithHeadersThenOk",
                  "HTTP/1.1 100 Continue\r\nX-Note: a\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>",
                  36, 200, "OK"},
        FinalCase{"TwoInterimAnswers",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 502 Bad "
                  "Gateway\r\n\r\n",
                  69, 502, "Bad Gateway"},
        FinalCase{"LineEndsInLfAlone", "HTTP/1.1 100 Continue\n\nHTTP/1.1 404 Not Found\n\nbody", 23, 404, "Not Found"},
        FinalCase{"HighestInterimCode", "HTTP/1.1 199 x\r\n\r\nHTTP/1.1 500 Kaputt\r\n", 18, 500, "Kaputt"},
        // These answers have no second head to go to: the first line is all there is.
        FinalCase{"ContinueAlone", "HTTP/1.1 100 Continue\r\n\r\n", 0, 100, "Continue"},
        FinalCase{"ContinueWithoutItsEmptyLine", "HTTP/1.1 100 Continue\r\nHTTP/1.1 503 x\r\n\r\n", 0, 100, "Continue"},
        FinalCase{"ContinueThenNoStatusLine", "HTTP/1.1 100 Continue\r\n\r\n<html>503</html>", 0, 100, "Continue"},
        FinalCase{"ContinueThenBlankBeforeTheStatusLine", "HTTP/1.1 100 Continue\r\n\r\n\r\nHTTP/1.1 503 x\r\n", 0, 100,
                  "Continue"},
        // Only 1xx answers are interim: what follows any other head is its body.
        FinalCase{"OkWithAnErrorInItsBody", "HTTP/1.0 200 OK\r\n\r\nHTTP/1.0 503 x\r\n\r\n", 0, 200, "OK"},
        FinalCase{"JustBelowTheInterimCodes", "HTTP/1.0 099 x\r\n\r\nHTTP/1.0 503 y\r\n", 0, 99, "x"},
        FinalCase{"NoStatusLine", "<html>HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 x</html>", 0, 0, ""},
        FinalCase{"Empty", "", 0, 0, ""}),
    RowName());

TEST(HttpStatusFirstLine, StaysTheInterimAnswer)
{
    const QByteArray answer = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Service Unavailable\r\n\r\n";
    // The value is dereferenced in the next check, so a missing one must end the test here.
    ASSERT_TRUE(HttpStatus::parse(answer).has_value());
    EXPECT_EQ(HttpStatus::parse(answer)->code, 100);
    EXPECT_FALSE(HttpStatus::isErrorAnswer(answer));
}

TEST(HttpStatusBody, StartsAfterTheHeadsEmptyLine)
{
    // 17 bytes of status line, 6 of header and 2 of empty line give 25; with bare line feeds it is
    // 16, 5 and 1, so 22.
    EXPECT_EQ(HttpStatus::bodyStart("HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody", 0), 25);
    EXPECT_EQ(HttpStatus::bodyStart("HTTP/1.0 200 OK\nA: b\n\nbody", 0), 22);
    // The second argument says where the head starts, but the result still counts from the start
    // of the whole answer: 1 + 17 + 2 = 20.
    EXPECT_EQ(HttpStatus::bodyStart("xHTTP/1.0 200 OK\r\n\r\n", 1), 20);
    EXPECT_EQ(HttpStatus::bodyStart("HTTP/1.0 200 OK\r\nA: b\r\n", 0), -1);
    // A carriage return followed by a blank is no line end, so this head has no empty line and no
    // body.
    EXPECT_EQ(HttpStatus::bodyStart("HTTP/1.0 200 OK\r\nA: b\r \r\n", 0), -1);
}

} // namespace
