/*
 * Starts child programs that save runs into one SQLite file and checks what the file holds after a
 * child is killed or after two have written at once. A child prints the number of a committed run
 * as a line on its standard output; the writer collects these numbers while the test pumps events,
 * and they are then held against the rows read back. Once a child has ended, take() is called
 * again before the file is opened, so that output still waiting to be read counts too.
 */
#include "HistoryRows.h"
#include "support/HistoryFile.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <set>

namespace {

// A child saving runs in a loop, and the numbers of the runs it has committed so far.
struct Writer {
    QProcess process;
    std::vector<qint64> committed;
    // The beginning of a line whose end has not arrived yet; the next read is joined to it.
    QByteArray partial;

    void start(const QString &file, const char *tag, int count)
    {
        // The lambda keeps this, so the writer has to stay at its address while the process can
        // still send output.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { take(); });
        process.start(QStringLiteral(ZLV_HISTORY_CHILD), {file, QString::fromLatin1(tag), QString::number(count)});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    void take()
    {
        partial += process.readAllStandardOutput();
        qsizetype end = 0;
        // A read can end anywhere: "12\n13\n1" gives 12 and 13 and leaves "1" for the next call.
        while ((end = partial.indexOf('\n')) >= 0) {
            const QByteArray line = partial.left(end);
            partial.remove(0, end + 1);
            bool number = false;
            const qint64 id = line.toLongLong(&number);
            if (number)
                committed.push_back(id);
            else
                ADD_FAILURE() << line.constData();
        }
    }
};

TEST(HistoryKill, AProcessKilledWhileItWritesLeavesASoundFileWithEveryRunItCommitted)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    Writer writer;
    // The count is far above the 40 runs waited for, so that the child is still saving when the
    // kill comes.
    writer.start(file, "gartenbau", 1000000);
    ASSERT_TRUE(pumpUntil([&] { return writer.committed.size() >= 40; }, 60000));
    // SIGKILL, in the middle of whatever it writes: it writes all the time.
    writer.process.kill();
    ASSERT_TRUE(writer.process.waitForFinished(10000));
    writer.take();
    EXPECT_EQ(writer.process.exitStatus(), QProcess::CrashExit);

    HistoryFile history(file, false);
    EXPECT_EQ(rowTexts(history, QStringLiteral("PRAGMA integrity_check")), std::vector<std::string>{"ok"});
    const std::vector<QVariantList> kept = history.rows(QStringLiteral("SELECT id FROM runs ORDER BY id"));
    std::set<qint64> ids;
    for (const QVariantList &row : kept)
        ids.insert(row[0].toLongLong());
    for (const qint64 id : writer.committed)
        EXPECT_EQ(ids.count(id), 1u) << "run " << id << " was committed before the kill";
    // Whole runs or none: a run in the middle of its transaction is not there at all.
    EXPECT_TRUE(
        rowTexts(history, QStringLiteral("SELECT run_id FROM jobs GROUP BY run_id HAVING count(*) <> 40")).empty());
    EXPECT_TRUE(
        rowTexts(history, QStringLiteral("SELECT id FROM runs WHERE id NOT IN (SELECT run_id FROM jobs)")).empty());
    // The kill can fall between a commit and the printing of its number: with 57 numbers read, the
    // file may hold 58 runs, but not 59.
    EXPECT_LE(ids.size(), writer.committed.size() + 1);
}

TEST(HistoryInstances, TwoProgramsSavingAtOnceIntoANewFileBothKeepEveryRun)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("verlauf.sqlite"));
    constexpr int kRuns = 40;
    Writer first;
    Writer second;
    first.start(file, "erste", kRuns);
    second.start(file, "zweite", kRuns);
    ASSERT_TRUE(pumpUntil(
        [&] { return first.process.state() == QProcess::NotRunning && second.process.state() == QProcess::NotRunning; },
        120000));
    first.take();
    second.take();
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.committed.size(), size_t(kRuns));
    EXPECT_EQ(second.committed.size(), size_t(kRuns));

    HistoryFile history(file, false);
    EXPECT_EQ(rowTexts(history, QStringLiteral("PRAGMA integrity_check")), std::vector<std::string>{"ok"});
    EXPECT_EQ(rowTexts(history, QStringLiteral("SELECT term, count(*) FROM runs GROUP BY term ORDER BY term")),
              (std::vector<std::string>{"erste|40", "zweite|40"}));
    // Two writers, 40 runs from each, 40 jobs to a run: 3200 rows.
    EXPECT_EQ(history.number("SELECT count(*) FROM jobs"), 2 * kRuns * 40);
}

} // namespace
