// Runs of engine rows from the user's file, whose pages are read with their result rule: real
// result pages served under the engines' own host names, mapped to the test's server.
#include "model/RunState.h"
#include "support/CellColors.h"
#include "support/HistoryFile.h"
#include "support/RunRig.h"
#include "support/SeamGuards.h"
#include "support/Spoken.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

const QByteArray kOptions = QByteArrayLiteral("# ZLV Tavolin\r\n6000000\r\n\r\n\r\n");

QByteArray copiedPage(const char *file)
{
    const QByteArray page = readFile(QStringLiteral(ZLV_COPIED_PAGES "/") + QString::fromUtf8(file));
    EXPECT_FALSE(page.isEmpty()) << file;
    return HttpTestServer::okResponse(page);
}

// Each host gets its engine's page: Bing's results (its 3rd organic result on www.amazon.com, an
// ad for www.christianbook.com above them, 5 results), DuckDuckGo's page without results and
// Google Scholar's captcha.
HttpTestServer::Reply realPages(const QByteArray &request)
{
    if (request.contains("\r\nHost: www.bing.com\r\n"))
        return {copiedPage("bing/aql_bing-wonder-kids-beginning-1652132287.html")};
    if (request.contains("\r\nHost: duckduckgo.com\r\n"))
        return {copiedPage("duckduckgo/aql_duckduckgo-warren-hunt-1635806147.html")};
    if (request.contains("\r\nHost: scholar.google.com\r\n"))
        return {copiedPage("google/aql_google-wan-y-menon-s-and-ramaprasad-a-2009-the-paradoxical-nature-of-electronic-"
                           "decision-aids-on-comparison-1614187144.html")};
    return {HttpTestServer::okResponse("<html></html>")};
}

void writeRows(const QString &folder)
{
    writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
    writeFile(folder + QStringLiteral("/suchmaschinen.ini"),
              "[Suchmaschine 1]\nName=Bing\nZeichensatz=UTF-8\nSeite1=http://www.bing.com/search?q=##query##\n"
              "[Suchmaschine 2]\nName=DuckDuckGo\nZeichensatz=UTF-8\nSeite1=http://duckduckgo.com/?q=##query##\n"
              "[Suchmaschine 3]\nName=Google Scholar\nZeichensatz=UTF-8\n"
              "Seite1=http://scholar.google.com/scholar?q=##query##\n");
}

TEST(OwnRulesRun, CellsSayWhatTheRuleReadOnRealPagesOfThreeEngines)
{
    // Bing's page, too large to be read at once, is read only once the run has ended: its
    // summary must still count what the page holds.
    Gate runEnded;
    bool heldUntilTheEnd = false;
    const LinksReadingHold hold([&](int) { heldUntilTheEnd = runEnded.wait(); });
    RunRig rig(realPages, writeRows);
    rig.seams.whenShown = [&](const MsgBox::Request &message) {
        if (message.text == QStringLiteral("Abfrage beendet."))
            runEnded.open();
    };
    rig.prepare(QStringLiteral("wonder kids"), QStringLiteral("www.amazon.com"), 1, {1, 2, 3});
    rig.clickStart();
    EXPECT_TRUE(heldUntilTheEnd);

    FlexGrid &grid = rig.window.grid();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(spoken(grid, 1, 1), "Bing, Seite 1: Adresse gefunden, Platz 3 (insgesamt 3): "
                                  "https://www.amazon.com/In-the-Beginning/dp/B0026ZRY2E\n5 Ergebnisse auf der Seite");
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Grey);
    EXPECT_EQ(spoken(grid, 2, 1), "DuckDuckGo, Seite 1: keine Ergebnisse für den Suchbegriff");
    EXPECT_EQ(rig.cellColor(3, 1), Drawn::Red);
    EXPECT_EQ(spoken(grid, 3, 1),
              "Google Scholar, Seite 1: Suchmaschine zeigt eine Prüfseite statt Ergebnissen (Captcha oder Zustimmung)");
    EXPECT_EQ(spoken(grid, 3, 6), "keine Antwort");
    EXPECT_EQ(rig.window.progressText().toStdString(), "1 gefunden · 1 nicht gefunden · 1 fehlgeschlagen");

    // The history keeps the captcha page as a failed job with its reason.
    HistoryFile file(rig.seams.folder() + QStringLiteral("/verlauf.sqlite"));
    const std::vector<QVariantList> jobs = file.rows(QStringLiteral("SELECT engine, outcome, reason, position, "
                                                                    "link_count FROM jobs ORDER BY engine"));
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0], (QVariantList{1, 1, QString(), 3, 5}));
    EXPECT_EQ(jobs[1], (QVariantList{2, 2, QStringLiteral("keine Ergebnisse für den Suchbegriff"), 0, 0}));
    EXPECT_EQ(jobs[2], (QVariantList{3, 3,
                                     QStringLiteral("Suchmaschine zeigt eine Prüfseite statt Ergebnissen (Captcha oder "
                                                    "Zustimmung)"),
                                     0, -1}));

    // The advertiser's address stands in the page, but in no result: the kept links say so
    // without reading the page again.
    rig.setAddress(QStringLiteral("www.christianbook.com"));
    rig.window.PaintGrid();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Grey);
    EXPECT_EQ(spoken(grid, 1, 1), "Bing, Seite 1: nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)\n"
                                  "5 Ergebnisse auf der Seite");
    // An address the page names nowhere.
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.window.PaintGrid();
    EXPECT_EQ(spoken(grid, 1, 1), "Bing, Seite 1: Adresse nicht gefunden\n5 Ergebnisse auf der Seite");
}

// One Google page for a row of the file and for the built-in catalogue's Google.de, both asking
// www.google.de. The address is a sitelink below the first result: the built-in row finds it
// among all links as it always did, the file's row sees that it is no result.
TEST(OwnRulesRun, TheBuiltInRowOfTheSameHostKeepsReadingEveryLink)
{
    const HttpTestServer::Handler googlePage = [](const QByteArray &) {
        return HttpTestServer::Reply{copiedPage("google/aql_google-hawaii-part-ii-lyrics-1633318830.html")};
    };
    const QString address = QStringLiteral("www.hiddeninthesand.com");
    {
        RunRig builtIn(googlePage);
        ASSERT_EQ(builtIn.state.EngineHost[2], QStringLiteral("www.google.de"));
        builtIn.prepare(QStringLiteral("hawaii part ii lyrics"), address, 1, {2});
        builtIn.clickStart();
        EXPECT_EQ(builtIn.cellColor(2, 1), Drawn::Green);
        EXPECT_EQ(spoken(builtIn.window.grid(), builtIn.state.EngineRow[2], 1),
                  "Google.de, Seite 1: Adresse gefunden, Platz 4 (insgesamt 4): "
                  "https://www.hiddeninthesand.com/wiki/index.php?title=Hawaii:_Part_II\n22 Ergebnisse auf der Seite");
    }
    RunRig own(googlePage, [](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
        writeFile(
            folder + QStringLiteral("/suchmaschinen.ini"),
            "[Suchmaschine 1]\nName=Google eigen\nZeichensatz=UTF-8\nSeite1=http://www.google.de/search?q=##query##\n");
    });
    own.prepare(QStringLiteral("hawaii part ii lyrics"), address, 1, {1});
    own.clickStart();
    EXPECT_EQ(own.cellColor(1, 1), Drawn::Grey);
    EXPECT_EQ(spoken(own.window.grid(), 1, 1),
              "Google eigen, Seite 1: nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)\n"
              "10 Ergebnisse auf der Seite");
}

// A row of an engine without a built-in rule, with its own result selector and Windows-1252:
// the page comes chunked, a chunk ending inside the second result's address. The rule reads the
// body de-chunked and in UTF-8; the engine's own links are no results.
TEST(OwnRulesRun, AnOwnResultSelectorReadsAChunkedWindows1252Page)
{
    const QByteArray body =
        "<html><body><h3><a href=\"/weiter?s=2\">Weiter</a></h3>"
        "<h3><a href=\"http://www.eins.de/\">Eins</a></h3>"
        "<p>Werbung: www.m\xfcller.de</p><h3><a href=\"http://www.m\xfcller.de/garten/\">M\xfcller</a>"
        "</h3><a href=\"http://www.zwei.de/\">kein Ergebnis</a></body></html>";
    const qsizetype cut = body.indexOf("ller.de/garten");
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
                              + QByteArray::number(cut, 16) + "\r\n" + body.left(cut) + "\r\n"
                              + QByteArray::number(body.size() - cut, 16) + "\r\n" + body.mid(cut) + "\r\n0\r\n\r\n";
    RunRig rig({[&answer](const QByteArray &) { return HttpTestServer::Reply{answer}; }}, [](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
        writeFile(
            folder + QStringLiteral("/suchmaschinen.ini"),
            "[Suchmaschine 1]\nName=Eigene\nZeichensatz=Windows-1252\nSeite1=http://suche.example/?q=##query##\n");
    });
    rig.state.EngineRule[1].result = QStringLiteral("h3 > a");
    rig.prepare(QStringLiteral("garten"), QStringLiteral(u"www.müller.de"), 1, {1});
    rig.clickStart();

    FlexGrid &grid = rig.window.grid();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(spoken(grid, 1, 1),
              "Eigene, Seite 1: Adresse gefunden, Platz 2 (insgesamt 2): http://www.müller.de/garten/\n"
              "2 Ergebnisse auf der Seite");
    // A link that is no result, and an address nowhere in the page.
    const std::pair<const char16_t *, const char *> others[] = {
        {u"www.zwei.de", "Eigene, Seite 1: nur außerhalb der Ergebnisse (Anzeige oder weiterer Link)\n"
                         "2 Ergebnisse auf der Seite"},
        {u"www.drei.de", "Eigene, Seite 1: Adresse nicht gefunden\n2 Ergebnisse auf der Seite"},
    };
    for (const auto &[address, words] : others) {
        rig.setAddress(QString::fromUtf16(address));
        rig.window.PaintGrid();
        EXPECT_EQ(rig.cellColor(1, 1), Drawn::Grey);
        EXPECT_EQ(spoken(grid, 1, 1), words);
    }

    // A selector the page has nothing for, set before the next run, is the rule of that run.
    rig.state.EngineRule[1].result = QStringLiteral("h4 > a");
    rig.clickStart();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Grey);
    EXPECT_EQ(spoken(grid, 1, 1), "Eigene, Seite 1: keine Ergebnisse erkannt – Seitenaufbau unbekannt?");
}

// Memory runs out while a ruled row's results are kept: the cell says so and stays grey, whatever
// the page's bytes hold; the next run reads them.
TEST(OwnRulesRun, ResultsThatCouldNotBeKeptLeaveTheCellGreyAndSaySo)
{
    RunRig rig({[](const QByteArray &) {
                   return HttpTestServer::Reply{HttpTestServer::okResponse(
                       "<ol><li class=b_algo><h2><a href=\"http://www.kunde.de/\">Kunde</a></h2></li></ol>")};
               }},
               [](const QString &folder) {
                   writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
                   writeFile(folder + QStringLiteral("/suchmaschinen.ini"),
                             "[Suchmaschine 1]\nName=Bing\nSeite1=http://www.bing.com/search?q=##query##\n");
               });
    rig.prepare(QStringLiteral("kunde"), QStringLiteral("www.kunde.de"), 1, {1});
    FlexGrid &grid = rig.window.grid();
    {
        const LinkKeepWatch full([](QByteArrayView) { throw std::bad_alloc(); });
        rig.clickStart();
    }
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Grey);
    EXPECT_EQ(spoken(grid, 1, 1),
              "Bing, Seite 1: Adresse nicht gefunden\nErgebnislinks nicht gelesen: zu wenig Arbeitsspeicher");

    rig.clickStart();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(spoken(grid, 1, 1),
              "Bing, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite");
}

} // namespace
