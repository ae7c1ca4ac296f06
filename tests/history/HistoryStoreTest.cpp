#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "HistoryRows.h"
#include "support/HistoryFile.h"
#include "support/RowName.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder goes away with the fixture, so no test sees another's file. path() only builds a
// name: nothing exists there until the test or the store makes it.
struct StoreFolder : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("verlauf.sqlite")); }
};

// fromUtf8 keeps the umlauts of the literals, and for "" it gives an empty string that is not
// null, so a job without reason or link still carries a text.
JobRecord job(int engine, int page, JobOutcome outcome, const char *reason, int status, int position, int overall,
              const char *link, int linkCount, qint64 size)
{
    JobRecord record;
    record.engine = engine;
    record.page = page;
    record.outcome = outcome;
    record.reason = QString::fromUtf8(reason);
    record.httpStatus = status;
    record.position = position;
    record.overall = overall;
    record.link = QString::fromUtf8(link);
    record.linkCount = linkCount;
    record.answerSize = size;
    return record;
}

// Two engines over three pages: Google.de finds the address outside the links on page 1 and at
// places 14 and 3 (overall) on pages 2 and 3; Fireball.de finds it nowhere.
RunRecord handMadeRun()
{
    RunRecord run;
    // 01:02:03.456 at UTC+1 is 00:02:03.456 UTC.
    run.startUtc = QDateTime(QDate(2026, 12, 19), QTime(1, 2, 3, 456), Qt::OffsetFromUTC, 3600);
    run.address = QStringLiteral("www.gärtnerei-müller.de");
    // The semicolon, the quotes and the line break must come back from the runs table exactly as
    // they went in.
    run.term = QStringLiteral("Rosen; \"Edel\"\nund mehr");
    run.pagesPerEngine = 3;
    run.ending = RunEnding::Stopped;
    run.engines = {
        EngineRecord{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/search?q=##query##")},
        EngineRecord{3, QStringLiteral("Fireball.de"), QStringLiteral("https://www.fireball.de/?q=##query##")}};
    // A link count of -1 goes with the jobs that failed or were not finished, 0 with no place.
    // Page 1 of engine 2 is Found with overall place 0, which must not count as its best place.
    run.jobs = {
        job(2, 1, JobOutcome::Found, "Adresse gefunden, aber in keinem Ergebnislink", 200, 0, 0, "", 10, 51234),
        job(2, 2, JobOutcome::Found, "", 200, 4, 14, "http://www.gärtnerei-müller.de/rosen/", 10, 48000),
        job(2, 3, JobOutcome::Found, "", 200, 3, 3, "http://www.gärtnerei-müller.de/", 10, 47000),
        job(3, 1, JobOutcome::Failed, "HTTP 502 Bad Gateway", 502, 0, 0, "", -1, 312),
        job(3, 2, JobOutcome::NotFound, "", 200, 0, 0, "", 10, 40000),
        job(3, 3, JobOutcome::Unfinished, "nicht beendet (Abfrage angehalten)", 0, 0, 0, "", -1, 0),
    };
    return run;
}

TEST_F(StoreFolder, KeepsEveryFieldOfARunInANewFileOfItsOwn)
{
    qint64 first = 0;
    qint64 second = 0;
    {
        HistoryStore store(path(), QStringLiteral("store-test"));
        ASSERT_TRUE(store.isOpen()) << store.faultText().toStdString();
        first = store.save(handMadeRun());
        second = store.save(sampleRun(1));
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "readable by the user alone";
    // Closed again: the file stands alone.
    EXPECT_EQ(describe(path() + QStringLiteral("-wal")), "nothing");
    EXPECT_EQ(describe(path() + QStringLiteral("-shm")), "nothing");

    HistoryFile file(path());
    EXPECT_EQ(file.number("PRAGMA user_version"), 3);
    EXPECT_EQ(rowTexts(file, QStringLiteral("PRAGMA journal_mode")), std::vector<std::string>{"wal"});
    EXPECT_EQ(
        rowTexts(file, QStringLiteral("SELECT id, start_utc, address, term, pages, ending FROM runs WHERE id = 1")),
        std::vector<std::string>{"1|2026-12-19T00:02:03.456Z|www.gärtnerei-müller.de|Rosen; \"Edel\"\nund mehr|3|2"});
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT engine, name, address, best, best_page FROM run_engines"
                                            " WHERE run_id = 1 ORDER BY engine")),
              (std::vector<std::string>{"2|Google.de|http://www.google.de/search?q=##query##|3|1",
                                        "3|Fireball.de|https://www.fireball.de/?q=##query##|NULL|NULL"}));
    EXPECT_EQ(
        rowTexts(file, QStringLiteral("SELECT engine, page, outcome, reason, http_status, position, overall, link,"
                                      " link_count, answer_size FROM jobs WHERE run_id = 1 ORDER BY engine, page")),
        (std::vector<std::string>{
            "2|1|1|Adresse gefunden, aber in keinem Ergebnislink|200|0|0||10|51234",
            "2|2|1||200|4|14|http://www.gärtnerei-müller.de/rosen/|10|48000",
            "2|3|1||200|3|3|http://www.gärtnerei-müller.de/|10|47000",
            "3|1|3|HTTP 502 Bad Gateway|502|0|0||-1|312",
            "3|2|2||200|0|0||10|40000",
            "3|3|4|nicht beendet (Abfrage angehalten)|0|0|0||-1|0",
        }));
    EXPECT_EQ(file.number("SELECT count(*) FROM jobs WHERE run_id = 2"), 40);
    EXPECT_EQ(file.number("SELECT count(*) FROM run_engines WHERE run_id = 2"), 8);
    // Nothing NULL where a text is expected, whatever the record held.
    EXPECT_EQ(file.number("SELECT count(*) FROM jobs WHERE reason IS NULL OR link IS NULL"), 0);
}

// Files the store takes as they are: empty, or with no tables yet.
struct EmptyCase : NamedRow {
    // Leaves a file at the given path before the store opens it, so the store meets an existing
    // file and still has to create the tables.
    std::function<void(const QString &path)> make;
};

// Takes the folder from StoreFolder and the way to make the file from the case, so one test body
// serves each kind of empty file.
struct EmptyFile : StoreFolder, ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyFile, GetsTheTablesOfTheCurrentVersion)
{
    GetParam().make(path());
    {
        HistoryStore store(path(), QStringLiteral("store-test"));
        ASSERT_TRUE(store.isOpen()) << store.faultText().toStdString();
        EXPECT_EQ(store.save(sampleRun(3)), 1);
    }
    HistoryFile file(path());
    EXPECT_EQ(file.number("PRAGMA user_version"), 3);
    EXPECT_EQ(file.number("SELECT count(*) FROM jobs"), 40);
}

// SQLite accepts a file of no bytes as an empty database. The second case has a header and a page
// but an empty schema, so a check of the file size alone would not recognise it as empty.
INSTANTIATE_TEST_SUITE_P(Files, EmptyFile,
                         ::testing::Values(EmptyCase{"NoBytes", [](const QString &path) { writeFile(path, {}); }},
                                           EmptyCase{"DatabaseWithoutTables",
                                                     [](const QString &path) {
                                                         // HistoryFile is given false wherever a test goes on
                                                         // to change the file; the tests that just query it
                                                         // leave the argument out.
                                                         HistoryFile made(path, false);
                                                         // SQLite writes its header with the first change to
                                                         // the schema, so the table has to be created before
                                                         // it is dropped; opening alone would leave no bytes.
                                                         made.exec(QStringLiteral("CREATE TABLE x (a)"));
                                                         made.exec(QStringLiteral("DROP TABLE x"));
                                                     }}),
                         RowName());

TEST_F(StoreFolder, UpgradesAFileOfTheFirstVersionKeepingItsRuns)
{
    writeFirstVersion(path());
    {
        HistoryStore store(path(), QStringLiteral("store-test"));
        ASSERT_TRUE(store.isOpen()) << store.faultText().toStdString();
        EXPECT_EQ(store.save(sampleRun(5)), 9) << "numbers go on after the old runs";
    }

    HistoryFile file(path());
    EXPECT_EQ(file.number("PRAGMA user_version"), 3);
    EXPECT_EQ(rowTexts(file, QStringLiteral("PRAGMA integrity_check")), std::vector<std::string>{"ok"});
    EXPECT_TRUE(rowTexts(file, QStringLiteral("PRAGMA foreign_key_check")).empty());
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT * FROM runs WHERE id < 9 ORDER BY id")),
              (std::vector<std::string>{"7|2026-11-30T09:15:00.000Z|www.kunde.de|gartenbau|3|1|NULL|0",
                                        "8|2026-12-01T09:15:00.000Z|www.kunde.de|gartenbau|1|2|NULL|0"}));
    // best: the smallest overall place of a found job; best_page: the first page that held it.
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT run_id, engine, name, address, best, best_page FROM run_engines"
                                            " WHERE run_id < 9 ORDER BY run_id, engine")),
              (std::vector<std::string>{"7|2|Google.de|http://www.google.de/search?q=##query##|17|1",
                                        "7|3|Fireball.de|http://www.fireball.de/?q=##query##|NULL|NULL",
                                        "8|2|Google.de|http://www.google.de/search?q=##query##|NULL|NULL"}));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT run_id, engine, page, outcome, reason, http_status, position,"
                                            " overall, link, link_count, answer_size FROM jobs WHERE run_id < 9"
                                            " ORDER BY run_id, engine, page")),
              (std::vector<std::string>{
                  "7|2|1|1|Adresse gefunden, aber in keinem Ergebnislink|200|0|0||-1|900",
                  "7|2|2|1||200|7|17|http://www.kunde.de/b/|-1|901",
                  "7|2|3|1||200|2|22|http://www.kunde.de/c/|-1|902",
                  "7|3|1|2||200|0|0||-1|903",
                  "7|3|2|3|Verbindung abgelehnt|0|0|0||-1|0",
                  "7|3|3|2||200|0|0||-1|904",
                  "8|2|1|4|nicht beendet (Abfrage angehalten)|0|0|0||-1|0",
              }));

    // The upgraded file holds exactly the tables a new file gets.
    QTemporaryDir fresh;
    const QString freshPath = fresh.filePath(QStringLiteral("verlauf.sqlite"));
    {
        HistoryStore made(freshPath, QStringLiteral("store-fresh"));
    }
    HistoryFile freshFile(freshPath);
    const QString schema = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    EXPECT_EQ(rowTexts(file, schema), rowTexts(freshFile, schema));
}

// What may stand at the file's names without being a file of ours to write.
struct NameCase : NamedRow {
    const char *suffix; // "" for the file itself, else "-wal" or "-shm"
    // Puts something at the first path. The second is a real history file outside the store's
    // folder, for the cases that link to it; the others ignore it.
    std::function<void(const QString &at, const QString &elsewhere)> put;
};

// The link's target lies in a folder of its own. The snapshot covers the store's folder, and the
// target is compared separately, byte for byte.
struct NameTaken : StoreFolder, ::testing::WithParamInterface<NameCase> {
    QTemporaryDir outside;
};

TEST_P(NameTaken, IsLeftAloneAndNamed)
{
    const QString target = outside.filePath(QStringLiteral("fremd.sqlite"));
    {
        // The target is a valid history, so a store that followed the link would open it without
        // trouble; just a check of the name itself can refuse it.
        HistoryStore made(target, QStringLiteral("store-target"));
    }
    const QByteArray targetBytes = readFile(target);
    const QString at = path() + QString::fromLatin1(GetParam().suffix);
    GetParam().put(at, target);
    // Taken after the obstacle is in place and before the store opens. Equality later means that
    // nothing was replaced, removed or added beside it.
    const auto before = snapshot(dir.path());

    HistoryStore store(path(), QStringLiteral("store-test"));

    EXPECT_EQ(store.fault(), HistoryFault::NotAFile);
    // The text names the main file even when the obstacle stands at the -wal or -shm name.
    EXPECT_EQ(store.faultText(), QStringLiteral("Verlauf kann nicht gespeichert werden: ") + path()
                                     + QStringLiteral(" ist keine gewöhnliche Datei, sondern eine Verknüpfung, ein "
                                                      "Ordner oder etwas anderes; es bleibt, wie es ist."));
    // A store with a fault still accepts the call and answers 0, which is no run number.
    EXPECT_EQ(store.save(sampleRun(1)), 0);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(readFile(target), targetBytes);
}

// ASSERT macros return from the function they stand in and so need one that returns void.
void linkTo(const QString &at, const QString &target)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// The second path is not used; it is there so that the function fits NameCase::put.
void fifoAt(const QString &at, const QString &)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
}

// LinkToNothing matters because a check that follows links reports such a name as free, and
// creating the file would then write at the link's target.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTaken,
    ::testing::Values(
        NameCase{"LinkToAHistory", "", linkTo},
        NameCase{"LinkToNothing", "",
                 [](const QString &at, const QString &target) { linkTo(at, target + QStringLiteral(".fehlt")); }},
        NameCase{"Fifo", "", fifoAt},
        NameCase{
            "Folder", "",
            [](const QString &at, const QString &) { ASSERT_EQ(::mkdir(QFile::encodeName(at).constData(), 0700), 0); }},
        NameCase{"LinkAtWal", "-wal", linkTo}, NameCase{"FifoAtShm", "-shm", fifoAt}),
    RowName());

TEST_F(StoreFolder, TwoWritersAtOnceKeepAllTheirRuns)
{
    QStringList faults;
    // The list is captured by reference and declared before both writers, so it outlives them.
    const auto report = [&faults](const QString &message) { faults << message; };
    constexpr int kRuns = 25;
    {
        HistoryWriter first(report);
        HistoryWriter second(report);
        for (int i = 0; i < kRuns; ++i) {
            // The saves alternate, so both writers have work waiting for the same file. SQLite
            // lets one connection write at a time; the other has to wait its turn without losing a
            // run or reporting a fault.
            first.save(sampleRun(i, QStringLiteral("erste")), path());
            second.save(sampleRun(i, QStringLiteral("zweite")), path());
        }
        // Both writers must have finished before the rows are counted. The events are then
        // processed so that reports queued for this thread arrive while the list is still being
        // watched.
        EXPECT_TRUE(first.finish(60000));
        EXPECT_TRUE(second.finish(60000));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    HistoryFile file(path());
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT term, count(*) FROM runs GROUP BY term ORDER BY term")),
              (std::vector<std::string>{"erste|25", "zweite|25"}));
    // 2 writers times 25 runs times 40 jobs makes 2000 rows; a run kept without all its jobs would
    // show here though the count of runs is right.
    EXPECT_EQ(file.number("SELECT count(*) FROM jobs"), 2 * kRuns * 40);
}

// At the end of a process that exit() takes down, the database may have lost its driver: the
// writer keeps what it kept and starts nothing more, not even the file.
TEST_F(StoreFolder, AWriterThatRefusesStartsNothingMore)
{
    const QString late = dir.filePath(QStringLiteral("spaet.sqlite"));
    {
        HistoryWriter writer({});
        writer.save(sampleRun(1), path());
        ASSERT_TRUE(writer.finish(60000));
        writer.refuse(60000);
        writer.save(sampleRun(2), path());
        writer.save(sampleRun(3), late);
    }
    EXPECT_EQ(HistoryFile(path()).number("SELECT count(*) FROM runs"), 1);
    EXPECT_FALSE(QFile::exists(late));
}

} // namespace
