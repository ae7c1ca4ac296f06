#include "history/HistoryQueries.h"
#include "HistoryFixture.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
        ids = fillThreePairs(file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("queries-test"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("queries-test"));
    }

    QTemporaryDir dir;
    QString file;
    HistoryIds ids;
    QSqlDatabase db;
};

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
    EXPECT_EQ(best(found[0].last[2]), "place 11 page 2");
    EXPECT_EQ(best(found[0].last[5]), "place 2 page 1");
    EXPECT_EQ(best(found[0].previous[2]), "place 4 page 1");
    EXPECT_EQ(best(found[0].previous[5]), "place 13 page 2");
    EXPECT_EQ(best(found[0].last[1]), "not asked");
    EXPECT_EQ(found[0].names[5].toStdString(), "Excite.de");

    EXPECT_EQ(found[1].address.toStdString(), "www.anders.de");
    EXPECT_EQ(found[1].runs, 1);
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
    EXPECT_EQ(found[0].id, ids.third);
    EXPECT_EQ(found[1].id, ids.second);
    EXPECT_EQ(found[2].id, ids.first);
    EXPECT_EQ(found[1].ending, RunEnding::Stopped);
    EXPECT_EQ(found[1].pages, 2);
    EXPECT_EQ(best(found[2].best[2]), "place 7 page 1");
    EXPECT_EQ(best(found[2].best[5]), "place 0 page 0");
    ASSERT_EQ(found[0].engines.size(), 2);
    EXPECT_EQ(found[0].engines[1].name.toStdString(), "Excite.de");
    EXPECT_EQ(found[0].engines[1].address.toStdString(), "http://www.excite.de/");
    // A term is matched as a whole, quotes and semicolons included.
    EXPECT_EQ(runs(db, QStringLiteral("www.kunde.de"), kSofa).size(), 1);
    EXPECT_TRUE(runs(db, QStringLiteral("www.kunde.de"), QStringLiteral("sofa")).isEmpty());
}

TEST_F(HistoryQueriesTest, ChartSeriesFromTheFileHoldTheBestPlacesOverTime)
{
    const QList<Series> lines = series(db, QStringLiteral("www.kunde.de"), kGarden);
    ASSERT_EQ(lines.size(), 2);
    const auto ms = [](const char *utc) {
        return double(QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toMSecsSinceEpoch());
    };
    EXPECT_EQ(lines[0].engine, 2);
    EXPECT_EQ(lines[0].name.toStdString(), "Google.de");
    EXPECT_EQ(lines[0].points,
              (QList<QPointF>{
                  {ms("2026-12-01T10:00:00Z"), 7}, {ms("2026-12-08T10:00:00Z"), 4}, {ms("2026-12-15T10:00:00Z"), 11}}));
    EXPECT_EQ(lines[1].engine, 5);
    // The first run found nothing for Excite.de: no point there.
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{ms("2026-12-08T10:00:00Z"), 13}, {ms("2026-12-15T10:00:00Z"), 2}}));
}

TEST_F(HistoryQueriesTest, AWholeRunComesBackFieldByField)
{
    const std::optional<RunRecord> run = HistoryQueries::run(db, ids.second);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->address.toStdString(), "www.kunde.de");
    EXPECT_EQ(run->term, kGarden);
    EXPECT_EQ(run->pagesPerEngine, 2);
    EXPECT_EQ(run->ending, RunEnding::Stopped);
    EXPECT_EQ(run->startUtc, QDateTime::fromString(QStringLiteral("2026-12-08T10:00:00Z"), Qt::ISODate));
    ASSERT_EQ(run->engines.size(), 2);
    EXPECT_EQ(run->engines[0].engine, 2);
    ASSERT_EQ(run->jobs.size(), 4);
    // Engine, then page.
    const JobRecord &found = run->jobs[3];
    EXPECT_EQ(found.engine, 5);
    EXPECT_EQ(found.page, 2);
    EXPECT_EQ(found.outcome, JobOutcome::Found);
    EXPECT_EQ(found.position, 3);
    EXPECT_EQ(found.overall, 13);
    EXPECT_EQ(found.link.toStdString(), "http://www.kunde.de/b");
    EXPECT_EQ(found.linkCount, 10);
    EXPECT_EQ(found.httpStatus, 200);
    EXPECT_EQ(found.answerSize, 1000);
    EXPECT_FALSE(HistoryQueries::run(db, 999).has_value());

    const std::optional<RunRecord> failed = HistoryQueries::run(db, ids.anders);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->jobs[0].outcome, JobOutcome::Failed);
    EXPECT_EQ(failed->jobs[0].reason.toStdString(), "Verbindung abgelehnt");
}

TEST_F(HistoryQueriesTest, CompletionsOfferEachAddressAndTermOnce)
{
    const Completions found = completions(db);
    EXPECT_EQ(found.addresses, (QStringList{QStringLiteral("www.anders.de"), QStringLiteral("www.kunde.de")}));
    EXPECT_EQ(found.terms, (QStringList{kGarden, kSofa}));
}

TEST_F(HistoryQueriesTest, DeletingARunTakesItsEnginesAndJobsAndNothingElse)
{
    ASSERT_EQ(rowsIn(file, QStringLiteral("jobs")), 4 + 4 + 4 + 2 + 1);
    ASSERT_TRUE(deleteRun(db, ids.second));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    EXPECT_EQ(rowsIn(file, QStringLiteral("run_engines")), 2 + 2 + 1 + 1);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 4 + 4 + 2 + 1);
    EXPECT_FALSE(HistoryQueries::run(db, ids.second).has_value());
    const QList<RunSummary> left = runs(db, QStringLiteral("www.kunde.de"), kGarden);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].id, ids.third);
    EXPECT_EQ(left[1].id, ids.first);
}

TEST_F(HistoryQueriesTest, DeletingAPairTakesAllItsRunsAndLeavesTheOthers)
{
    ASSERT_TRUE(deletePair(db, QStringLiteral("www.kunde.de"), kGarden));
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
    ASSERT_TRUE(other.open());
    EXPECT_TRUE(pairs(other).isEmpty());
    EXPECT_TRUE(runs(other, QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    EXPECT_FALSE(HistoryQueries::run(other, 1).has_value());
    EXPECT_TRUE(completions(other).addresses.isEmpty());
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
    reader.read(
        [&queryThread](QSqlDatabase &readDb) {
            queryThread = QThread::currentThread();
            QSqlQuery query(readDb);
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
        Reader reader(file);
        reader.read([](QSqlDatabase &db) { return int(pairs(db).size()); }, [&count](int n) { count = n; });
        reader.write([](QSqlDatabase &db) { return deleteRun(db, 1); }, [&deleted](bool ok) { deleted = ok; });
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
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 3")));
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

TEST(HistoryReaderTest, AnswersStillUnderWayWhenTheReaderGoesAreDropped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    fillThreePairs(file);
    bool answered = false;
    {
        Reader reader(file);
        reader.read(
            [](QSqlDatabase &db) {
                QThread::msleep(50);
                return int(pairs(db).size());
            },
            [&answered](int) { answered = true; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

} // namespace
