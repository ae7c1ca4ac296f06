#include "history/HistoryQueries.h"
#include "history/HistorySchema.h"
#include "HistoryFixture.h"
#include "support/RowName.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace {

using namespace HistoryQueries;

class HistoryQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("verlauf.sqlite"));
        // The file is filled before this connection opens it, so that the queries meet finished
        // rows.
        ids = fillThreePairs(file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("queries-test"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        db.close();
        // Qt warns that a connection is still in use if removeDatabase() runs while a QSqlDatabase
        // refers to it, so the member is replaced by an empty handle first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("queries-test"));
    }

    QTemporaryDir dir;
    QString file;
    HistoryIds ids;
    QSqlDatabase db;
};

// Puts a best into words, so that a failed comparison is readable. An engine the run did not ask
// becomes "not asked"; one that was asked without giving a place becomes "place 0 page 0". The two
// must not be mixed up.
std::string best(const EngineBest &b)
{
    if (!b.ran)
        return "not asked";
    return "place " + std::to_string(b.place) + " page " + std::to_string(b.page);
}

TEST_F(HistoryQueriesTest, PairsCarryTheirLastTwoRunsNewestPairFirst)
{
    const QList<Pair> found = pairs(db);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].address.toStdString(), "www.kunde.de");
    EXPECT_EQ(found[0].term, kGarden);
    EXPECT_EQ(found[0].runs, 3);
    EXPECT_EQ(found[0].lastUtc, QDateTime::fromString(QStringLiteral("2026-12-15T10:00:00Z"), Qt::ISODate));
    // last and previous are indexed by the engine's own number, not by its rank in the run: 2 is
    // Google.de, 5 is Excite.de, and 1 was not part of the run.
    EXPECT_EQ(best(found[0].last[2]), "place 11 page 2");
    EXPECT_EQ(best(found[0].last[5]), "place 2 page 1");
    EXPECT_EQ(best(found[0].previous[2]), "place 4 page 1");
    EXPECT_EQ(best(found[0].previous[5]), "place 13 page 2");
    EXPECT_EQ(best(found[0].last[1]), "not asked");
    EXPECT_EQ(found[0].names[5].toStdString(), "Excite.de");

    EXPECT_EQ(found[1].address.toStdString(), "www.anders.de");
    EXPECT_EQ(found[1].runs, 1);
    // This run did ask engine 5, but its job failed, so there is a best without a place. Engine 2
    // was not asked, and with a single run there is no previous one either.
    EXPECT_EQ(best(found[1].last[5]), "place 0 page 0");
    EXPECT_EQ(best(found[1].last[2]), "not asked");
    EXPECT_EQ(best(found[1].previous[5]), "not asked");

    EXPECT_EQ(found[2].term, kSofa);
    EXPECT_EQ(best(found[2].last[2]), "place 3 page 1");
}

TEST_F(HistoryQueriesTest, RunsOfAPairNewestFirstWithTheirBests)
{
    const QList<RunSummary> found = runs(db, QStringLiteral("www.kunde.de"), kGarden);
    ASSERT_EQ(found.size(), 3);
    // Newest first means that the order of saving is turned round: third, second, first.
    EXPECT_EQ(found[0].id, ids.third);
    EXPECT_EQ(found[1].id, ids.second);
    EXPECT_EQ(found[2].id, ids.first);
    EXPECT_EQ(found[1].ending, RunEnding::Stopped);
    EXPECT_EQ(found[1].pages, 2);
    EXPECT_EQ(best(found[2].best[2]), "place 7 page 1");
    EXPECT_EQ(best(found[2].best[5]), "place 0 page 0");
    ASSERT_EQ(found[0].engines.size(), 2);
    // engines is a plain list of the engines asked, so Excite.de is entry 1 here, while its best
    // is found under its number 5.
    EXPECT_EQ(found[0].engines[1].name.toStdString(), "Excite.de");
    EXPECT_EQ(found[0].engines[1].address.toStdString(), "http://www.excite.de/");
    // A term is matched as a whole, quotes and semicolons included.
    EXPECT_EQ(runs(db, QStringLiteral("www.kunde.de"), kSofa).size(), 1);
    EXPECT_TRUE(runs(db, QStringLiteral("www.kunde.de"), QStringLiteral("sofa")).isEmpty());
}

// A pair's runs are the runs of that very address and term: a quote, a "%" or a "_" in them is
// a letter like any other, never part of the query.
struct PairCase : NamedRow {
    const char *address;
    const char *term;
    int runs;
};

class RunsOfAPair : public ::testing::TestWithParam<PairCase>
{
protected:
    void SetUp() override
    {
        const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
        createHistoryFile(file);
        int hour = 0;
        const auto add = [&](const char *address, const char *term, int count) {
            for (int i = 0; i < count; ++i, ++hour)
                addRun(file, sampleRun(QString::fromUtf8(address), QString::fromUtf8(term),
                                       QStringLiteral("2026-12-01T%1:00:00.000Z").arg(hour, 2, 10, QLatin1Char('0')),
                                       {{2, QStringLiteral("Google.de"), QString()}}, 1));
        };
        add("www.o'neil.de", "o'reilly", 1);
        add("www.kunde.de", "100%", 1);
        add("www.kunde.de", "100 euro", 2);
        add("www.ku_de.de", "sofa", 1);
        add("www.kunde.de", "sofa", 3);
        add("www.kunde.de", "x' OR '1'='1", 1);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pair-test"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pair-test"));
    }

    QTemporaryDir dir;
    QSqlDatabase db;
};

TEST_P(RunsOfAPair, AreThoseOfThatAddressAndTermAlone)
{
    const PairCase &row = GetParam();
    const QString address = QString::fromUtf8(row.address);
    const QString term = QString::fromUtf8(row.term);
    QString failure;
    EXPECT_EQ(runs(db, address, term, &failure).size(), row.runs);
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_EQ(history(db, address, term).size(), row.runs);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RunsOfAPair,
                         ::testing::Values(PairCase{{"Quotes"}, "www.o'neil.de", "o'reilly", 1},
                                           PairCase{{"Percent"}, "www.kunde.de", "100%", 1},
                                           PairCase{{"Underscore"}, "www.ku_de.de", "sofa", 1},
                                           PairCase{{"QuoteThatWouldEndTheText"}, "www.kunde.de", "x' OR '1'='1", 1},
                                           PairCase{{"NoSuchPair"}, "www.kunde.de", "100", 0}),
                         RowName());

TEST_F(HistoryQueriesTest, ChartSeriesFromTheFileHoldTheBestPlacesOverTime)
{
    const QList<Series> lines = series(db, QStringLiteral("www.kunde.de"), kGarden);
    ASSERT_EQ(lines.size(), 2);
    // The chart's x value is the start time in milliseconds since 1970. These are whole numbers
    // near 1.8e12, which a double holds exactly.
    const auto ms = [](const char *utc) {
        return double(QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toMSecsSinceEpoch());
    };
    EXPECT_EQ(lines[0].engine, 2);
    EXPECT_EQ(lines[0].name.toStdString(), "Google.de");
    // x is the run's start and y the best place, oldest run first: 7, then 4, then 11.
    EXPECT_EQ(lines[0].points,
              (QList<QPointF>{
                  {ms("2026-12-01T10:00:00Z"), 7}, {ms("2026-12-08T10:00:00Z"), 4}, {ms("2026-12-15T10:00:00Z"), 11}}));
    EXPECT_EQ(lines[1].engine, 5);
    // The first run found nothing for Excite.de: no point there.
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{ms("2026-12-08T10:00:00Z"), 13}, {ms("2026-12-15T10:00:00Z"), 2}}));
}

// One engine's runs of a pair, oldest first, each of two pages: "7" found at place 7 on page 1
// (page 2 not found); otherwise a letter per page, or one for both: '-' not found, 'x' failed,
// 'u' unfinished.
struct AnswerCase : NamedRow {
    // The index gives the day the run starts: entry 0 is 1 December, entry 2 is 3 December.
    std::vector<const char *> runs;
    const char *best;   // the last run's best, as the pairs table shows it
    const char *change; // against the last earlier run that answered
    int points;         // the chart line's points
};

class RunsWithoutAnswer : public ::testing::TestWithParam<AnswerCase>
{};

// Saves a run for each string of the case, then asks the same file twice: pairs() for the last
// best and the change against the previous one, series() for the points of the chart line. Both
// have to skip the runs that gave no answer.
TEST_P(RunsWithoutAnswer, TakeNoPartInChangesNorInTheChart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    createHistoryFile(file);
    const QList<EngineRecord> google{{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/")}};
    const AnswerCase &c = GetParam();
    for (size_t r = 0; r < c.runs.size(); ++r) {
        // The day is padded to two digits, so run 0 starts on 2026-12-01 and run 2 on 2026-12-03.
        // Start times that rise with the index make the last string the newest run.
        const QString utc = QStringLiteral("2026-12-%1T10:00:00.000Z").arg(r + 1, 2, 10, QLatin1Char('0'));
        RunRecord run = sampleRun(QStringLiteral("www.kunde.de"), kGarden, utc, google, 2);
        const QString shape = QString::fromLatin1(c.runs[r]);
        if (shape[0].isDigit()) {
            // On page 1 the position on the page and the overall place are the same number, so "7"
            // is passed for both. Page 2 stays as sampleRun() made it.
            setFound(run, 2, 1, shape.toInt(), shape.toInt(), QStringLiteral("http://www.kunde.de/"));
        } else {
            for (int page = 1; page <= 2; ++page) {
                // A string of one letter serves both pages, because the index stops at its last
                // character: "u" gives 'u' twice, while "x-" gives 'x' for page 1 and '-' for page
                // 2.
                const QChar kind = shape[std::min<qsizetype>(page - 1, shape.size() - 1)];
                if (kind == QLatin1Char('x'))
                    setFailed(run, 2, page, QStringLiteral("Verbindung abgelehnt"));
                else if (kind == QLatin1Char('u'))
                    setUnfinished(run, 2, page);
            }
        }
        // An unfinished job belongs to a run that was stopped, so the ending is set to agree with
        // the jobs.
        if (shape.contains(QLatin1Char('u')))
            run.ending = RunEnding::Stopped;
        addRun(file, run);
    }
    const QString name = QStringLiteral("answer-case");
    {
        // The handle lives in a block of its own, so that it is gone when the connection's name is
        // removed below it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QString failure;
        const QList<Pair> found = pairs(db, &failure);
        // An empty list could also mean a query that failed; the failure text tells the two apart
        // before the size is checked.
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(HistoryChange::shown(found[0].last[2]).toStdString(), c.best);
        // previous has to be the last earlier run that answered, not simply the run before. For
        // "7", "x", "3" that is 7, and 7 to 3 is four places up: "▲ 4".
        EXPECT_EQ(HistoryChange::shown(HistoryChange::between(found[0].previous[2], found[0].last[2])).toStdString(),
                  c.change);
        const QList<Series> lines = series(db, QStringLiteral("www.kunde.de"), kGarden);
        ASSERT_EQ(lines.size(), 1);
        // A run adds a point when it has a place. "2", "u", "-" gives one point: the unfinished
        // run has no answer, and not found is an answer without a place.
        EXPECT_EQ(lines[0].points.size(), c.points);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A smaller place is better, so 7 to 9 is "▼ 2" and 5 to 5 is "–". "neu" covers a place after a
// run that found nothing and also a place with no earlier answer at all. When the newest run
// itself gave no answer, the change is empty, whatever came before it.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RunsWithoutAnswer,
    ::testing::Values(
        AnswerCase{{"FailedBetweenTwoPlaces"}, {"7", "x", "3"}, "Platz 3", "▲ 4", 2},
        AnswerCase{{"UnfinishedBetweenTwoPlaces"}, {"7", "u", "9"}, "Platz 9", "▼ 2", 2},
        AnswerCase{{"FailedAndUnfinishedBetweenTheSamePlace"}, {"5", "x", "u", "xu", "5"}, "Platz 5", "–", 2},
        AnswerCase{{"FailedAfterAPlace"}, {"4", "x"}, "keine Antwort", "", 1},
        AnswerCase{{"UnfinishedAfterAPlace"}, {"4", "u"}, "keine Antwort", "", 1},
        AnswerCase{{"FoundAfterNotFoundAndAFailure"}, {"-", "x", "6"}, "Platz 6", "neu", 1},
        AnswerCase{{"NotFoundAfterAPlaceAndAnUnfinished"}, {"2", "u", "-"}, "nicht gefunden", "verloren", 1},
        AnswerCase{{"FoundWithNoAnswerEverBefore"}, {"x", "u", "8"}, "Platz 8", "neu", 1},
        AnswerCase{{"FailedOnly"}, {"x"}, "keine Antwort", "", 0},
        // One page read is an answer: the address was not on it.
        AnswerCase{{"OnePageFailedOneNotFound"}, {"3", "x-"}, "nicht gefunden", "verloren", 1}),
    RowName());

TEST_F(HistoryQueriesTest, AWholeRunComesBackFieldByField)
{
    // The name is qualified because the variable being declared is also called run and would hide
    // the function.
    const std::optional<RunRecord> run = HistoryQueries::run(db, ids.second);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->address.toStdString(), "www.kunde.de");
    EXPECT_EQ(run->term, kGarden);
    EXPECT_EQ(run->pagesPerEngine, 2);
    EXPECT_EQ(run->ending, RunEnding::Stopped);
    EXPECT_EQ(run->startUtc, QDateTime::fromString(QStringLiteral("2026-12-08T10:00:00Z"), Qt::ISODate));
    ASSERT_EQ(run->engines.size(), 2);
    EXPECT_EQ(run->engines[0].engine, 2);
    // Two engines with two pages each make four jobs.
    ASSERT_EQ(run->jobs.size(), 4);
    // Engine, then page.
    const JobRecord &found = run->jobs[3];
    EXPECT_EQ(found.engine, 5);
    EXPECT_EQ(found.page, 2);
    EXPECT_EQ(found.outcome, JobOutcome::Found);
    EXPECT_EQ(found.position, 3);
    // position counts on the page, overall through the pages: third on page 2, after ten places on
    // page 1, is 13.
    EXPECT_EQ(found.overall, 13);
    EXPECT_EQ(found.link.toStdString(), "http://www.kunde.de/b");
    EXPECT_EQ(found.linkCount, 10);
    EXPECT_EQ(found.httpStatus, 200);
    EXPECT_EQ(found.answerSize, 1000);
    // No run has this number; that gives an empty optional, not a record with default values.
    EXPECT_FALSE(HistoryQueries::run(db, 999).has_value());

    const std::optional<RunRecord> failed = HistoryQueries::run(db, ids.anders);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->jobs[0].outcome, JobOutcome::Failed);
    EXPECT_EQ(failed->jobs[0].reason.toStdString(), "Verbindung abgelehnt");
}

TEST_F(HistoryQueriesTest, CompletionsOfferEachAddressAndTermOnce)
{
    // The five runs share two addresses and two terms, and repeated ones are offered once.
    const Completions found = completions(db);
    EXPECT_EQ(found.addresses, (QStringList{QStringLiteral("www.anders.de"), QStringLiteral("www.kunde.de")}));
    EXPECT_EQ(found.terms, (QStringList{kGarden, kSofa}));
}

TEST_F(HistoryQueriesTest, DeletingARunTakesItsEnginesAndJobsAndNothingElse)
{
    ASSERT_EQ(rowsIn(file, QStringLiteral("jobs")), 4 + 4 + 4 + 2 + 1);
    ASSERT_TRUE(deleteRun(db, ids.second));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    // The deleted run had two engines and four jobs, so eight engine rows become six and fifteen
    // jobs become eleven. Rows left behind would show up in these counts, as the queries
    // themselves start from a run.
    EXPECT_EQ(rowsIn(file, QStringLiteral("run_engines")), 2 + 2 + 1 + 1);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 4 + 4 + 2 + 1);
    EXPECT_FALSE(HistoryQueries::run(db, ids.second).has_value());
    const QList<RunSummary> left = runs(db, QStringLiteral("www.kunde.de"), kGarden);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].id, ids.third);
    EXPECT_EQ(left[1].id, ids.first);
}

// The runs named go, and only while they are of the pair: the sofa run named with them stays.
TEST_F(HistoryQueriesTest, DeletingAPairTakesTheRunsNamedOfItAndLeavesTheOthers)
{
    ASSERT_TRUE(deletePair(db, QStringLiteral("www.kunde.de"), kGarden, {ids.first, ids.second, ids.third, ids.sofa}));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 2);
    EXPECT_EQ(rowsIn(file, QStringLiteral("run_engines")), 2);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 3);
    const QList<Pair> left = pairs(db);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].address.toStdString(), "www.anders.de");
    EXPECT_EQ(left[1].term, kSofa);
}

TEST_F(HistoryQueriesTest, AFileOfAnotherShapeGivesNothingRatherThanFailing)
{
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-shape"));
    other.setDatabaseName(dir.filePath(QStringLiteral("leer.sqlite")));
    // SQLite makes a missing file when it opens it this way, so the connection is good but has no
    // tables, and the queries below have nothing to select from.
    ASSERT_TRUE(other.open());
    EXPECT_TRUE(pairs(other).isEmpty());
    EXPECT_TRUE(runs(other, QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    EXPECT_FALSE(HistoryQueries::run(other, 1).has_value());
    EXPECT_TRUE(completions(other).addresses.isEmpty());
    // A delete that could not be carried out answers false, while the reading queries answer with
    // empty results.
    EXPECT_FALSE(deleteRun(other, 1));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-shape"));
}

// The reader's queries run on a thread of their own and answer on the thread that asked.
TEST_F(HistoryQueriesTest, TheReaderQueriesOffTheAskingThreadAndCannotWriteThroughItsReadingConnection)
{
    Reader reader(file);
    QThread *queryThread = nullptr;
    QThread *answerThread = nullptr;
    std::optional<bool> wrote;
    int pairCount = -1;
    // The query sets queryThread before its answer is sent, and the test looks at it after that
    // answer has arrived, so the two threads do not touch it at the same time.
    reader.read(
        [&queryThread](QSqlDatabase &readDb) {
            queryThread = QThread::currentThread();
            QSqlQuery query(readDb);
            // The result is handed back and checked on the test's thread. pairs() then runs on the
            // same connection, which shows that the refused DELETE leaves it fit for reading.
            const bool written = query.exec(QStringLiteral("DELETE FROM jobs"));
            return std::make_pair(written, int(pairs(readDb).size()));
        },
        [&](const std::pair<bool, int> &answer) {
            answerThread = QThread::currentThread();
            wrote = answer.first;
            pairCount = answer.second;
        });
    ASSERT_TRUE(pumpUntil([&] { return wrote.has_value(); }));
    EXPECT_NE(queryThread, QThread::currentThread());
    EXPECT_EQ(answerThread, QThread::currentThread());
    EXPECT_FALSE(*wrote) << "the reading connection wrote";
    EXPECT_EQ(pairCount, 3);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 15);

    std::optional<bool> deleted;
    // The number is copied into the lambda, which runs on the other thread. The same kind of
    // delete that failed while reading succeeds here, and five runs become four.
    reader.write([id = ids.sofa](QSqlDatabase &writeDb) { return deleteRun(writeDb, id); },
                 [&deleted](bool ok) { deleted = ok; });
    ASSERT_TRUE(pumpUntil([&] { return deleted.has_value(); }));
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
}

TEST(HistoryReaderTest, AMissingFileIsNeitherCreatedNorAnError)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    std::optional<int> count;
    std::optional<bool> deleted;
    {
        // The reader goes at the end of this block, so the look at the folder below also covers
        // what its closing might leave behind.
        Reader reader(file);
        reader.read([](QSqlDatabase &db) { return int(pairs(db).size()); }, [&count](int n) { count = n; });
        reader.write([](QSqlDatabase &db) { return deleteRun(db, 1); }, [&deleted](bool ok) { deleted = ok; });
        // Both callbacks have to come even though there is no file; a request without an answer
        // would leave its caller waiting.
        ASSERT_TRUE(pumpUntil([&] { return count.has_value() && deleted.has_value(); }));
    }
    EXPECT_EQ(*count, 0);
    EXPECT_FALSE(*deleted);
    EXPECT_EQ(describe(file), "nothing");
}

// A file of a newer version is another program's: the reader shows nothing of it and deletes
// nothing in it; the file stays byte for byte.
TEST(HistoryReaderTest, AFileOfAnotherVersionIsNeitherReadNorChanged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    const HistoryIds ids = fillThreePairs(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 4")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    const QByteArray before = readFile(file);
    std::optional<int> count;
    std::optional<bool> deleted;
    {
        Reader reader(file);
        reader.read([](QSqlDatabase &db) { return int(pairs(db).size()); }, [&count](int n) { count = n; });
        reader.write([id = ids.first](QSqlDatabase &db) { return deleteRun(db, id); },
                     [&deleted](bool ok) { deleted = ok; });
        ASSERT_TRUE(pumpUntil([&] { return count.has_value() && deleted.has_value(); }));
    }
    EXPECT_EQ(*count, 0);
    EXPECT_FALSE(*deleted);
    EXPECT_EQ(readFile(file), before);
}

// The reading side opens only a file that is there: one that went away after it was looked at
// is not made anew (with whatever mode the umask gives). Its name is taken as it is, also where
// a URI would read a query, a fragment or an escape in it.
TEST(HistoryReaderTest, TheReadingSideNeverCreatesTheFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a?b#c%20 ü"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/verlauf.sqlite");
    const QString name = QStringLiteral("open-existing");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The folder exists and the file does not: opening has to fail and leave the folder empty.
        EXPECT_FALSE(HistorySchema::openExisting(db, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=100")));
        EXPECT_EQ(snapshot(folder), (std::map<std::string, std::string>{}));

        fillThreePairs(file);
        ASSERT_TRUE(HistorySchema::openExisting(db, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=100")));
        // The path has to come back as it was given, whatever form the connection needed for it.
        EXPECT_EQ(HistorySchema::pathOf(db), file);
        QString failure;
        EXPECT_EQ(pairs(db, &failure).size(), 3);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // A name cut off at the '?' would have made a file called "a" next to the folder.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u) << "a file was made beside the folder";

    std::optional<int> count;
    {
        Reader reader(file);
        reader.read([](QSqlDatabase &db) { return int(pairs(db).size()); }, [&count](int n) { count = n; });
        ASSERT_TRUE(pumpUntil([&] { return count.has_value(); }));
    }
    EXPECT_EQ(*count, 3);
}

// A failed read is told apart from an empty answer: the queries say why they read nothing.
TEST(HistoryReaderTest, AQueryThatFailsSaysWhy)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    fillThreePairs(file);
    const QString name = QStringLiteral("query-fails");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QString failure;
        EXPECT_TRUE(history(db, QStringLiteral("www.nirgends.de"), kGarden, &failure).isEmpty());
        // The first call reads a sound file without a matching run, so the list is empty and
        // failure stays empty as well.
        EXPECT_TRUE(failure.isEmpty()) << "an empty history is no failure";
        QSqlQuery drop(db);
        // With jobs gone but runs still there, the file opens as usual and the fault appears in
        // the query itself.
        ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE jobs")));
        EXPECT_TRUE(history(db, QStringLiteral("www.kunde.de"), kGarden, &failure).isEmpty());
        EXPECT_EQ(failure.toStdString(), ("Verlauf kann nicht gelesen werden: Fehler beim Lesen von "
                                          + file.toStdString() + " (no such table: jobs).")
                                             .c_str());
        // Cleared so that the next check cannot pass on the text of the call before.
        failure.clear();
        EXPECT_FALSE(HistoryQueries::run(db, 1, &failure).has_value());
        EXPECT_FALSE(failure.isEmpty());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(HistoryReaderTest, AnswersStillUnderWayWhenTheReaderGoesAreDropped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    fillThreePairs(file);
    // Declared outside the reader's block: the callback refers to it, and a late answer would
    // still have to find it alive.
    bool answered = false;
    {
        Reader reader(file);
        reader.read(
            [](QSqlDatabase &db) {
                // The pause keeps the query busy while the reader leaves its block, so that the
                // answer is still outstanding at that moment.
                QThread::msleep(50);
                return int(pairs(db).size());
            },
            [&answered](int) { answered = true; });
    }
    // An answer already queued for this thread would be delivered here, so the check comes after
    // the events have been worked off.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

} // namespace
