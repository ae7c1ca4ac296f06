/*
 * Feeds whole HTTP replies, headers included, to UpdateReply::versionText and compares the version
 * text it returns, or the lack of one. A text that comes out goes on to differsFromRunning, so a
 * row checks both steps in the order a caller needs them. The last test pins the running version,
 * on which the expected differences in the table rest.
 */
#include "run/UpdateReply.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

struct ReplyCase : NamedRow {
    QByteArray reply;
    // Empty when the reply must name no version at all.
    std::optional<QString> version;
    bool differs; // only read when there is a version
};

// Ends with the blank line, so a body can be appended directly; used alone it is a reply with an
// empty body.
const QByteArray kHeaders = QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");

struct UpdateReplyTest : ::testing::TestWithParam<ReplyCase> {};

TEST_P(UpdateReplyTest, NamesTheVersionBeforeTheSecondDot)
{
    const ReplyCase &c = GetParam();
    const std::optional<QString> version = UpdateReply::versionText(c.reply);
    // Stops here on a mismatch, since comparing a wrong text with the running version would tell
    // nothing.
    ASSERT_EQ(version, c.version);
    if (version) {
        EXPECT_EQ(UpdateReply::differsFromRunning(*version), c.differs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateReplyTest,
    ::testing::Values(
        ReplyCase{"SameVersion", kHeaders + "0.7.0.2", QStringLiteral("0.7"), false},
        ReplyCase{"Newer", kHeaders + "0.8.1\r\n", QStringLiteral("0.8"), true},
        ReplyCase{"Older", kHeaders + "0.6.9", QStringLiteral("0.6"), true},
        ReplyCase{"LineBreakBeforeSecondDot", kHeaders + "0.7\r\nsiehe www.zelvano.de",
                  QStringLiteral("0.7\r\nsiehe www"), true},
        // A failed server's or proxy's page names no version, however many dots its words hold.
        ReplyCase{"NotFoundPage",
                  "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                  "<html><body>Die Datei /dadazozevuv.udi gibt es nicht.</body></html>",
                  std::nullopt, false},
        ReplyCase{"ProxyBadGateway", "HTTP/1.1 502 Bad Gateway\r\n\r\n0.7.0.2 ist nicht erreichbar.", std::nullopt,
                  false},
        ReplyCase{"LowestError", "HTTP/1.0 400 Bad Request\r\n\r\n0.8.1", std::nullopt, false},
        ReplyCase{"HighestError", "HTTP/1.0 599 Whatever\r\n\r\n0.8.1", std::nullopt, false},
        // Every other status, and an answer without one, is read as before.
        ReplyCase{"JustBelowTheErrors", "HTTP/1.0 399 Odd\r\n\r\n0.8.1", QStringLiteral("0.8"), true},
        ReplyCase{"JustAboveTheErrors", "HTTP/1.0 600 Odd\r\n\r\n0.8.1", QStringLiteral("0.8"), true},
        ReplyCase{"Redirect", "HTTP/1.0 302 Found\r\nLocation: /neu\r\n\r\n0.7.0.2", QStringLiteral("0.7"), false},
        ReplyCase{"StatusLineWithoutCode", "HTTP/1.0 Not Found\r\n\r\n0.8.1", QStringLiteral("0.8"), true},
        ReplyCase{"NoStatusLine", "Fehler 404\r\n\r\n0.8.1", QStringLiteral("0.8"), true},
        ReplyCase{"OnlyTheFirstBlankLineCounts", kHeaders + "\r\n\r\n0.7.0.2", QStringLiteral("\r\n\r\n0.7"), true},
        ReplyCase{"NoBlankLineDropsThreeBytes", "abc0.7.0.2", QStringLiteral("0.7"), false},
        ReplyCase{"OneDot", kHeaders + "0.7", std::nullopt, false},
        ReplyCase{"NoDot", kHeaders + "neu", std::nullopt, false},
        ReplyCase{"EmptyBody", kHeaders, std::nullopt, false},
        ReplyCase{"DotsOnlyInTheHeaders", "HTTP/1.0 200 OK\r\nServer: a.b.c\r\n\r\n07", std::nullopt, false},
        ReplyCase{"EmptyReply", QByteArray(), std::nullopt, false}),
    RowName());

// When the running version changes, the differs values in the table above must change with it.
TEST(UpdateReplyRunning, IsMajorDotMinor)
{
    EXPECT_EQ(UpdateReply::runningVersionText(), QStringLiteral("0.7"));
}

} // namespace
