#include "fetch/HttpStatus.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase : NamedRow {
    QByteArray answer;
    int code; // 0: no status line
    QByteArray text;
    bool error;
};

struct HttpStatusTest : ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTest, ReadsTheFirstLine)
{
    const StatusCase &c = GetParam();
    const std::optional<HttpStatus::StatusLine> line = HttpStatus::parse(c.answer);
    if (c.code == 0) {
        EXPECT_FALSE(line.has_value());
    } else {
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->code, c.code);
        EXPECT_EQ(line->text, c.text);
    }
    EXPECT_EQ(HttpStatus::isErrorAnswer(c.answer), c.error);
}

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
    const std::optional<HttpStatus::StatusLine> line = HttpStatus::parse("HTTP/1.0 500 " + QByteArray(100000, 'x'));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, QByteArray(200, 'x'));
}

} // namespace
