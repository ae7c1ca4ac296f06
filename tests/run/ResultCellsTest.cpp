#include "platform/FileService.h"
#include "platform/FlexGrid.h"
#include "run/CellText.h"
#include "support/RunRig.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <array>

namespace {

using Reply = HttpTestServer::Reply;

// What a proxy sends when the engine closed without answering; it names the requested
// address, so a text search alone would call the page a hit.
const QByteArray kBadGateway = QByteArrayLiteral(
    "HTTP/1.1 502 Bad Gateway\r\nServer: squid/5.7\r\nContent-Type: text/html\r\n\r\n"
    "<html><body><p>The following error was encountered while trying to retrieve the URL: "
    "<a href=\"http://www.altavista.de/\">http://www.altavista.de/</a></p>"
    "<p>Zero Sized Reply</p></body></html>");

const QByteArray kTooMany = QByteArrayLiteral(
    "HTTP/1.0 429 Too Many Requests\r\nRetry-After: 3600\r\n\r\n<html>www.altavista.de: bitte später</html>");

// Engines 1 to 4 answer by their Host line: a proxy's 502 page, a hit, a miss, a 429.
Reply replyFor(const QByteArray &request)
{
    if (request.contains("\r\nHost: www.altavista.de\r\n"))
        return {kBadGateway};
    if (request.contains("\r\nHost: www.google.de\r\n"))
        return {HttpTestServer::okResponse("<a href=\"http://www.altavista.de/\">Treffer</a>")};
    if (request.contains("\r\nHost: www.fireball.de\r\n"))
        return {HttpTestServer::okResponse("<a href=\"http://www.andere.de/\">kein Treffer</a>")};
    return {kTooMany};
}

std::array<int, 3> pixelAt(const QImage &image, QPoint at)
{
    const QColor c = image.pixelColor(at);
    return {c.red(), c.green(), c.blue()};
}

// The address typed is an engine's own host, as a user might try it first.
TEST(ResultCells, ErrorPagesAreRedAndEveryCellSaysWhatItShows)
{
    RunRig rig(replyFor);
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.altavista.de"), 2, {1, 2, 3, 4});
    rig.clickStart();

    FlexGrid &grid = rig.window.grid();
    const struct {
        int engine;
        std::uint32_t color;
        std::array<int, 3> rgb;
        const char *engineName;
        QString what;
    } rows[] = {
        {1, 255, {255, 0, 0}, "Altavista.de", CellText::httpError(502, QStringLiteral("Bad Gateway"))},
        {2, 52224, {0, 204, 0}, "Google.de", CellText::Found},
        {3, 10066329, {153, 153, 153}, "Fireball.de", CellText::NotFound},
        {4, 255, {255, 0, 0}, "Infoseek.de", CellText::httpError(429, QStringLiteral("Too Many Requests"))},
    };
    const QImage image = rig.window.grab().toImage();
    for (const auto &row : rows) {
        const int r = rig.state.EngineRow[row.engine];
        for (int page = 1; page <= 2; ++page) {
            EXPECT_EQ(rig.cellColor(row.engine, page), row.color) << "engine " << row.engine << " page " << page;
            const QString tip = CellText::cell(QString::fromLatin1(row.engineName), page, row.what);
            EXPECT_EQ(grid.cellTip(r, page), tip);
            EXPECT_EQ(grid.model()->index(r, page).data(Qt::AccessibleTextRole).toString(), tip);
            const QRect cell = grid.visualRect(grid.model()->index(r, page));
            const QPoint inWindow = grid.viewport()->mapTo(&rig.window, cell.center());
            EXPECT_EQ(pixelAt(image, inWindow), row.rgb) << "engine " << row.engine << " page " << page;
        }
        for (int page = 3; page <= 5; ++page)
            EXPECT_EQ(grid.cellTip(r, page), QString()) << "engine " << row.engine << " page " << page;
    }

    // The error page stays what came: a click saves and opens it like any page.
    EXPECT_EQ(rig.state.JobResult(1), kBadGateway);
    const QRect red = grid.visualRect(grid.model()->index(rig.state.EngineRow[1], 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, red.center());
    EXPECT_EQ(rig.seams.opened.size(), 1);
    EXPECT_EQ(readFile(rig.seams.folder() + QStringLiteral("/1.html")), kBadGateway);
}

TEST(ResultCells, WhileTheRunGoesOnCellsSayLoadingOrNotYetRequested)
{
    RunRig rig([](const QByteArray &) {
        return Reply{HttpTestServer::okResponse("www.kunde.de"), HttpTestServer::Fault::Delay, passesMs(0.4)};
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {1, 2, 3, 4});
    QStringList firstLoading;
    QStringList fourthBeforeItsTurn;
    const DispatchWatch watchDispatch([&](int job, int, int) {
        FlexGrid &grid = rig.window.grid();
        if (job == 1)
            firstLoading << grid.cellTip(rig.state.EngineRow[1], 1);
        if (job <= 3)
            fourthBeforeItsTurn << grid.cellTip(rig.state.EngineRow[4], 1);
    });
    rig.clickStart();

    EXPECT_EQ(firstLoading, QStringList{CellText::cell(QStringLiteral("Altavista.de"), 1, CellText::Loading)});
    EXPECT_EQ(fourthBeforeItsTurn.value(0), CellText::cell(QStringLiteral("Infoseek.de"), 1, CellText::NotRequested));
    EXPECT_EQ(rig.window.grid().cellTip(rig.state.EngineRow[4], 1),
              CellText::cell(QStringLiteral("Infoseek.de"), 1, CellText::Found));
}

} // namespace
