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

class QSqlDatabase;
class QThread;

// What the history window reads from verlauf.sqlite, and the deletions it makes. The queries
// take an open connection, so tests run them on a file of their own; the window asks them
// through a Reader, which keeps its connections on a thread of its own.
namespace HistoryQueries {

using Bests = std::array<EngineBest, kEngineCount + 1>; // by engine slot 1..8

// A pair of address and term that was run, with its last two runs.
struct Pair {
    QString address;
    QString term;
    int runs = 0;
    QDateTime lastUtc;
    Bests last{};
    Bests previous{};                            // all not asked when the pair has one run only
    std::array<QString, kEngineCount + 1> names; // the engines' names in the last run
};

// One run of a pair, without its jobs.
struct RunSummary {
    qint64 id = 0;
    QDateTime startUtc;
    RunEnding ending = RunEnding::Done;
    int pages = 0;
    Bests best{};
    QList<EngineRecord> engines; // as they were ticked, in slot order
};

// One line of the chart: an engine's best place over time, oldest first; runs in which no
// place was known leave no point.
struct Series {
    int engine = 0;
    QString name;          // the engine's name in the pair's last run that asked it
    QList<QPointF> points; // x: milliseconds since 1970 (UTC), y: the place
};

// Every pair, the most recently run first.
QList<Pair> pairs(QSqlDatabase &db);
// The runs of a pair, the newest first.
QList<RunSummary> runs(QSqlDatabase &db, const QString &address, const QString &term);
// A whole run with its engines and jobs (engine, then page order); nothing when it is gone.
std::optional<RunRecord> run(QSqlDatabase &db, qint64 id);
// The pair's runs with their jobs, oldest first: its history for the export.
QList<RunRecord> history(QSqlDatabase &db, const QString &address, const QString &term);
// The chart's lines, by engine slot, from the runs of a pair.
QList<Series> series(const QList<RunSummary> &runs);
QList<Series> series(QSqlDatabase &db, const QString &address, const QString &term);
// The addresses and the terms that were run, each once, sorted.
struct Completions {
    QStringList addresses;
    QStringList terms;
};
Completions completions(QSqlDatabase &db);
// Each in one transaction; false when the file could not be changed.
bool deletePair(QSqlDatabase &db, const QString &address, const QString &term);
bool deleteRun(QSqlDatabase &db, qint64 id);

// Parses the stored time text; invalid for text of another shape.
QDateTime parseTime(const QString &text);

// Runs queries on a thread of its own, each with the connections it opens there: one that
// only reads, and one that writes for the deletions, both opened when first needed and only
// on a file that is there and holds the tables of HistorySchema::Version. Each answer comes back on the thread that
// made the Reader, in the order asked; answers still under way when the Reader goes are dropped.
class Reader : public QObject
{
    Q_OBJECT

public:
    explicit Reader(QString path, QObject *parent = nullptr);
    ~Reader() override;

    // query runs on the reader's thread with the reading connection (not open when the file is
    // missing or cannot be read), answer with its result on this object's thread.
    template <typename Query, typename Answer>
    void read(Query query, Answer answer)
    {
        post(false, [query = std::move(query), answer = std::move(answer)](QSqlDatabase &db) mutable {
            return std::function<void()>(
                [answer = std::move(answer), result = query(db)]() mutable { answer(result); });
        });
    }
    // The same with the writing connection.
    template <typename Query, typename Answer>
    void write(Query query, Answer answer)
    {
        post(true, [query = std::move(query), answer = std::move(answer)](QSqlDatabase &db) mutable {
            return std::function<void()>(
                [answer = std::move(answer), result = query(db)]() mutable { answer(result); });
        });
    }

    const QString &path() const { return file; }

private:
    using Job = std::function<std::function<void()>(QSqlDatabase &)>;
    void post(bool writing, Job job);

    QString file;
    QString readName;
    QString writeName;
    QThread *thread = nullptr;
    QObject *worker = nullptr;
};

} // namespace HistoryQueries
