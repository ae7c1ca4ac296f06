#include "model/RunState.h"
#include "run/LinkTaker.h"
#include "shell/frmZLVTesting.h"
#include "support/RunRig.h"
#include "support/SeamGuards.h"
#include "support/Spoken.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <iostream>
#include <string>

namespace {

// The cell's colour, and its words as its tool tip and as a screen reader says them.
void expectCell(RunRig &rig, int engine, int page, std::uint32_t color, const std::string &words)
{
    FlexGrid &grid = rig.window.grid();
    const int row = rig.state.EngineRow[size_t(engine)];
    EXPECT_EQ(rig.cellColor(engine, page), color) << "engine " << engine << " page " << page;
    EXPECT_EQ(grid.model()->index(row, page).data(Qt::ToolTipRole).toString().toStdString(), words);
    EXPECT_EQ(spoken(grid, row, page), words);
}

// A result page of ten results, each with a title link, as an engine sends it, plus its own
// links: paging, settings and a cached copy. Page 2's fourth result is the customer's page.
QByteArray resultPage(int page)
{
    QByteArray body = "<html><body><a href=\"/preferences?hl=de\">Einstellungen</a>\n";
    for (int n = 1; n <= 10; ++n) {
        const QByteArray address = page == 2 && n == 4 ? QByteArray("http://www.kunde.de/angebote/")
                                                       : "http://www.ergebnis-" + QByteArray::number(page) + "-"
                                                             + QByteArray::number(n) + ".de/";
        body += "<div class=g><h3><a href=\"" + address + "\">Treffer " + QByteArray::number(n) + "</a></h3>"
                + "<a href=\"/search?q=cache:x" + QByteArray::number(n) + "\">Im Cache</a></div>\n";
    }
    body += "<a href=\"/search?q=gartenbau&amp;start=" + QByteArray::number(page * 10) + "\">Weiter</a></body></html>";
    return HttpTestServer::okResponse(body);
}

// Google.de sends its two result pages; Fireball.de sends a consent page without result links:
// its one link continues to the engine's own search.
HttpTestServer::Reply engineReply(const QByteArray &request)
{
    if (request.contains("\r\nHost: www.fireball.de\r\n"))
        return {HttpTestServer::okResponse("<html><form method=post>Bevor Sie fortfahren: www.kunde.de?"
                                           "<button>Zustimmen</button></form><a href=\"https://consent.fireball.de/"
                                           "ml?continue=https://www.fireball.de/?q%3Dgartenbau\">Optionen</a></html>")};
    if (!request.contains("\r\nHost: www.google.de\r\n"))
        return {HttpTestServer::okResponse("<html></html>")};
    return {resultPage(request.contains("start=10") ? 2 : 1)};
}

TEST(ResultPosition, CellsSayThePlaceOfTheAddressAndHowManyResultsTheirPageHas)
{
    int pagesRead = 0;
    const LinksWatch watchLinks([&](int) { ++pagesRead; });
    RunRig rig(engineReply);
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 2, {2, 3});
    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 4);
    EXPECT_EQ(pagesRead, 4);
    const std::string hit = "Google.de, Seite 2: Adresse gefunden, Platz 4 (insgesamt 14): "
                            "http://www.kunde.de/angebote/\n10 Ergebnisse auf der Seite";
    expectCell(rig, 2, 2, 52224, hit);
    const std::string miss = "Google.de, Seite 1: Adresse nicht gefunden\n10 Ergebnisse auf der Seite";
    expectCell(rig, 2, 1, 10066329, miss);
    // The consent page names the address in its text: green by the colour's rule, but no result.
    const std::string consent = "Fireball.de, Seite 1: Adresse gefunden, aber in keinem Ergebnislink\n"
                                "0 Ergebnisse auf der Seite";
    expectCell(rig, 3, 1, 52224, consent);

    // Another address: the kept links are tested again, no page is read again.
    rig.setAddress(QStringLiteral("www.ergebnis-2-7.de"));
    rig.window.PaintGrid();
    const std::string seventh = "Google.de, Seite 2: Adresse gefunden, Platz 7 (insgesamt 17): "
                                "http://www.ergebnis-2-7.de/\n10 Ergebnisse auf der Seite";
    expectCell(rig, 2, 2, 52224, seventh);
    const std::string blocked = "Fireball.de, Seite 1: Adresse nicht gefunden\nkeine Ergebnislinks erkannt – "
                                "vielleicht keine Ergebnisseite (Sperre oder Zustimmungsseite?)";
    expectCell(rig, 3, 1, 10066329, blocked);
    EXPECT_EQ(pagesRead, 4);
}

// Page 1 in a run state of its own, with one answer as large as an answer may be.
struct BigAnswer {
    // 70 bytes an entry: two links that alternate, so none of them repeats the one before.
    static constexpr int kEntries = 64 * 1024 * 1024 / 70;
    explicit BigAnswer(int entries = kEntries)
    {
        state.JobCount = 1;
        state.JobEngine[1] = 2;
        state.JobPage[1] = 1;
        state.EngineHost[2] = QStringLiteral("www.google.de");
        state.JobUrl[1] = QStringLiteral("http://www.google.de/search?q=gartenbau");
        const QByteArray entry = "<p><a href=\"http://www.eins.de/\">E</a><a href=\"http://zwei.de/\">Z</a>\n";
        EXPECT_EQ(entry.size(), 70);
        state.setJobResult(1, HttpTestServer::okResponse(entry.repeated(entries)));
    }
    RunState state;
};

TEST(ResultPosition, A64MiBAnswerIsReadBetweenTheWindowsEvents)
{
    BigAnswer big;
    int kept = 0;
    LinkTaker taker(big.state, [&] { ++kept; });
    int ticksWhileReading = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileReading += taker.busy() ? 1 : 0; });
    ticker.start(1);
    TickWatch gaps;
    gaps.start(1);

    taker.answerStored(1);
    EXPECT_TRUE(taker.busy());
    EXPECT_EQ(big.state.jobLinks(1), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !taker.busy(); }, 120000));
    const qint64 longestGap = gaps.stop();

    // Read in one piece, the timer could not have ticked at all while reading.
    EXPECT_GE(ticksWhileReading, 10);
    EXPECT_EQ(kept, 1);
    const LinkList *links = big.state.jobLinks(1);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->size(), 2 * BigAnswer::kEntries);
    EXPECT_EQ(links->at(0), "http://www.eins.de/");
    EXPECT_EQ(links->at(1), "http://zwei.de/");
    EXPECT_EQ(links->last(), "http://zwei.de/");
    std::cout << "[ MEASURE  ] links of a 64 MiB answer: " << ticksWhileReading
              << " ticks while reading, longest gap between 1 ms ticks " << longestGap << " ms" << std::endl;
}

// The same answer through a run of the window: its cell is coloured at once, its links follow
// while the window goes on handling its events.
TEST(ResultPosition, TheWindowKeepsTickingWhileTheLinksOfA64MiBAnswerAreRead)
{
    // As large as the fetch slot takes an answer, its head included.
    constexpr int kEntries = BigAnswer::kEntries - 16;
    BigAnswer big(kEntries);
    const QByteArray reply = big.state.JobResult(1);
    RunRig rig([reply](const QByteArray &) { return HttpTestServer::Reply{reply}; });
    // Real passes and a time limit of 10 s: 64 MiB over loopback take their time under the sanitizers.
    const PassLength realPasses(500);
    rig.state.SockTimeOut = 1000000;
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("zwei.de"), 1, {2});
    int ticksWhileReading = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticksWhileReading += frmZLVTesting::runDriver(rig.window).takingLinks() ? 1 : 0; });
    ticker.start(1);
    rig.clickStart();
    ticker.stop();

    ASSERT_EQ(rig.state.JobResult(1).size(), reply.size());
    EXPECT_GE(ticksWhileReading, 10);
    expectCell(rig, 2, 1, 52224,
               "Google.de, Seite 1: Adresse gefunden, Platz 2 (insgesamt 2): http://zwei.de/\n"
                   + std::to_string(2 * kEntries) + " Ergebnisse auf der Seite");
}

TEST(ResultPosition, LinksOfAnAnswerReplacedWhileReadingAreNotKept)
{
    BigAnswer big;
    int kept = 0;
    LinkTaker taker(big.state, [&] { ++kept; });
    taker.answerStored(1);
    ASSERT_TRUE(taker.busy());
    // The next run hands the job out again, and the driver drops what is still being read.
    big.state.setJobResult(1, QByteArrayLiteral("s"));
    taker.dropPending();
    ASSERT_TRUE(pumpUntil([&] { return !taker.busy(); }));
    EXPECT_EQ(big.state.jobLinks(1), nullptr);
    EXPECT_EQ(kept, 0);
}

} // namespace
