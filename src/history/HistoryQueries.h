#pragma once

#include "history/HistoryChange.h"
#include "model/Limits.h"
#include "model/RunRecord.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <type_traits>

class QSqlDatabase;
class QThread;

// What the history window reads from verlauf.sqlite, and the deletions it makes. The queries
// take an open connection, so tests run them on a file of their own; the window asks them
// through a Reader, which keeps its connections on a thread of its own.
namespace HistoryQueries {

using Bests = std::array<EngineBest, kEngineCount + 1>; // by engine slot 1..8

// A pair of address and term that was run, with its last run and, per engine that answered in
// it, the best of the run before it in which the engine answered.
struct Pair {
    QString address;
    QString term;
    int runs = 0;
    QDateTime lastUtc;
    // The address's place in the list of its last run: 0 the user's own, 1..5 a competitor's.
    int addressOrder = 0;
    Bests last{};
    Bests previous{};                            // not asked where no earlier run answered
    std::array<QString, kEngineCount + 1> names; // the engines' names in the last run
};

// One run of a pair, without its jobs.
struct RunSummary {
    qint64 id = 0;
    QString address;
    QDateTime startUtc;
    int addressOrder = 0; // 0 the own address, 1..5 a competitor's
    qint64 fetchRun = 0;  // for a competitor's run, the own run it was read with; else 0
    int rivals = 0;       // for an own run, the competitors' runs read with it
    RunEnding ending = RunEnding::Done;
    int pages = 0;
    Bests best{};
    QList<EngineRecord> engines; // as they were ticked, in slot order
};

// One line of the chart: an engine's best place over time, oldest first; runs in which no
// place was known, or the engine gave no answer, leave no point.
struct Series {
    int engine = 0;
    // Set where the chart shows several addresses of a term: the line's address and its place
    // among them (0 the first drawn); empty where it shows one pair.
    QString address;
    int addressIndex = 0;
    QString name;          // the engine's name in the pair's last run that asked it
    QList<QPointF> points; // x: milliseconds since 1970 (UTC), y: the place
};

// The queries leave failure alone when they could read the file (also when it holds nothing
// they asked for, or is not there), and put in it why they could not: the words of the history
// window ("Verlauf kann nicht gelesen werden: ..."), so that a failed read is never taken for an
// empty history.

// Every pair, the most recently run first.
QList<Pair> pairs(QSqlDatabase &db, QString *failure = nullptr);
// The runs of a pair, the newest first.
QList<RunSummary> runs(QSqlDatabase &db, const QString &address, const QString &term, QString *failure = nullptr);
// The runs read from the same pages as the pair's runs: theirs and, for each, the other
// addresses' of its fetch; newest first.
QList<RunSummary> fetchRuns(QSqlDatabase &db, const QString &address, const QString &term, QString *failure = nullptr);
// A whole run with its engines and jobs (engine, then page order); nothing when it is gone.
std::optional<RunRecord> run(QSqlDatabase &db, qint64 id, QString *failure = nullptr);
// The pair's runs with their jobs, oldest first: its history for the export. A run read with
// other addresses comes with theirs, each of a fetch in the order of the list.
QList<RunRecord> history(QSqlDatabase &db, const QString &address, const QString &term, QString *failure = nullptr);
// Per engine, its best in the newest run of the pair in which it answered (a found or not-found
// job); not asked where no run of the pair answered.
Bests lastAnswered(QSqlDatabase &db, const QString &address, const QString &term, QString *failure = nullptr);
// The chart's lines, by engine slot, from the runs of a pair.
QList<Series> series(const QList<RunSummary> &runs);
QList<Series> series(QSqlDatabase &db, const QString &address, const QString &term);
// The lines of every address in runs (as fetchRuns reads them), by address and then engine: the
// user's own address first, then the competitors in the order of their lists.
QList<Series> addressSeries(const QList<RunSummary> &runs);
// The addresses and the terms that were run, each once, sorted.
struct Completions {
    QStringList addresses;
    QStringList terms;
};
Completions completions(QSqlDatabase &db);
// Each in one transaction; false when the file could not be changed. deletePair takes the runs
// of ids that are still of the pair: those a question named, not a run kept since. The runs of
// the competitors read from the same pages as an own run go with it: their places came from its
// pages and mean nothing without it; a competitor's run goes alone.
bool deletePair(QSqlDatabase &db, const QString &address, const QString &term, const QList<qint64> &ids);
bool deleteRun(QSqlDatabase &db, qint64 id);

// A query's result as the window gets it: failure says why the file could not be read, and is
// empty when it was.
template <typename T>
struct Answer {
    T value{};
    QString failure;
};
// Runs query(&failure) unless unreadable already says why the file cannot be read.
template <typename Query>
auto answer(const QString &unreadable, Query query)
{
    Answer<decltype(query(static_cast<QString *>(nullptr)))> found;
    found.failure = unreadable;
    if (unreadable.isEmpty())
        found.value = query(&found.failure);
    return found;
}

// Parses the stored time text; invalid for text of another shape.
QDateTime parseTime(const QString &text);

// Runs queries on a thread of its own, each with the connections it opens there: one that
// only reads, and one that writes for the deletions, both opened for each query and only on a
// file that is there and holds the tables of HistorySchema::Version. A file of an older version
// is upgraded by a HistoryStore on that thread first; one that cannot be read is left as it is,
// and the query is told why. Each answer comes back on the thread that made the Reader, in the
// order asked; answers still under way when the Reader goes are dropped.
class Reader : public QObject
{
    Q_OBJECT

public:
    explicit Reader(QString path, QObject *parent = nullptr);
    ~Reader() override;

    // query runs on the reader's thread with the reading connection, answer with its result on
    // this object's thread. The connection is not open when the file is missing or cannot be
    // read; query(db, unreadable) is told why it cannot (HistoryText's words, empty when the
    // file is only missing), query(db) is not.
    template <typename Query, typename Reply>
    void read(Query query, Reply reply)
    {
        post(false, job(std::move(query), std::move(reply)));
    }
    // The same with the writing connection.
    template <typename Query, typename Reply>
    void write(Query query, Reply reply)
    {
        post(true, job(std::move(query), std::move(reply)));
    }

    const QString &path() const { return file; }

private:
    using Job = std::function<std::function<void()>(QSqlDatabase &, const QString &)>;
    template <typename Query, typename Reply>
    static Job job(Query query, Reply reply)
    {
        return
            [query = std::move(query), reply = std::move(reply)](QSqlDatabase &db, const QString &unreadable) mutable {
                if constexpr (std::is_invocable_v<Query &, QSqlDatabase &, const QString &>)
                    return std::function<void()>(
                        [reply = std::move(reply), result = query(db, unreadable)]() mutable { reply(result); });
                else
                    return std::function<void()>(
                        [reply = std::move(reply), result = query(db)]() mutable { reply(result); });
            };
    }
    void post(bool writing, Job job);

    QString file;
    QString readName;
    QString writeName;
    QThread *thread = nullptr;
    QObject *worker = nullptr;
};

} // namespace HistoryQueries
