#include "run/CellText.h"
#include "support/CellColors.h"
#include "support/PageWords.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

namespace {

using Fault = HttpTestServer::Fault;
using Reply = HttpTestServer::Reply;

// Answers a server sends that the status line or the raw bytes alone would misread: interim
// 1xx answers before the one that counts, and chunked bodies whose size lines cut the address.
struct OddAnswerCase : NamedRow {
    QByteArray answer;
    Fault fault = Fault::None;
    std::uint32_t color = 0;
    QString what; // after "Altavista.de, Seite 1: "
};

const QByteArray kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
const QByteArray kChunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
// "meine-seite.de" cut by a size line, as a server writing in pieces of its own sends it.
const QByteArray kSplitAddress = "d\r\n<html>meine-s\r\n19\r\neite.de</html>\r\n<p>ok</p>\r\n0\r\n\r\n";

// clang-format off
const OddAnswerCase kOddAnswers[] = {
    {"ContinueThenServiceUnavailable",
     kContinue + "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n\r\n<html>Bitte später</html>",
     Fault::None, Drawn::Red, CellText::httpError(503, QStringLiteral("Service Unavailable"))},
    // The error page names the address; a failed server's page is no result page all the same.
    {"ContinueThenBadGatewayNamingTheAddress",
     kContinue + "HTTP/1.1 502 Bad Gateway\r\n\r\nhttp://meine-seite.de/ nicht erreichbar",
     Fault::None, Drawn::Red, CellText::httpError(502, QStringLiteral("Bad Gateway"))},
    {"TwoInterimAnswersThenNotFound",
     kContinue + "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\nmeine-seite.de",
     Fault::None, Drawn::Red, CellText::httpError(404, QStringLiteral("Not Found"))},
    {"ContinueThenPageWithTheAddress",
     kContinue + "HTTP/1.1 200 OK\r\n\r\n<a href=\"http://meine-seite.de/\">", Fault::None, Drawn::Green,
     QStringLiteral("Adresse gefunden, Platz 1 (insgesamt 1): http://meine-seite.de/\n1 Ergebnis auf der Seite")},
    {"ContinueThenPageWithoutTheAddress",
     kContinue + "HTTP/1.1 200 OK\r\n\r\n<a href=\"http://andere-seite.de/\">", Fault::None, Drawn::Grey,
     QStringLiteral("Adresse nicht gefunden\n1 Ergebnis auf der Seite")},
    // The verdict reads the whole answer, the interim head included, as for every other header.
    {"AddressInTheInterimHead",
     "HTTP/1.1 100 Continue\r\nX-Origin: meine-seite.de\r\n\r\nHTTP/1.1 200 OK\r\n\r\n<html></html>",
     Fault::None, Drawn::Green, PageWords::FoundInTheText},
    {"ChunkedAddressCutBySizeLine", kChunkedHead + kSplitAddress, Fault::None, Drawn::Green, PageWords::FoundInTheText},
    {"ChunkedAddressCutBySizeLineInSmallReads", kChunkedHead + kSplitAddress, Fault::SmallChunks, Drawn::Green,
     PageWords::FoundInTheText},
    {"ChunkedAfterContinue", kContinue + kChunkedHead + kSplitAddress, Fault::None, Drawn::Green, PageWords::FoundInTheText},
    {"ChunkedWithoutTheAddress",
     kChunkedHead + "e\r\n<html>andere-s\r\n19\r\neite.de</html>\r\n<p>ok</p>\r\n0\r\n\r\n", Fault::None,
     Drawn::Grey, PageWords::NotFoundWithoutLinks},
    // Without the chunked coding in the head the size line is part of the page.
    {"SizeLineInAPlainAnswer", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + kSplitAddress, Fault::None,
     Drawn::Grey, PageWords::NotFoundWithoutLinks},
    {"ChunkedErrorAnswer",
     "HTTP/1.1 502 Bad Gateway\r\nTransfer-Encoding: chunked\r\n\r\n" + kSplitAddress, Fault::None, Drawn::Red,
     CellText::httpError(502, QStringLiteral("Bad Gateway"))},
};
// clang-format on

struct OddAnswers : ::testing::TestWithParam<OddAnswerCase> {};

TEST_P(OddAnswers, AreJudgedByTheFinalAnswerAndItsData)
{
    const OddAnswerCase &c = GetParam();
    RunRig rig;
    rig.server.setReply(Reply{c.answer, c.fault, 0, 7});
    rig.state.SockTimeOut = 100000;
    rig.prepare(QStringLiteral("abc"), QStringLiteral("meine-seite.de"), 1, {1});

    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 1);
    EXPECT_EQ(rig.cellColor(1, 1), c.color);
    const QString tip = CellText::cell(QStringLiteral("Altavista.de"), 1, c.what);
    FlexGrid &grid = rig.window.grid();
    EXPECT_EQ(grid.cellTip(rig.state.EngineRow[1], 1).toStdString(), tip.toStdString());
    EXPECT_EQ(grid.model()->index(rig.state.EngineRow[1], 1).data(Qt::AccessibleTextRole).toString(), tip);
    // The page stays as it came, interim heads and size lines included: that is what a click opens.
    EXPECT_EQ(rig.state.JobResult(1), c.answer);
    EXPECT_EQ(rig.server.connectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, OddAnswers, ::testing::ValuesIn(kOddAnswers), RowName());

} // namespace
