// The program as built, started for a run without the window: no display, no platform plugin
// named, every request through a proxy that is the test's own server on 127.0.0.1.
#include "history/HistoryQueries.h"
#include "support/HistoryFile.h"
#include "support/HistoryRows.h"
#include "support/HttpTestServer.h"
#include "support/RowName.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(ZLV_PROGRAM);
const QString kAddress = QStringLiteral("http://www.kunde.de/");

// A result page whose links put the address at place (1-based), or not at all for 0.
QByteArray resultPage(int place)
{
    QByteArray body = "<html><body>";
    for (int i = 1; i <= std::max(3, place); ++i)
        body += i == place ? QByteArray("<a href=\"http://www.kunde.de/\">Kunde</a>")
                           : "<a href=\"http://www.andere" + QByteArray::number(i) + ".de/\">Andere</a>";
    return HttpTestServer::okResponse(body + "</body></html>");
}

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class HeadlessRun : public ::testing::Test
{
protected:
    ~HeadlessRun() override { answerGate.open(); }

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("prog")));
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("home")));
        // The program keeps its files beside itself: a folder of the test's own.
        ASSERT_TRUE(QFile::copy(kProgram, programFile()));
        writeFile(folder() + QStringLiteral("/optionen.ini"),
                  "# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n2000000\r\n127.0.0.1\r\n"
                      + QByteArray::number(server.port()) + "\r\n");
        // The built-in rows' hosts never leave the proxy: Google answers with a fault when asked
        // to, Abacho never holds the address, the others hold it at the place asked for.
        server.setHandler([this](const QByteArray &request) -> HttpTestServer::Reply {
            if (request.contains("www.google.de")
                && (googleFails || (secondGooglePageFails && request.contains("start=10"))
                    || (googleFailsForGartenbau && request.contains("gartenbau"))))
                return {"HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"};
            if (silent)
                return {QByteArray(), HttpTestServer::Fault::NeverAnswer};
            // Held open, whatever the server's own bounds, until the test lets go.
            if (holding && (heldTerm.isEmpty() || request.contains(heldTerm))) {
                answerGate.wait();
                return {QByteArray(), HttpTestServer::Fault::CloseWithoutData};
            }
            if (request.contains("eigen.example"))
                return {HttpTestServer::okResponse(
                    "<html><body><div class=g><h3><a href=\"http://www.eins.de/\">1</a>"
                    "</h3></div><div class=g><h3><a href=\"http://www.kunde.de/a/\">2</a>"
                    "</h3></div></body></html>")};
            if (request.contains("www.abacho.de"))
                return {resultPage(0)};
            if (request.contains("www.google.de"))
                return {resultPage(googlePlace.load())};
            if (request.contains("www.fireball.de"))
                return {resultPage(fireballPlace.load())};
            return {resultPage(request.contains("www.altavista.de") ? altavistaPlace.load() : 2)};
        });
    }

    QString folder() const { return work.filePath(QStringLiteral("prog")); }
    QString programFile() const { return folder() + QStringLiteral("/zelvano-tavolin"); }
    QString historyPath() const { return folder() + QStringLiteral("/verlauf.sqlite"); }

    void start(QProcess &program, const QStringList &arguments, const QString &sessionBus = {})
    {
        QProcessEnvironment env;
        if (!sessionBus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        for (const QString &name :
             {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")}) {
            if (mine.contains(name))
                env.insert(name, mine.value(name));
        }
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QStringLiteral("/"));
        program.start(programFile(), arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Starts a run while the lock beside the history is held and returns once it has said so on
    // standard error (or ended): err holds what it said.
    void startWaitingForTheLock(QProcess &program, QByteArray &err)
    {
        start(program, lauf());
        ASSERT_TRUE(pumpUntil(
            [&] {
                err += program.readAllStandardError();
                return err.contains('\n') || program.state() == QProcess::NotRunning;
            },
            60000));
    }

    Finished finish(QProcess &program)
    {
        if (program.state() != QProcess::NotRunning && !program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished(5000);
            ADD_FAILURE() << "the run did not end";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
    }

    Finished runProgram(const QStringList &arguments)
    {
        QProcess program;
        start(program, arguments);
        return finish(program);
    }

    static QStringList lauf(const QStringList &more = {})
    {
        return QStringList{QStringLiteral("--lauf"),    QStringLiteral("--adresse"), kAddress,
                           QStringLiteral("--begriff"), QStringLiteral("gartenbau"), QStringLiteral("--seiten"),
                           QStringLiteral("1")}
               + more;
    }

    QTemporaryDir work;
    // Before the server, so that it outlives the server's threads that wait on it.
    Gate answerGate;
    HttpTestServer server;
    std::atomic<bool> googleFails{false};
    std::atomic<bool> secondGooglePageFails{false};
    std::atomic<bool> googleFailsForGartenbau{false};
    std::atomic<bool> silent{false};
    std::atomic<int> altavistaPlace{2};
    std::atomic<int> googlePlace{2};
    std::atomic<int> fireballPlace{2};
    // Set before the first request: with holding, requests with these bytes (all when empty)
    // stay open and silent until answerGate opens.
    std::atomic<bool> holding{false};
    QByteArray heldTerm;
};

TEST_F(HeadlessRun, EveryEngineAnsweringPrintsItsPlaceAndKeepsTheRunInTheHistory)
{
    const Finished done = runProgram(lauf());
    EXPECT_EQ(done.err.toStdString(), "");
    EXPECT_EQ(done.out.toStdString(), "Altavista.de: Platz 2 (Seite 1)\n"
                                      "Google.de: Platz 2 (Seite 1)\n"
                                      "Fireball.de: Platz 2 (Seite 1)\n"
                                      "Infoseek.de: Platz 2 (Seite 1)\n"
                                      "Excite.de: Platz 2 (Seite 1)\n"
                                      "Lycos.de: Platz 2 (Seite 1)\n"
                                      "Hotbot deutsch: Platz 2 (Seite 1)\n"
                                      "Abacho: nicht gefunden\n");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(server.requests().size(), 8u);
    EXPECT_FALSE(QFile::exists(historyPath() + QStringLiteral(".lock")));

    HistoryFile file(historyPath());
    QString failure;
    const QList<RunRecord> runs = HistoryQueries::history(file.db, kAddress, QStringLiteral("gartenbau"), &failure);
    EXPECT_EQ(failure, QString());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].ending, RunEnding::Done);
    EXPECT_EQ(runs[0].pagesPerEngine, 1);
    ASSERT_EQ(runs[0].engines.size(), 8);
    EXPECT_EQ(runs[0].engines[7].name, QStringLiteral("Abacho"));
    const HistoryQueries::Bests bests = HistoryQueries::lastAnswered(file.db, kAddress, QStringLiteral("gartenbau"));
    EXPECT_EQ(bests[2].place, 2);
    EXPECT_TRUE(bests[8].ran);
    EXPECT_EQ(bests[8].place, 0);
}

TEST_F(HeadlessRun, AFailingEngineEndsWithOneAndTheChangesAgainstTheRunBefore)
{
    ASSERT_EQ(runProgram(lauf()).exitCode, 0);
    googleFails = true;
    altavistaPlace = 1;
    const Finished done = runProgram(lauf());
    EXPECT_EQ(done.err.toStdString(), "");
    EXPECT_EQ(done.out.toStdString(), "Altavista.de: Platz 1 (Seite 1), Änderung ▲ 1\n"
                                      "Google.de: keine Antwort (HTTP 500 Internal Server Error)\n"
                                      "Fireball.de: Platz 2 (Seite 1), Änderung =\n"
                                      "Infoseek.de: Platz 2 (Seite 1), Änderung =\n"
                                      "Excite.de: Platz 2 (Seite 1), Änderung =\n"
                                      "Lycos.de: Platz 2 (Seite 1), Änderung =\n"
                                      "Hotbot deutsch: Platz 2 (Seite 1), Änderung =\n"
                                      "Abacho: nicht gefunden, Änderung =\n");
    EXPECT_EQ(done.exitCode, 1);
    HistoryFile file(historyPath());
    EXPECT_EQ(file.number("SELECT count(*) FROM runs"), 2);
}

// The place is known from the first page; the line still says which page got no answer.
TEST_F(HeadlessRun, APageWithoutAnswerFollowsTheEnginesPlaceAndEndsWithOne)
{
    secondGooglePageFails = true;
    const Finished done = runProgram(lauf({QStringLiteral("--seiten"), QStringLiteral("2")}));
    EXPECT_EQ(done.exitCode, 1);
    const QList<QByteArray> lines = done.out.split('\n');
    ASSERT_EQ(lines.size(), 9) << done.out.constData();
    EXPECT_EQ(lines[0].toStdString(), "Altavista.de: Platz 2 (Seite 1)");
    EXPECT_EQ(lines[1].toStdString(),
              "Google.de: Platz 2 (Seite 1); Seite 2: keine Antwort (HTTP 500 Internal Server Error)");
    EXPECT_EQ(server.requests().size(), 16u);
}

// A row read with a result rule compares the address as matched: both spellings are one pair,
// kept under its matched form, and the second run compares with the first.
TEST_F(HeadlessRun, OnARuledRowTwoSpellingsOfTheAddressAreOnePair)
{
    writeFile(folder() + QStringLiteral("/suchmaschinen.ini"),
              "[Suchmaschine 1]\nName=Eigene Suche\nZeichensatz=UTF-8\nSeite1=http://eigen.example/?q=##query##\n"
              "Ergebnis=h3 > a\n");
    const QStringList term = {QStringLiteral("--lauf"),   QStringLiteral("--begriff"), QStringLiteral("gartenbau"),
                              QStringLiteral("--seiten"), QStringLiteral("1"),         QStringLiteral("--adresse")};
    const Finished first = runProgram(term + QStringList{kAddress});
    EXPECT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_TRUE(first.out.startsWith("Eigene Suche: Platz 2 (Seite 1)\n")) << first.out.constData();
    const Finished second = runProgram(term + QStringList{QStringLiteral("kunde.de")});
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_TRUE(second.out.startsWith("Eigene Suche: Platz 2 (Seite 1), Änderung =\n")) << second.out.constData();

    HistoryFile file(historyPath());
    const QList<HistoryQueries::Pair> pairs = HistoryQueries::pairs(file.db);
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs[0].address, QStringLiteral("kunde.de"));
    EXPECT_EQ(pairs[0].runs, 2);
}

TEST_F(HeadlessRun, CsvPrintsTheExportOfTheRun)
{
    const Finished done = runProgram(lauf({QStringLiteral("--csv")}));
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.err.toStdString(), "");
    // The time is the run's own.
    ASSERT_TRUE(done.out.startsWith("\xEF\xBB\xBF"));
    QString text = QString::fromUtf8(done.out.mid(3));
    text.replace(QRegularExpression(QStringLiteral("\\n[0-9.: ]+;")), QStringLiteral("\nZEIT;"));
    EXPECT_EQ(text.toStdString(),
              "Zeit;Adresse;Suchbegriff;Suchmaschine;Seite;Ergebnis;Platz;Platz insgesamt;Link;Grund\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Altavista.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Google.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Fireball.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Infoseek.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Excite.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Lycos.de;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Hotbot deutsch;1;gefunden;2;2;http://www.kunde.de/;\r\n"
              "ZEIT;http://www.kunde.de/;gartenbau;Abacho;1;nicht gefunden;;;;\r\n");
}

TEST_F(HeadlessRun, HelpDescribesTheRunWithoutStartingIt)
{
    const Finished done = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_TRUE(done.out.startsWith("Aufruf: zelvano-tavolin --lauf --adresse ADRESSE --begriff BEGRIFF"))
        << done.out.constData();
    EXPECT_TRUE(done.out.contains("  --csv "));
    EXPECT_TRUE(done.out.contains("\n  --liste DATEI       eine Begriffsliste im Format von begriffsliste.txt\n"));
    EXPECT_EQ(done.err.toStdString(), "");
    EXPECT_TRUE(server.requests().empty());
}

struct ListRun : NamedRow {
    QByteArray list;       // begriffsliste.txt, or the file of --liste
    QStringList arguments; // after --lauf; "%1" stands for the program folder
    bool googleFailsForGartenbau;
    int exitCode;
    std::string out;
    std::vector<std::string> terms; // the runs in the history, in order
};

class HeadlessList : public HeadlessRun, public ::testing::WithParamInterface<ListRun>
{};

TEST_P(HeadlessList, RunsEveryTermInTurnAndEndsWithTheWorstOfTheRuns)
{
    const ListRun &row = GetParam();
    googleFailsForGartenbau = row.googleFailsForGartenbau;
    const bool ownFile = row.arguments.contains(QStringLiteral("--liste"));
    writeFile(folder() + (ownFile ? QStringLiteral("/liste.txt") : QStringLiteral("/begriffsliste.txt")), row.list);
    QStringList arguments = QStringList{QStringLiteral("--lauf")} + row.arguments;
    arguments.replaceInStrings(QStringLiteral("%1"), folder());
    const Finished done = runProgram(arguments);
    EXPECT_EQ(done.err.toStdString(), "");
    EXPECT_EQ(done.out.toStdString(), row.out);
    EXPECT_EQ(done.exitCode, row.exitCode);
    HistoryFile file(historyPath());
    std::vector<std::string> terms;
    for (const QVariantList &run : file.rows(QStringLiteral("SELECT address, term FROM runs ORDER BY id")))
        terms.push_back(run[0].toString().toStdString() + " " + run[1].toString().toStdString());
    EXPECT_EQ(terms, row.terms);
}

const char kEightPlaces[] = "Altavista.de: Platz 2 (Seite 1)\n"
                            "Google.de: Platz 2 (Seite 1)\n"
                            "Fireball.de: Platz 2 (Seite 1)\n"
                            "Infoseek.de: Platz 2 (Seite 1)\n"
                            "Excite.de: Platz 2 (Seite 1)\n"
                            "Lycos.de: Platz 2 (Seite 1)\n"
                            "Hotbot deutsch: Platz 2 (Seite 1)\n"
                            "Abacho: nicht gefunden\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, HeadlessList,
    ::testing::Values(
        // One failed engine in one term's run is enough for 1.
        ListRun{{"TwoTermsOfAFile"},
                "Pause=10\n[Begriffe]\ngartenbau\nteichbau\n[Adressen]\nhttp://www.kunde.de/\nwww.rivale.de\n",
                {QStringLiteral("--liste"), QStringLiteral("%1/liste.txt"), QStringLiteral("--seiten"),
                 QStringLiteral("1")},
                true,
                1,
                // The competitor's places come from the same pages, in lines of its own.
                std::string("Begriff 1 von 2: gartenbau\n"
                            "http://www.kunde.de/ – Altavista.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Google.de: keine Antwort (HTTP 500 Internal Server Error)\n"
                            "http://www.kunde.de/ – Fireball.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Infoseek.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Excite.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Lycos.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Hotbot deutsch: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Abacho: nicht gefunden\n"
                            "www.rivale.de – Altavista.de: nicht gefunden\n"
                            "www.rivale.de – Google.de: keine Antwort (HTTP 500 Internal Server Error)\n"
                            "www.rivale.de – Fireball.de: nicht gefunden\n"
                            "www.rivale.de – Infoseek.de: nicht gefunden\n"
                            "www.rivale.de – Excite.de: nicht gefunden\n"
                            "www.rivale.de – Lycos.de: nicht gefunden\n"
                            "www.rivale.de – Hotbot deutsch: nicht gefunden\n"
                            "www.rivale.de – Abacho: nicht gefunden\n"
                            "Begriff 2 von 2: teichbau\n"
                            "http://www.kunde.de/ – Altavista.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Google.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Fireball.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Infoseek.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Excite.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Lycos.de: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Hotbot deutsch: Platz 2 (Seite 1)\n"
                            "http://www.kunde.de/ – Abacho: nicht gefunden\n"
                            "www.rivale.de – Altavista.de: nicht gefunden\n"
                            "www.rivale.de – Google.de: nicht gefunden\n"
                            "www.rivale.de – Fireball.de: nicht gefunden\n"
                            "www.rivale.de – Infoseek.de: nicht gefunden\n"
                            "www.rivale.de – Excite.de: nicht gefunden\n"
                            "www.rivale.de – Lycos.de: nicht gefunden\n"
                            "www.rivale.de – Hotbot deutsch: nicht gefunden\n"
                            "www.rivale.de – Abacho: nicht gefunden\n"),
                {"http://www.kunde.de/ gartenbau", "www.rivale.de gartenbau", "http://www.kunde.de/ teichbau",
                 "www.rivale.de teichbau"}},
        ListRun{{"TheStoredList"},
                "[Begriffe]\ngartenbau\n[Adressen]\nhttp://www.kunde.de/\n",
                {QStringLiteral("--seiten"), QStringLiteral("1")},
                false,
                0,
                std::string("Begriff 1 von 1: gartenbau\n") + kEightPlaces,
                {"http://www.kunde.de/ gartenbau"}}),
    RowName());

// A second run waits while the lock beside the history is held, and starts once it is free.
TEST_F(HeadlessRun, ASecondRunWaitsForTheLockOfTheFirst)
{
    const QString lockPath = historyPath() + QStringLiteral(".lock");
    QLockFile held(lockPath);
    ASSERT_TRUE(held.tryLock(0));
    QProcess program;
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(startWaitingForTheLock(program, err));
    EXPECT_EQ(err.toStdString(), "Ein anderer Lauf schreibt gerade in den Verlauf (" + lockPath.toStdString()
                                     + "); es wird gewartet ...\n");
    EXPECT_TRUE(server.requests().empty());
    held.unlock();
    const Finished done = finish(program);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.out.count('\n'), 8);
}

TEST_F(HeadlessRun, ASecondRunRefusesOnceItsWaitForTheFirstIsOver)
{
    const QString lockPath = historyPath() + QStringLiteral(".lock");
    QLockFile held(lockPath);
    ASSERT_TRUE(held.tryLock(0));
    const Finished done = runProgram(lauf({QStringLiteral("--warten"), QStringLiteral("0")}));
    EXPECT_EQ(done.exitCode, 2);
    EXPECT_EQ(done.out.toStdString(), "");
    EXPECT_EQ(done.err.toStdString(), "Ein anderer Lauf schreibt gerade in den Verlauf (" + lockPath.toStdString()
                                          + "); es wird gewartet ...\nEin anderer Lauf schreibt noch in den Verlauf ("
                                          + lockPath.toStdString() + "); nach 0 Sekunden Warten abgebrochen.\n");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFile::exists(historyPath()));
}

// The lock of a run that was killed holds no one up.
TEST_F(HeadlessRun, ARunAfterOneThatWasKilledStartsAtOnce)
{
    silent = true;
    QProcess killed;
    start(killed, lauf());
    // Asking, so it holds the lock.
    ASSERT_TRUE(pumpUntil([&] { return !server.requests().empty() || killed.state() == QProcess::NotRunning; }, 60000));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(historyPath() + QStringLiteral(".lock")));
    silent = false;
    const Finished done = runProgram(lauf({QStringLiteral("--warten"), QStringLiteral("0")}));
    EXPECT_EQ(done.err.toStdString(), "");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.out.count('\n'), 8);
}

// A signal during the run ends it as Stop does: the sockets close, the cut-short run is kept as
// stopped in a whole history file, the lock goes, and the exit status names the signal.
TEST_F(HeadlessRun, AStopSignalKeepsTheCutShortRunAsStopped)
{
    struct Row {
        int signal;
        int exitCode;
        const char *err;
    };
    const Row rows[] = {
        {SIGTERM, 143,
         "Der Lauf wurde durch SIGTERM beendet; was bis dahin ankam, ist als angehaltener Lauf im Verlauf "
         "gespeichert.\n"},
        {SIGINT, 130,
         "Der Lauf wurde durch SIGINT beendet; was bis dahin ankam, ist als angehaltener Lauf im Verlauf "
         "gespeichert.\n"},
        {SIGHUP, 129,
         "Der Lauf wurde durch SIGHUP beendet; was bis dahin ankam, ist als angehaltener Lauf im Verlauf "
         "gespeichert.\n"},
    };
    holding = true;
    int runs = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.signal);
        const size_t asked = server.requests().size();
        QProcess program;
        start(program, lauf());
        // Under way once the server holds a request of it.
        ASSERT_TRUE(pumpUntil(
            [&] { return server.requests().size() > asked || program.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(::kill(pid_t(program.processId()), row.signal), 0);
        const Finished done = finish(program);
        ++runs;
        EXPECT_EQ(done.exitCode, row.exitCode);
        EXPECT_EQ(done.err.toStdString(), row.err);
        EXPECT_EQ(
            done.out.toStdString(),
            "Altavista.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Google.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Fireball.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Infoseek.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Excite.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Lycos.de: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Hotbot deutsch: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n"
            "Abacho: Platz noch nicht bekannt; Seite 1: keine Antwort (nicht beendet (Abfrage angehalten))\n");
        EXPECT_FALSE(QFile::exists(historyPath() + QStringLiteral(".lock")));
        EXPECT_FALSE(QFile::exists(historyPath() + QStringLiteral("-wal")));
        HistoryFile file(historyPath());
        EXPECT_EQ(file.rows(QStringLiteral("PRAGMA integrity_check")),
                  std::vector<QVariantList>{{QStringLiteral("ok")}});
        const QList<RunRecord> kept = HistoryQueries::history(file.db, kAddress, QStringLiteral("gartenbau"));
        ASSERT_EQ(kept.size(), runs);
        EXPECT_EQ(kept.last().ending, RunEnding::Stopped);
    }
}

// A signal in the pause between two terms ends the list there: the term asked is kept, the next
// one is never asked. The lines of the first term come once its run is kept, so the signal always
// lands in the pause, however long the run took.
TEST_F(HeadlessRun, AStopSignalInTheListsPauseEndsTheList)
{
    writeFile(folder() + QStringLiteral("/liste.txt"),
              "Pause=3600\n[Begriffe]\ngartenbau\nteichbau\n[Adressen]\nhttp://www.kunde.de/\n");
    QProcess program;
    start(program, {QStringLiteral("--lauf"), QStringLiteral("--liste"), folder() + QStringLiteral("/liste.txt"),
                    QStringLiteral("--seiten"), QStringLiteral("1")});
    QByteArray out;
    ASSERT_TRUE(pumpUntil(
        [&] {
            out += program.readAllStandardOutput();
            return out.contains("Abacho: ") || program.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    const Finished done = finish(program);
    EXPECT_EQ(done.exitCode, 143);
    EXPECT_EQ(done.err.toStdString(),
              "Die Begriffsliste wurde durch SIGTERM in der Pause vor dem nächsten Begriff beendet.\n");
    EXPECT_EQ((out + done.out).toStdString(), std::string("Begriff 1 von 2: gartenbau\n") + kEightPlaces);
    EXPECT_EQ(server.requests().size(), 8u);
    HistoryFile file(historyPath());
    EXPECT_EQ(file.rows(QStringLiteral("SELECT term, ending FROM runs")),
              (std::vector<QVariantList>{{QStringLiteral("gartenbau"), 1}}));
    EXPECT_FALSE(QFile::exists(historyPath() + QStringLiteral(".lock")));
}

// Two runs started at once: the second waits for the first's lock; a SIGTERM ends the first,
// and the second runs once its lock is free.
TEST_F(HeadlessRun, TwoRunsAtOnceWaitForEachOther)
{
    heldTerm = "haltebau";
    holding = true;
    QProcess first;
    start(first, {QStringLiteral("--lauf"), QStringLiteral("--adresse"), kAddress, QStringLiteral("--begriff"),
                  QStringLiteral("haltebau"), QStringLiteral("--seiten"), QStringLiteral("1")});
    ASSERT_TRUE(pumpUntil([&] { return !server.requests().empty() || first.state() == QProcess::NotRunning; }, 60000));
    QProcess second;
    start(second, lauf());
    QByteArray err;
    ASSERT_TRUE(pumpUntil(
        [&] {
            err += second.readAllStandardError();
            return err.contains('\n') || second.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(err.toStdString(), "Ein anderer Lauf schreibt gerade in den Verlauf (" + historyPath().toStdString()
                                     + ".lock); es wird gewartet ...\n");
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    EXPECT_EQ(finish(first).exitCode, 143);
    const Finished done = finish(second);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.out.count('\n'), 8);
    HistoryFile file(historyPath());
    EXPECT_EQ(file.rows(QStringLiteral("SELECT term, ending FROM runs ORDER BY id")),
              (std::vector<QVariantList>{{QStringLiteral("haltebau"), 2}, {QStringLiteral("gartenbau"), 1}}));
}

// A session bus of the test's own: a dbus-daemon with nothing to start, and a stand-in for the
// desktop's notification service that keeps what Notify brings.
class TestSessionBus
{
public:
    explicit TestSessionBus(const QString &folder)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:dir="
                              + folder.toUtf8().toPercentEncoding("/.")
                              + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n");
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000)) {
            ADD_FAILURE() << "dbus-daemon did not start";
            return;
        }
        QByteArray said;
        pumpUntil(
            [&] {
                said += daemon.readAllStandardOutput();
                return said.contains('\n') || daemon.state() == QProcess::NotRunning;
            },
            30000);
        address = QString::fromUtf8(said.trimmed());
        EXPECT_FALSE(address.isEmpty()) << daemon.readAllStandardError().constData();
    }
    ~TestSessionBus()
    {
        if (registered) {
            QDBusConnection bus(kName);
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
        QDBusConnection::disconnectFromBus(kName);
        daemon.terminate();
        if (!daemon.waitForFinished(10000))
            daemon.kill();
        daemon.waitForFinished(5000);
    }
    TestSessionBus(const TestSessionBus &) = delete;
    TestSessionBus &operator=(const TestSessionBus &) = delete;

    // Takes the notification service's name on the bus.
    bool offerService()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, kName);
        registered = bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service);
        return registered && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    class Service : public QDBusVirtualObject
    {
    public:
        QString introspect(const QString &) const override { return {}; }
        bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
        {
            if (message.member() != QLatin1String("Notify"))
                return false;
            QStringList seen{message.signature()};
            for (const QVariant &argument : message.arguments()) {
                if (argument.metaType() == QMetaType::fromType<QDBusArgument>())
                    seen << QStringLiteral("…"); // the hints, which no notice sets
                else if (argument.metaType() == QMetaType::fromType<QStringList>())
                    seen << argument.toStringList().join(QLatin1Char(','));
                else
                    seen << argument.toString();
            }
            calls << seen.join(QLatin1Char('|'));
            connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
            return true;
        }
        // "signature|app|replaces|icon|summary|body|actions|hints|timeout", one a call.
        QStringList calls;
    };

    QString address;
    Service service;

private:
    static inline const QString kName = QStringLiteral("zlv-test-session");
    QProcess daemon;
    bool registered = false;
};

// A run with --melden tells the desktop of a place that moved by at least three and of a lost
// one, not of a move by two; without the service each notice is a line on standard error.
TEST_F(HeadlessRun, NoticesOfMovedAndLostPlacesReachTheDesktop)
{
    QTemporaryDir busFolder;
    ASSERT_TRUE(busFolder.isValid());
    TestSessionBus bus(busFolder.path());
    ASSERT_FALSE(bus.address.isEmpty());
    const QStringList melden = lauf({QStringLiteral("--melden")});
    const auto runOnBus = [&](const QStringList &arguments) {
        QProcess program;
        start(program, arguments, bus.address);
        // The stand-in answers on this thread's events.
        EXPECT_TRUE(pumpUntil([&] { return program.state() == QProcess::NotRunning; }, 120000));
        return finish(program);
    };

    altavistaPlace = 12;
    fireballPlace = 4;
    ASSERT_TRUE(bus.offerService());
    // The first run of the pair has nothing to compare with.
    const Finished first = runOnBus(melden);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.err.toStdString(), "");
    EXPECT_EQ(bus.service.calls, QStringList());

    altavistaPlace = 2;
    googlePlace = 0;
    fireballPlace = 2;
    const Finished second = runOnBus(melden);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err.toStdString(), "");
    EXPECT_EQ(
        bus.service.calls,
        (QStringList{QStringLiteral("susssasa{sv}i|Zelvano Tavolin|0|zelvano-tavolin|gartenbau: Altavista.de von "
                                    "Platz 12 auf 2|http://www.kunde.de/||…|-1"),
                     QStringLiteral("susssasa{sv}i|Zelvano Tavolin|0|zelvano-tavolin|gartenbau: Google.de Platz 2 "
                                    "verloren|http://www.kunde.de/||…|-1")}));

    // Without --melden, nothing.
    altavistaPlace = 12;
    const Finished quiet = runOnBus(lauf());
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(bus.service.calls.size(), 2);
}

// Without a notification service on the bus, or without a bus, each notice is a line on standard
// error; the exit status is the run's.
TEST_F(HeadlessRun, WithoutANotificationServiceTheNoticeGoesToStandardError)
{
    QTemporaryDir busFolder;
    ASSERT_TRUE(busFolder.isValid());
    TestSessionBus bus(busFolder.path());
    ASSERT_FALSE(bus.address.isEmpty());
    struct Row {
        QString sessionBus;
        int altavistaPlace;
        const char *err;
    };
    const Row rows[] = {
        {bus.address, 1,
         "Keine Desktop-Benachrichtigung (kein Benachrichtigungsdienst auf dem Sitzungsbus): gartenbau: Altavista.de "
         "von Platz 9 auf 1\n"},
        {QStringLiteral("unix:path=") + busFolder.filePath(QStringLiteral("kein-bus")), 9,
         "Keine Desktop-Benachrichtigung (kein Sitzungsbus): gartenbau: Altavista.de von Platz 1 auf 9\n"},
    };
    altavistaPlace = 9;
    ASSERT_EQ(runProgram(lauf()).exitCode, 0);
    googleFails = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.err);
        altavistaPlace = row.altavistaPlace;
        QProcess program;
        start(program, lauf({QStringLiteral("--melden"), QStringLiteral("--schwelle"), QStringLiteral("8")}),
              row.sessionBus);
        const Finished done = finish(program);
        EXPECT_EQ(done.err.toStdString(), row.err);
        // Google's failure says 1, as without --melden.
        EXPECT_EQ(done.exitCode, 1);
    }
}

// A signal while the run waits for another's lock ends the wait; nothing is fetched or kept.
TEST_F(HeadlessRun, AStopSignalEndsTheWaitForTheLock)
{
    const QString lockPath = historyPath() + QStringLiteral(".lock");
    QLockFile lockOfAnother(lockPath);
    ASSERT_TRUE(lockOfAnother.tryLock(0));
    QProcess program;
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(startWaitingForTheLock(program, err));
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    const Finished done = finish(program);
    EXPECT_EQ(done.exitCode, 143);
    EXPECT_EQ((err + done.err).toStdString(), "Ein anderer Lauf schreibt gerade in den Verlauf ("
                                                  + lockPath.toStdString()
                                                  + "); es wird gewartet ...\nDurch SIGTERM beendet, bevor der Lauf "
                                                    "begann.\n");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(QFile::exists(historyPath()));
}

struct CannotStart : NamedRow {
    QStringList arguments;
    // Puts what stops the run into the program folder.
    std::function<void(const QString &folder)> prepare;
    // What standard error says, "%1" standing for the program folder.
    std::string err;
};

class HeadlessCannotStart : public HeadlessRun, public ::testing::WithParamInterface<CannotStart>
{};

TEST_P(HeadlessCannotStart, EndsWithTwoAndSaysWhy)
{
    const CannotStart &row = GetParam();
    if (row.prepare)
        row.prepare(folder());
    QStringList arguments = row.arguments;
    arguments.replaceInStrings(QStringLiteral("%1"), folder());
    const Finished done = runProgram(arguments);
    EXPECT_EQ(done.exitCode, 2);
    EXPECT_EQ(done.out.toStdString(), "");
    EXPECT_EQ(done.err.toStdString(),
              QString::fromStdString(row.err).replace(QStringLiteral("%1"), folder()).toStdString());
    EXPECT_TRUE(server.requests().empty());
}

const QStringList kRun = {QStringLiteral("--lauf"),    QStringLiteral("--adresse"), kAddress,
                          QStringLiteral("--begriff"), QStringLiteral("gartenbau"), QStringLiteral("--seiten"),
                          QStringLiteral("1")};

INSTANTIATE_TEST_SUITE_P(
    Rows, HeadlessCannotStart,
    ::testing::Values(
        CannotStart{{"NoAddress"},
                    {QStringLiteral("--lauf"), QStringLiteral("--begriff"), QStringLiteral("gartenbau")},
                    {},
                    "Es fehlt die Adresse (--adresse ADRESSE).\nMehr dazu: zelvano-tavolin --help\n"},
        CannotStart{{"NoTerm"},
                    {QStringLiteral("--lauf"), QStringLiteral("--adresse"), kAddress},
                    {},
                    "Es fehlt der Suchbegriff (--begriff BEGRIFF).\nMehr dazu: zelvano-tavolin --help\n"},
        CannotStart{{"SixPages"},
                    kRun + QStringList{QStringLiteral("--seiten"), QStringLiteral("6")},
                    {},
                    "--seiten nimmt eine Zahl von 1 bis 5.\nMehr dazu: zelvano-tavolin --help\n"},
        CannotStart{{"ThresholdZero"},
                    kRun + QStringList{QStringLiteral("--melden"), QStringLiteral("--schwelle"), QStringLiteral("0")},
                    {},
                    "--schwelle nimmt eine Zahl von Plätzen von 1 bis 1000.\nMehr dazu: zelvano-tavolin --help\n"},
        CannotStart{{"UnknownOption"},
                    kRun + QStringList{QStringLiteral("--fenster")},
                    {},
                    "Unbekannte Angabe: --fenster\nMehr dazu: zelvano-tavolin --help\n"},
        CannotStart{{"TermTooShort"},
                    {QStringLiteral("--lauf"), QStringLiteral("--adresse"), kAddress, QStringLiteral("--begriff"),
                     QStringLiteral("g")},
                    {},
                    "Bitte geben Sie einen Suchbegriff (mindestens 2 Zeichen) in das Feld \"Suchbegriff\" ein.\n"},
        CannotStart{
            {"DamagedEnginesFile"},
            kRun,
            [](const QString &folder) {
                writeFile(folder + QStringLiteral("/suchmaschinen.ini"), "[Suchmaschine 1]\nName=\n");
            },
            "Die Datei %1/suchmaschinen.ini ist fehlerhaft, Zeile 2: der Name darf nicht leer sein. Wo sie nicht gelesen "
            "werden konnte, gelten die eingebauten Suchmaschinen; die Datei bleibt unverändert, bis Sie "
            "im Dialog „Suchmaschinen“ OK drücken.\n"},
        CannotStart{{"OptionsFileAFolder"},
                    kRun,
                    [](const QString &folder) {
                        QFile::remove(folder + QStringLiteral("/optionen.ini"));
                        QDir(folder).mkdir(QStringLiteral("optionen.ini"));
                    },
                    "Konnte Optionen nicht laden. Es werden die Standardwerte verwendet.\n"},
        CannotStart{
            {"HistoryALink"},
            kRun,
            [](const QString &folder) {
                writeFile(folder + QStringLiteral("/fremd.sqlite"), "");
                QFile::link(folder + QStringLiteral("/fremd.sqlite"), folder + QStringLiteral("/verlauf.sqlite"));
            },
            "Verlauf kann nicht gespeichert werden: %1/verlauf.sqlite ist keine gewöhnliche Datei, sondern eine "
            "Verknüpfung, ein Ordner oder etwas anderes; es bleibt, wie es ist.\n"},
        CannotStart{{"DamagedList"},
                    {QStringLiteral("--lauf"), QStringLiteral("--liste"), QStringLiteral("%1/liste.txt")},
                    [](const QString &folder) {
                        writeFile(folder + QStringLiteral("/liste.txt"), "[Begriffe]\ngartenbau\nx\n");
                    },
                    "Die Begriffsliste %1/liste.txt ist fehlerhaft, Zeile 3: der Suchbegriff muss mindestens 2 "
                    "Zeichen haben.\n"},
        CannotStart{{"NoStoredList"},
                    {QStringLiteral("--lauf")},
                    {},
                    "Die Begriffsliste %1/begriffsliste.txt gibt es nicht.\n"},
        CannotStart{{"StoredListALink"},
                    {QStringLiteral("--lauf"), QStringLiteral("--seiten"), QStringLiteral("1")},
                    [](const QString &folder) {
                        writeFile(folder + QStringLiteral("/fremd.txt"), "[Begriffe]\ngartenbau\n");
                        QFile::link(folder + QStringLiteral("/fremd.txt"),
                                    folder + QStringLiteral("/begriffsliste.txt"));
                    },
                    "Die Begriffsliste %1/begriffsliste.txt kann nicht gelesen werden: sie ist eine Verknüpfung.\n"},
        CannotStart{{"ListWithATerm"},
                    {QStringLiteral("--lauf"), QStringLiteral("--liste"), QStringLiteral("%1/liste.txt"),
                     QStringLiteral("--begriff"), QStringLiteral("gartenbau")},
                    {},
                    "--liste nimmt weder --adresse noch --begriff: Adressen und Begriffe stehen in der Liste.\n"
                    "Mehr dazu: zelvano-tavolin --help\n"},
        CannotStart{
            {"HistoryOfANewerVersion"},
            kRun,
            [](const QString &folder) {
                createHistoryFile(folder + QStringLiteral("/verlauf.sqlite"));
                HistoryFile file(folder + QStringLiteral("/verlauf.sqlite"), false);
                file.exec(QStringLiteral("PRAGMA user_version = 9"));
            },
            "Verlauf kann nicht gespeichert werden: %1/verlauf.sqlite stammt von einer neueren Programmversion.\n"}),
    RowName());

} // namespace
