#include "history/HistoryStore.h"
#include "HistoryRows.h"
#include "shell/frmZLVTesting.h"
#include "support/HistoryFile.h"
#include "support/ModesHoldForRoot.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/SeamGuards.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace {

const char *const kFinished = "Abfrage beendet.";

QString historyPath(const RunRig &rig)
{
    return rig.seams.folder() + QStringLiteral("/verlauf.sqlite");
}

// Ten results with their title links; the customer's page is the fourth on Google's page 2.
QByteArray resultPage(int page, qsizetype padding)
{
    // This link leads to the settings and not to a result, and the expected link count of 10
    // leaves it out.
    QByteArray body = "<html><body><a href=\"/preferences?hl=de\">Einstellungen</a>\n";
    for (int n = 1; n <= 10; ++n) {
        // Fourth on page 2, after ten results on page 1, makes the overall place 14.
        const QByteArray address = page == 2 && n == 4 ? QByteArray("http://www.kunde.de/angebote/")
                                                       : "http://www.ergebnis-" + QByteArray::number(page) + "-"
                                                             + QByteArray::number(n) + ".de/";
        body += "<div class=g><h3><a href=\"" + address + "\">Treffer</a></h3></div>\n";
    }
    // Snippets enough that the page's links are read on the reading thread.
    const QByteArray snippet = "<p>Gartenbau und Landschaftspflege aus einer Hand</p>\n";
    // The loop goes past the padding by less than one snippet, so this room is enough and the
    // large body is not copied again and again as it grows. With no padding the loop adds nothing.
    body.reserve(body.size() + padding + snippet.size());
    while (body.size() < padding)
        body += snippet;
    return HttpTestServer::okResponse(body + "</body></html>");
}

const qsizetype kLargePage = 1024 * 1024;

// Fireball answers with a page that names the address as text but has no link, for both of its
// pages. For the other engine, "start=10" in the request marks page 2, which alone is made large.
HttpTestServer::Reply engineReply(const QByteArray &request)
{
    if (request.contains("\r\nHost: www.fireball.de\r\n"))
        return {HttpTestServer::okResponse("<html><form>Bevor Sie fortfahren: www.kunde.de?</form></html>")};
    const bool second = request.contains("start=10");
    return {resultPage(second ? 2 : 1, second ? kLargePage : 0)};
}

TEST(HistoryRun, ARunThatEndsIsInTheFileWithThePlaceOfItsLargeAnswer)
{
    // The large page's links are read only once the run's end has been told, so the record
    // must wait for them whichever thread is faster. Both outlive the window and its thread.
    Gate runEnded;
    bool heldUntilTheEnd = false;
    const LinksReadingHold hold([&](int) { heldUntilTheEnd = runEnded.wait(); });
    RunRig rig(engineReply);
    rig.seams.whenShown = [&](const MsgBox::Request &message) {
        if (message.text == QString::fromUtf8(kFinished))
            runEnded.open();
    };
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 2, {2, 3});
    const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    rig.clickStart();
    const QString after = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    EXPECT_TRUE(heldUntilTheEnd) << "the run's end was never told while its links were held";

    HistoryFile file(historyPath(rig));
    const std::vector<QVariantList> runs = file.rows(
        QStringLiteral("SELECT id, start_utc, address, term, pages, ending FROM runs"));
    ASSERT_EQ(runs.size(), 1u);
    const QString start = runs[0][1].toString();
    EXPECT_TRUE(start.endsWith(QLatin1Char('Z'))) << start.toStdString();
    EXPECT_LE(before, start);
    EXPECT_GE(after, start);
    EXPECT_EQ(runs[0][2].toString(), QStringLiteral("www.kunde.de"));
    EXPECT_EQ(runs[0][3].toString(), QStringLiteral("Gartenbau"));
    EXPECT_EQ(runs[0][4].toInt(), 2);
    EXPECT_EQ(runs[0][5].toInt(), 1) << "done";

    EXPECT_EQ(
        rowTexts(file,
                 QStringLiteral("SELECT engine, name, address, best, best_page FROM run_engines ORDER BY engine")),
        (std::vector<std::string>{
            "2|Google.de|http://www.google.de/search?q=##query##&hl=de&csr=|14|2",
            "3|Fireball.de|http://www.fireball.de/fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=##query##&submit2=suchen&what=german_web|NULL|1"}));
    const qint64 largeSize = resultPage(2, kLargePage).size();
    const qint64 smallSize = resultPage(1, 0).size();
    const qint64 consentSize =
        HttpTestServer::okResponse("<html><form>Bevor Sie fortfahren: www.kunde.de?</form></html>").size();
    EXPECT_EQ(
        rowTexts(file, QStringLiteral("SELECT engine, page, outcome, reason, http_status, position, overall, link,"
                                      " link_count, answer_size FROM jobs ORDER BY engine, page")),
        (std::vector<std::string>{
            "2|1|2||200|0|0||10|" + std::to_string(smallSize),
            "2|2|1||200|4|14|http://www.kunde.de/angebote/|10|" + std::to_string(largeSize),
            "3|1|1|Adresse gefunden, aber in keinem Ergebnislink|200|0|0||0|" + std::to_string(consentSize),
            "3|2|1|Adresse gefunden, aber in keinem Ergebnislink|200|0|0||0|" + std::to_string(consentSize)}));
}

TEST(HistoryRun, AStoppedRunIsKeptAsStoppedWithItsJobsUnfinished)
{
    RunRig rig([](const QByteArray &) {
        return HttpTestServer::Reply{QByteArray(), HttpTestServer::Fault::NeverAnswer};
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 2, {1, 2});
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&rig] {
        // Stopping waits until three slots have a job, so that requests are really under way. The
        // run has four jobs, two engines with two pages each, and all four have to be in the file
        // as unfinished.
        if (rig.state.Slot[1].Job != 0 && rig.state.Slot[2].Job != 0 && rig.state.Slot[3].Job != 0)
            rig.clickStop();
    });
    // The timer starts before the click because clickStart() returns after the run; it fires while
    // the run handles events.
    stopper.start(20);
    rig.clickStart();
    stopper.stop();

    HistoryFile file(historyPath(rig));
    // Two pages per engine were asked for, and ending 2 is a stopped run.
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT pages, ending FROM runs")), std::vector<std::string>{"2|2"});
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT engine, page, outcome, reason, position, answer_size FROM jobs"
                                            " ORDER BY engine, page")),
              (std::vector<std::string>{
                  "1|1|4|nicht beendet (Abfrage angehalten)|0|0", "1|2|4|nicht beendet (Abfrage angehalten)|0|0",
                  "2|1|4|nicht beendet (Abfrage angehalten)|0|0", "2|2|4|nicht beendet (Abfrage angehalten)|0|0"}));
}

TEST(HistoryRun, ARunCutShortByClosingTheWindowIsKeptWithWhatItHad)
{
    // Google's first page comes at once and holds the address; everything else never answers.
    RunRig rig([](const QByteArray &request) {
        // The space after "csr=" ends the address in the request line, so a request with anything
        // appended, such as that for a later page, does not match.
        if (request.contains("&hl=de&csr= "))
            return HttpTestServer::Reply{resultPage(2, 0)};
        return HttpTestServer::Reply{QByteArray(), HttpTestServer::Fault::NeverAnswer};
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 3, {2});
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&rig] {
        // The first answer has to be in and the two other jobs waiting before the window closes;
        // otherwise the rows expected below would depend on timing.
        if (rig.state.JobResult(1).size() > 100 && rig.state.Slot[2].Job != 0 && rig.state.Slot[3].Job != 0)
            rig.window.close();
    });
    closer.start(20);
    rig.clickStart();
    closer.stop();
    ASSERT_TRUE(rig.window.windowClosed());

    HistoryFile file(historyPath(rig));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT term, pages, ending FROM runs")),
              std::vector<std::string>{"Gartenbau|3|3"});
    // The body made for page 2 was sent for page 1, so the fourth link counts as position 4 on
    // page 1. The pages without an answer are kept as outcome 4, with no position or link.
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT engine, page, outcome, position, link FROM jobs ORDER BY page")),
              (std::vector<std::string>{"2|1|1|4|http://www.kunde.de/angebote/", "2|2|4|0|", "2|3|4|0|"}));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT best, best_page FROM run_engines")),
              std::vector<std::string>{"4|1"});
}

// The next address and term typed while a run goes are the next run's: the run is kept, and
// its pages judged, by what it started with.
TEST(HistoryRun, ARunIsKeptWithTheAddressAndTermItStartedWith)
{
    // Page 2 holds the address; every page holds "http://www." in its links.
    RunRig rig([](const QByteArray &request) {
        return HttpTestServer::Reply{resultPage(request.contains("start=10") ? 2 : 1, 0)};
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de/angebote"), 2, {2});
    const DispatchWatch watch([&rig](int job, int, int) {
        if (job == 2) {
            rig.setAddress(QStringLiteral("http://www."));
            rig.setQuery(QStringLiteral("schuhe"));
        }
    });
    rig.clickStart();

    HistoryFile file(historyPath(rig));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT address, term FROM runs")),
              std::vector<std::string>{"www.kunde.de/angebote|Gartenbau"});
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT page, outcome, position FROM jobs ORDER BY page")),
              (std::vector<std::string>{"1|2|0", "2|1|4"}));
}

// The term is a single letter, which the checks turn down with one message. No run begins, so no
// file is made.
TEST(HistoryRun, AStartTheChecksRefuseKeepsNothing)
{
    RunRig rig;
    rig.prepare(QStringLiteral("a"), QStringLiteral("www.kunde.de"), 1, {2});
    rig.clickStart();
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(describe(historyPath(rig)), "nothing");
}

// A file the history cannot take, made before the window starts; mend, where it can be
// mended, lets the next run in.
struct FileFault;
// A row of the fault table. make and mend get the fixture because a fault may need something that
// lasts through the test, such as a lock or a folder outside. An empty mend means that the case
// ends with the fault still there.
struct FaultCase : NamedRow {
    std::function<void(FileFault &, const QString &file)> make;
    const char *says; // after "Verlauf kann nicht gespeichert werden: <file>"
    bool wholeFolder; // the whole folder stays as it was, not just the file
    std::function<void(FileFault &, const QString &file)> mend;
};

struct FileFault : ::testing::TestWithParam<FaultCase> {
    ModesHoldForRoot modes; // before the rig, whose threads start without the override
    // Holds the target of the link case, away from the folder whose contents are compared.
    QTemporaryDir outside;
    // A second connection that keeps the file locked for as long as it is open with its
    // transaction.
    std::optional<HistoryFile> holder;
};

// Makes a sound history with one run through the store itself. The store is closed on return, so a
// later fault comes from what the case does next, not from this connection.
void historyWithARun(const QString &file)
{
    HistoryStore store(file, QStringLiteral("fault-maker"));
    ASSERT_TRUE(store.isOpen()) << store.faultText().toStdString();
    ASSERT_GT(store.save(sampleRun(1)), 0);
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The part before the last '/': "/tmp/x/verlauf.sqlite" gives "/tmp/x".
QString folderOf(const QString &file)
{
    return file.left(file.lastIndexOf(QLatin1Char('/')));
}

TEST_P(FileFault, SaysWhatIsWrongOnceAndLeavesTheFileAsItWas)
{
    const FaultCase &c = GetParam();
    QString made;
    RunRig rig({}, [&](const QString &folder) {
        made = folder + QStringLiteral("/verlauf.sqlite");
        c.make(*this, made);
    });
    // A fatal assertion inside make leaves make alone and not this test, so it is asked for here;
    // without the fault the rest would prove nothing.
    ASSERT_FALSE(HasFatalFailure());
    const QString file = historyPath(rig);
    // Taken after the window has started and before the first run, so a difference later comes
    // from the runs.
    const QByteArray bytes = readFile(file);
    const auto before = snapshot(rig.seams.folder());
    // Messages from the start are dropped, so the counts below belong to the runs.
    rig.seams.messages.clear();
    const QString expected = QStringLiteral("Verlauf kann nicht gespeichert werden: ") + file
                             + QString::fromUtf8(c.says);

    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {2});
    rig.clickStart();
    // The fault reaches the window after the run's own closing message, and a locked file takes a
    // while to give up on, hence the long wait.
    EXPECT_TRUE(pumpUntil([&] { return rig.messageCount(expected) == 1; }, 20000));
    // The second run meets the same fault, which must not be told again.
    rig.clickStart();
    QCoreApplication::processEvents();

    EXPECT_EQ(rig.messageCount(expected), 1) << "once per program run";
    EXPECT_EQ(rig.messageCount(QString::fromUtf8(kFinished)), 2) << "both runs went on as before";
    // Two closing messages and one fault.
    EXPECT_EQ(rig.seams.messages.size(), 3u);
    for (const MsgBox::Request &message : rig.seams.messages)
        EXPECT_TRUE(message.text == expected || message.text == QString::fromUtf8(kFinished))
            << message.text.toStdString();
    if (c.wholeFolder)
        EXPECT_EQ(snapshot(rig.seams.folder()), before);
    else
        EXPECT_EQ(readFile(file), bytes);

    if (c.mend) {
        c.mend(*this, file);
        // The third run is saved once the fault is gone. The two before it are not made up for, so
        // one row has this term; the run that make may have saved is not counted by it.
        rig.clickStart();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.messageCount(expected), 1);
        HistoryFile written(file);
        EXPECT_EQ(written.number("SELECT count(*) FROM runs WHERE term = 'Gartenbau'"), 1);
    }
    // The temporary folder goes whole.
    holder.reset();
    // In a folder left at mode 0500 nothing can be removed, so the temporary folder could not be
    // cleared away.
    setMode(rig.seams.folder(), 0700);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFault,
    ::testing::Values(
        FaultCase{"LockedByAnotherProgram",
                  [](FileFault &f, const QString &file) {
                      historyWithARun(file);
                      f.holder.emplace(file, false);
                      // BEGIN IMMEDIATE takes the write lock at once without changing a row, so
                      // the program's save is shut out while the file's bytes stay the same.
                      f.holder->exec(QStringLiteral("BEGIN IMMEDIATE"));
                  },
                  " ist von einem anderen Programm gesperrt.", false,
                  [](FileFault &f, const QString &) {
                      f.holder->exec(QStringLiteral("ROLLBACK"));
                      f.holder.reset();
                  }},
        FaultCase{"ReadOnly",
                  [](FileFault &, const QString &file) {
                      historyWithARun(file);
                      setMode(file, 0400);
                      // Root may open a file whatever its mode says. This tries it directly, so
                      // that a mode without effect is reported as such and not as a wrong message.
                      const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
                      ASSERT_LT(fd, 0) << "the mode does not hold for this test";
                  },
                  " ist schreibgeschützt.", true, [](FileFault &, const QString &file) { setMode(file, 0600); }},
        FaultCase{"RandomBytes",
                  [](FileFault &, const QString &file) {
                      // The fixed seed gives the same bytes in every test run, so a failure can be
                      // repeated.
                      std::mt19937 random(26);
                      QByteArray bytes(8192, '\0');
                      for (char &byte : bytes)
                          byte = char(random() & 0xff);
                      writeFile(file, bytes);
                  },
                  " ist beschädigt oder keine Verlaufsdatenbank.",
                  true,
                  {}},
        FaultCase{"NewerVersion",
                  [](FileFault &, const QString &file) {
                      HistoryFile newer(file, false);
                      newer.exec(QStringLiteral("CREATE TABLE runs (id INTEGER PRIMARY KEY, wann TEXT)"));
                      // The table has a different shape as well, but the message expected is the
                      // one about the version, so the version has to be looked at before the
                      // columns.
                      newer.exec(QStringLiteral("PRAGMA user_version = 99"));
                  },
                  " stammt von einer neueren Programmversion.",
                  true,
                  {}},
        FaultCase{"AnotherProgramsDatabase",
                  [](FileFault &, const QString &file) {
                      HistoryFile other(file, false);
                      // A sound SQLite file whose version was never set, with a table of its own:
                      // it must not be taken for an empty file and filled with history tables.
                      other.exec(QStringLiteral("CREATE TABLE kunden (name TEXT)"));
                  },
                  " ist beschädigt oder keine Verlaufsdatenbank.",
                  true,
                  {}},
        FaultCase{"LinkToAnotherHistory",
                  [](FileFault &f, const QString &file) {
                      const QString target = f.outside.filePath(QStringLiteral("verlauf.sqlite"));
                      // The target is a good history that would open without trouble, so the
                      // refusal is due to the link. Mending removes the link and not its target.
                      historyWithARun(target);
                      ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()),
                                0);
                  },
                  " ist keine gewöhnliche Datei, sondern eine Verknüpfung, ein Ordner oder etwas anderes; es bleibt, "
                  "wie es ist.",
                  true, [](FileFault &, const QString &file) { ASSERT_TRUE(QFile::remove(file)); }},
        FaultCase{"InAFolderThatTakesNoFile",
                  [](FileFault &, const QString &file) {
                      historyWithARun(file);
                      // The file itself stays writable, but SQLite needs to make a journal next to
                      // it, which this folder no longer allows. The run is saved first, as that
                      // needs the folder too.
                      setMode(folderOf(file), 0500);
                  },
                  " ist schreibgeschützt.", true,
                  [](FileFault &, const QString &file) { setMode(folderOf(file), 0700); }},
        FaultCase{"FolderTakesNoFile", [](FileFault &, const QString &file) { setMode(folderOf(file), 0500); },
                  " kann nicht angelegt werden.", true,
                  [](FileFault &, const QString &file) { setMode(folderOf(file), 0700); }}),
    RowName());

// A box during a run would hold its passes until answered: the fault of the first run's save
// comes back while the second runs, and is shown once that one has ended.
TEST(HistoryRun, AFaultThatComesBackDuringARunIsShownWhenTheRunHasEnded)
{
    // Declared before the rig, so the lock is still held while the rig and its threads shut down.
    std::optional<HistoryFile> holder;
    RunRig rig({}, [&holder](const QString &folder) {
        const QString file = folder + QStringLiteral("/verlauf.sqlite");
        historyWithARun(file);
        holder.emplace(file, false);
        holder->exec(QStringLiteral("BEGIN IMMEDIATE"));
    });
    rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {2});
    // Returns once the save has given up; its fault is still on its way to the window.
    rig.clickStart();
    rig.clickStart();
    // Three messages are due: the ends of the two runs and one fault. Waiting for the number and
    // then comparing the whole list checks their order as well.
    ASSERT_TRUE(pumpUntil([&rig] { return rig.seams.messages.size() >= 3; }, 20000));

    QStringList texts;
    for (const MsgBox::Request &message : rig.seams.messages)
        texts << message.text;
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8(kFinished), QString::fromUtf8(kFinished),
                                  QStringLiteral("Verlauf kann nicht gespeichert werden: ") + historyPath(rig)
                                      + QStringLiteral(" ist von einem anderen Programm gesperrt.")}));
    holder->exec(QStringLiteral("ROLLBACK"));
}

} // namespace
