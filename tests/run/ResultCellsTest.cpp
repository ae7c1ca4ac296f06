#include "run/CellText.h"
#include "support/PageWords.h"
#include "support/RunRig.h"
#include "support/TestFiles.h"
#include "system/FileService.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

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

// This body names the searched address as well, so only the status code keeps the cell from
// counting as a hit.
const QByteArray kTooMany = QByteArrayLiteral(
    "HTTP/1.0 429 Too Many Requests\r\nRetry-After: 3600\r\n\r\n<html>www.altavista.de: bitte später</html>");

// Engines 1 to 4 answer by their Host line: a proxy's 502 page, a hit, a miss, a 429.
Reply replyFor(const QByteArray &request)
{
    // The line breaks on both sides make this match the whole Host line, so the same address
    // elsewhere in the request does not select the reply.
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
    // Returned as an array so that a failed comparison prints the three numbers.
    const QColor c = image.pixelColor(at);
    return {c.red(), c.green(), c.blue()};
}

// The address typed is an engine's own host, as a user might try it first.
TEST(ResultCells, ErrorPagesAreRedAndEveryCellSaysWhatItShows)
{
    RunRig rig(replyFor);
    rig.window.show();
    // The grid needs its final layout before cell positions and a picture of the window mean
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.altavista.de"), 2, {1, 2, 3, 4});
    rig.clickStart();

    FlexGrid &grid = rig.window.grid();
    // The number color holds red in its lowest byte, then green, then blue. 52224 is 204 * 256, so
    // it is the green {0, 204, 0}; 10066329 is 153 in all three bytes. The test compares both
    // forms, the stored colour and the one painted.
    const struct {
        int engine;
        std::uint32_t color;
        std::array<int, 3> rgb;
        const char *engineName;
        QString what[2]; // pages 1 and 2
    } rows[] = {
        {1,
         255,
         {255, 0, 0},
         "Altavista.de",
         {CellText::httpError(502, QStringLiteral("Bad Gateway")),
          CellText::httpError(502, QStringLiteral("Bad Gateway"))}},
        // Page 2's one result link follows page 1's.
        {2,
         52224,
         {0, 204, 0},
         "Google.de",
         {QStringLiteral("Adresse gefunden, Platz 1 (insgesamt 1): http://www.altavista.de/\n1 Ergebnis auf der Seite"),
          QStringLiteral(
              "Adresse gefunden, Platz 1 (insgesamt 2): http://www.altavista.de/\n1 Ergebnis auf der Seite")}},
        {3,
         10066329,
         {153, 153, 153},
         "Fireball.de",
         {QStringLiteral("Adresse nicht gefunden\n1 Ergebnis auf der Seite"),
          QStringLiteral("Adresse nicht gefunden\n1 Ergebnis auf der Seite")}},
        {4,
         255,
         {255, 0, 0},
         "Infoseek.de",
         {CellText::httpError(429, QStringLiteral("Too Many Requests")),
          CellText::httpError(429, QStringLiteral("Too Many Requests"))}},
    };
    // One picture serves all cells. Window coordinates are used as pixel positions, which holds at
    // a device pixel ratio of 1.
    const QImage image = rig.window.grab().toImage();
    for (const auto &row : rows) {
        const int r = rig.state.EngineRow[row.engine];
        for (int page = 1; page <= 2; ++page) {
            EXPECT_EQ(rig.cellColor(row.engine, page), row.color) << "engine " << row.engine << " page " << page;
            const QString tip = CellText::cell(QString::fromLatin1(row.engineName), page, row.what[page - 1]);
            EXPECT_EQ(grid.cellTip(r, page), tip);
            EXPECT_EQ(grid.model()->index(r, page).data(Qt::AccessibleTextRole).toString(), tip);
            const QRect cell = grid.visualRect(grid.model()->index(r, page));
            // visualRect counts from the viewport's corner while the picture covers the whole
            // window, so the point has to be mapped first.
            const QPoint inWindow = grid.viewport()->mapTo(&rig.window, cell.center());
            EXPECT_EQ(pixelAt(image, inWindow), row.rgb) << "engine " << row.engine << " page " << page;
        }
        // The run asked for two pages, so the columns after them belong to no job and must stay
        // without a tip.
        for (int page = 3; page <= 5; ++page)
            EXPECT_EQ(grid.cellTip(r, page), QString()) << "engine " << row.engine << " page " << page;
    }

    // The error page stays what came: a click saves and opens it like any page.
    EXPECT_EQ(rig.state.JobResult(1), kBadGateway);
    // Item views take mouse events on their viewport, so the click goes there and the cell's
    // rectangle can be used unmapped.
    const QRect red = grid.visualRect(grid.model()->index(rig.state.EngineRow[1], 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, red.center());
    EXPECT_EQ(rig.seams.opened.size(), 1);
    EXPECT_EQ(readFile(rig.seams.folder() + QStringLiteral("/1.html")), kBadGateway);
}

TEST(ResultCells, WhileTheRunGoesOnCellsSayLoadingOrNotYetRequested)
{
    // The delay keeps replies back for a while, so that the cells can be seen loading.
    RunRig rig([](const QByteArray &) {
        return Reply{HttpTestServer::okResponse("www.kunde.de"), HttpTestServer::Fault::Delay, passesMs(0.4)};
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {1, 2, 3, 4});
    QStringList firstLoading;
    QStringList fourthBeforeItsTurn;
    // With one page and engines 1 to 4 ticked, job and engine numbers are the same. The tip of
    // engine 1 is read as its job goes out, so the cell must already say it is loading by then.
    const DispatchWatch watchDispatch([&](int job, int, int) {
        FlexGrid &grid = rig.window.grid();
        if (job == 1)
            firstLoading << grid.cellTip(rig.state.EngineRow[1], 1);
        if (job <= 3)
            fourthBeforeItsTurn << grid.cellTip(rig.state.EngineRow[4], 1);
    });
    rig.clickStart();

    EXPECT_EQ(firstLoading, QStringList{CellText::cell(QStringLiteral("Altavista.de"), 1, CellText::Loading)});
    // Only the sample from the first dispatch is compared. value(0) gives an empty string if there
    // was none, so the check fails instead of reading past the list.
    EXPECT_EQ(fourthBeforeItsTurn.value(0), CellText::cell(QStringLiteral("Infoseek.de"), 1, CellText::NotRequested));
    EXPECT_EQ(rig.window.grid().cellTip(rig.state.EngineRow[4], 1),
              CellText::cell(QStringLiteral("Infoseek.de"), 1, PageWords::FoundInTheText));
}

// Stop leaves the jobs under way yellow; their cells say the run was stopped before them,
// and the next run's cells say "wird geladen" again while theirs load.
TEST(ResultCells, CellsLeftYellowByStopSayTheyDidNotFinish)
{
    RunRig rig([](const QByteArray &request) {
        if (request.contains("\r\nHost: www.altavista.de\r\n"))
            return Reply{HttpTestServer::okResponse("www.kunde.de")};
        return Reply{QByteArray(), HttpTestServer::Fault::NeverAnswer};
    });
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {1, 2, 3, 4});
    QStringList loadingBeforeStop;
    // By the time job 4 goes out, job 2 is under way and gets no answer, so its cell must still
    // say it is loading.
    const DispatchWatch watchDispatch([&](int job, int, int) {
        if (job == 4)
            loadingBeforeStop << rig.window.grid().cellTip(rig.state.EngineRow[2], 1);
    });
    QTimer stopper;
    // clickStart handles events while the run lasts, so this timer fires inside it. Stop is
    // clicked once slots 1 to 3 are all busy and job 1 no longer holds "s", the mark of a job
    // under way; that way one finished cell and several unfinished ones are left.
    QObject::connect(&stopper, &QTimer::timeout, [&rig] {
        if (rig.state.Slot[1].Job != 0 && rig.state.Slot[2].Job != 0 && rig.state.Slot[3].Job != 0
            && rig.state.JobResult(1) != "s")
            rig.clickStop();
    });
    stopper.start(20);
    rig.clickStart();
    stopper.stop();

    EXPECT_EQ(loadingBeforeStop, QStringList{CellText::cell(QStringLiteral("Google.de"), 1, CellText::Loading)});
    FlexGrid &grid = rig.window.grid();
    const QImage image = rig.window.grab().toImage();
    const char *const names[] = {"", "Altavista.de", "Google.de", "Fireball.de", "Infoseek.de"};
    for (int engine = 1; engine <= 4; ++engine) {
        SCOPED_TRACE(engine);
        const int row = rig.state.EngineRow[engine];
        const QString name = QString::fromLatin1(names[engine]);
        // Starts from the expectation for a job cut off by Stop, yellow and unfinished; the
        // branches below replace it for the engine that answered and for a job without any result.
        QString tip = CellText::cell(name, 1, CellText::Unfinished);
        std::array<int, 3> rgb = {255, 255, 0};
        if (engine == 1) {
            tip = CellText::cell(name, 1, PageWords::FoundInTheText);
            rgb = {0, 204, 0};
        } else if (rig.state.JobResult(engine).isEmpty()) {
            tip = CellText::cell(name, 1, CellText::NotRequested);
            rgb = {255, 255, 255};
        }
        EXPECT_EQ(grid.cellTip(row, 1), tip);
        EXPECT_EQ(grid.model()->index(row, 1).data(Qt::AccessibleTextRole).toString(), tip);
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        EXPECT_EQ(pixelAt(image, grid.viewport()->mapTo(&rig.window, cell.center())), rgb);
    }
    // The mark stays in the jobs after Stop. The cell text must therefore tell a stopped run from
    // a running one by something other than the job's result.
    EXPECT_EQ(rig.state.JobResult(2), "s");
    EXPECT_EQ(rig.state.JobResult(3), "s");

    // The next run: its first waiting job loads again.
    rig.tickOnly({2});
    QStringList loadingInTheNextRun;
    const DispatchWatch watchNext(
        [&](int, int, int) { loadingInTheNextRun << grid.cellTip(rig.state.EngineRow[2], 1); });
    // Engine 2 still never answers and the stop timer is off, so neither a reply nor a click on
    // Stop ends this run. The timeout has to be set before the start.
    rig.state.SockTimeOut = 100000;
    rig.clickStart();
    // One engine and one page make a single dispatch, hence a list of one. The text left by the
    // stopped run must be gone by then.
    EXPECT_EQ(loadingInTheNextRun, QStringList{CellText::cell(QStringLiteral("Google.de"), 1, CellText::Loading)});
}

} // namespace
