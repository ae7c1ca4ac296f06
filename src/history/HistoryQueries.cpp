#include "history/HistoryQueries.h"

#include "history/HistorySchema.h"
#include "platform/FileService.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace HistoryQueries {

namespace {

// Another instance writing a run holds the file for a moment; the reader waits that long.
// The reading connection refuses writes through query_only rather than a read-only open: a
// read-only connection that closes last cannot checkpoint, and leaves -wal and -shm behind.
const QString kReadOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
const QString kWriteOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");

EngineBest bestFrom(const QSqlQuery &query, int bestColumn)
{
    EngineBest best;
    best.ran = true;
    best.place = query.value(bestColumn).isNull() ? 0 : query.value(bestColumn).toInt();
    best.page = query.value(bestColumn + 1).isNull() ? 0 : query.value(bestColumn + 1).toInt();
    return best;
}

bool validSlot(int engine)
{
    return engine >= 1 && engine <= kEngineCount;
}

} // namespace

QDateTime parseTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : time;
}

QList<Pair> pairs(QSqlDatabase &db)
{
    if (!db.isOpen())
        return {};
    // Each pair once from runs_by_pair, then its last two runs by a seek into the same index,
    // and their engines by run_engines' key: no sort of the whole table.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("WITH pair AS (SELECT address, term, COUNT(*) AS n FROM runs GROUP BY address, term)"
                           " SELECT p.address, p.term, p.n, r.id, r.start_utc, e.engine, e.best, e.best_page, e.name"
                           " FROM pair AS p JOIN runs AS r ON r.id IN (SELECT id FROM runs WHERE address = p.address"
                           "   AND term = p.term ORDER BY start_utc DESC, id DESC LIMIT 2)"
                           " LEFT JOIN run_engines AS e ON e.run_id = r.id"))
        || !query.exec())
        return {};
    struct Seen {
        qint64 id = 0;
        QString start;
        Bests bests{};
        std::array<QString, kEngineCount + 1> names;
    };
    struct Found {
        Pair pair;
        std::array<Seen, 2> runs; // in the order met
        int count = 0;
    };
    QList<Found> found;
    QHash<QPair<QString, QString>, qsizetype> index;
    while (query.next()) {
        const QPair<QString, QString> key(query.value(0).toString(), query.value(1).toString());
        auto at = index.find(key);
        if (at == index.end()) {
            at = index.insert(key, found.size());
            Found pair;
            pair.pair.address = key.first;
            pair.pair.term = key.second;
            pair.pair.runs = query.value(2).toInt();
            found.append(pair);
        }
        Found &pair = found[*at];
        const qint64 id = query.value(3).toLongLong();
        Seen *run = nullptr;
        for (int i = 0; i < pair.count; ++i) {
            if (pair.runs[size_t(i)].id == id)
                run = &pair.runs[size_t(i)];
        }
        if (!run) {
            if (pair.count == 2)
                continue;
            run = &pair.runs[size_t(pair.count++)];
            run->id = id;
            run->start = query.value(4).toString();
        }
        const int engine = query.value(5).isNull() ? 0 : query.value(5).toInt();
        if (!validSlot(engine))
            continue;
        run->bests[size_t(engine)] = bestFrom(query, 6);
        run->names[size_t(engine)] = query.value(8).toString();
    }
    QList<Pair> pairs;
    pairs.reserve(found.size());
    for (Found &f : found) {
        // The stored times sort as text; the later id wins a tie.
        const auto later = [](const Seen &a, const Seen &b) {
            return a.start != b.start ? a.start > b.start : a.id > b.id;
        };
        if (f.count == 2 && later(f.runs[1], f.runs[0]))
            std::swap(f.runs[0], f.runs[1]);
        f.pair.lastUtc = parseTime(f.runs[0].start);
        f.pair.last = f.runs[0].bests;
        f.pair.names = f.runs[0].names;
        if (f.count == 2)
            f.pair.previous = f.runs[1].bests;
        pairs.append(std::move(f.pair));
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.lastUtc > b.lastUtc; });
    return pairs;
}

QList<RunSummary> runs(QSqlDatabase &db, const QString &address, const QString &term)
{
    if (!db.isOpen())
        return {};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT r.id, r.start_utc, r.ending, r.pages, e.engine, e.name, e.address,"
                                      " e.best, e.best_page"
                                      " FROM runs AS r LEFT JOIN run_engines AS e ON e.run_id = r.id"
                                      " WHERE r.address = :address AND r.term = :term"
                                      " ORDER BY r.start_utc DESC, r.id DESC, e.engine")))
        return {};
    query.bindValue(QStringLiteral(":address"), address);
    query.bindValue(QStringLiteral(":term"), term);
    if (!query.exec())
        return {};
    QList<RunSummary> found;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (found.isEmpty() || found.last().id != id) {
            RunSummary run;
            run.id = id;
            run.startUtc = parseTime(query.value(1).toString());
            run.ending = static_cast<RunEnding>(query.value(2).toInt());
            run.pages = query.value(3).toInt();
            found.append(run);
        }
        RunSummary &run = found.last();
        const int engine = query.value(4).isNull() ? 0 : query.value(4).toInt();
        if (!validSlot(engine))
            continue;
        run.best[size_t(engine)] = bestFrom(query, 7);
        run.engines.append(EngineRecord{engine, query.value(5).toString(), query.value(6).toString()});
    }
    return found;
}

std::optional<RunRecord> run(QSqlDatabase &db, qint64 id)
{
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT start_utc, address, term, pages, ending FROM runs WHERE id = :id")))
        return std::nullopt;
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return std::nullopt;
    RunRecord record;
    record.id = id;
    record.startUtc = parseTime(query.value(0).toString());
    record.address = query.value(1).toString();
    record.term = query.value(2).toString();
    record.pagesPerEngine = query.value(3).toInt();
    record.ending = static_cast<RunEnding>(query.value(4).toInt());

    QSqlQuery engines(db);
    engines.setForwardOnly(true);
    if (!engines.prepare(QStringLiteral("SELECT engine, name, address FROM run_engines WHERE run_id = :id"
                                        " ORDER BY engine")))
        return std::nullopt;
    engines.bindValue(QStringLiteral(":id"), id);
    if (!engines.exec())
        return std::nullopt;
    while (engines.next())
        record.engines.append(
            EngineRecord{engines.value(0).toInt(), engines.value(1).toString(), engines.value(2).toString()});

    QSqlQuery jobs(db);
    jobs.setForwardOnly(true);
    if (!jobs.prepare(QStringLiteral("SELECT engine, page, outcome, reason, http_status, position, overall, link,"
                                     " link_count, answer_size FROM jobs WHERE run_id = :id ORDER BY engine, page")))
        return std::nullopt;
    jobs.bindValue(QStringLiteral(":id"), id);
    if (!jobs.exec())
        return std::nullopt;
    while (jobs.next()) {
        JobRecord job;
        job.engine = jobs.value(0).toInt();
        job.page = jobs.value(1).toInt();
        job.outcome = static_cast<JobOutcome>(jobs.value(2).toInt());
        job.reason = jobs.value(3).toString();
        job.httpStatus = jobs.value(4).toInt();
        job.position = jobs.value(5).toInt();
        job.overall = jobs.value(6).toInt();
        job.link = jobs.value(7).toString();
        job.linkCount = jobs.value(8).toInt();
        job.answerSize = jobs.value(9).toLongLong();
        record.jobs.append(job);
    }
    return record;
}

QList<RunRecord> history(QSqlDatabase &db, const QString &address, const QString &term)
{
    QList<RunRecord> records;
    const QList<RunSummary> summaries = runs(db, address, term);
    for (auto at = summaries.rbegin(); at != summaries.rend(); ++at) {
        if (std::optional<RunRecord> record = run(db, at->id))
            records.append(std::move(*record));
    }
    return records;
}

QList<Series> series(const QList<RunSummary> &runs)
{
    QList<Series> lines;
    for (int e = 1; e <= kEngineCount; ++e) {
        Series line;
        line.engine = e;
        // runs are newest first: the first name met is the latest.
        for (const RunSummary &run : runs) {
            const auto named = std::find_if(run.engines.begin(), run.engines.end(),
                                            [e](const EngineRecord &engine) { return engine.engine == e; });
            if (named != run.engines.end()) {
                line.name = named->name;
                break;
            }
        }
        for (auto at = runs.rbegin(); at != runs.rend(); ++at) {
            const EngineBest &best = at->best[size_t(e)];
            if (best.ran && best.place > 0)
                line.points.append(QPointF(double(at->startUtc.toMSecsSinceEpoch()), best.place));
        }
        if (!line.name.isEmpty())
            lines.append(line);
    }
    return lines;
}

QList<Series> series(QSqlDatabase &db, const QString &address, const QString &term)
{
    return series(runs(db, address, term));
}

Completions completions(QSqlDatabase &db)
{
    Completions found;
    if (!db.isOpen())
        return found;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT DISTINCT address FROM runs ORDER BY address"))) {
        while (query.next())
            found.addresses.append(query.value(0).toString());
    }
    if (query.exec(QStringLiteral("SELECT DISTINCT term FROM runs ORDER BY term"))) {
        while (query.next())
            found.terms.append(query.value(0).toString());
    }
    return found;
}

namespace {

// The statements, each with the one value bound to :key or the pair to :address and :term,
// run in one transaction.
bool deleteInOne(QSqlDatabase &db, const QStringList &statements, const QList<QPair<QString, QVariant>> &values)
{
    if (!db.isOpen() || !db.transaction())
        return false;
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.prepare(statement)) {
            db.rollback();
            return false;
        }
        for (const auto &value : values)
            query.bindValue(value.first, value.second);
        if (!query.exec()) {
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

bool deletePair(QSqlDatabase &db, const QString &address, const QString &term)
{
    // The jobs and engines go by name, not through ON DELETE CASCADE, which needs foreign_keys on.
    const QString runsOfPair = QStringLiteral("SELECT id FROM runs WHERE address = :address AND term = :term");
    return deleteInOne(db,
                       {QStringLiteral("DELETE FROM jobs WHERE run_id IN (") + runsOfPair + QLatin1Char(')'),
                        QStringLiteral("DELETE FROM run_engines WHERE run_id IN (") + runsOfPair + QLatin1Char(')'),
                        QStringLiteral("DELETE FROM runs WHERE address = :address AND term = :term")},
                       {{QStringLiteral(":address"), address}, {QStringLiteral(":term"), term}});
}

bool deleteRun(QSqlDatabase &db, qint64 id)
{
    return deleteInOne(db,
                       {QStringLiteral("DELETE FROM jobs WHERE run_id = :id"),
                        QStringLiteral("DELETE FROM run_engines WHERE run_id = :id"),
                        QStringLiteral("DELETE FROM runs WHERE id = :id")},
                       {{QStringLiteral(":id"), id}});
}

namespace {

QAtomicInteger<quint64> readerCount;

// The connection of that name on the calling thread, opened on the file when it is a plain file.
QSqlDatabase connection(const QString &name, const QString &path, bool writing)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(writing ? kWriteOptions : kReadOptions);
    }
    if (!db.isOpen() && FileService::kindAt(path) == FileService::Kind::PlainFile && db.open()) {
        // Only tables of this version are read, and only they are changed: an older file waits for
        // the store to upgrade it, a newer one is another program's to change.
        QSqlQuery version(db);
        if ((!writing && !version.exec(QStringLiteral("PRAGMA query_only = ON")))
            || !version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()
            || version.value(0).toInt() != HistorySchema::Version) {
            version.finish();
            db.close();
        }
    }
    return db;
}

} // namespace

Reader::Reader(QString path, QObject *parent)
    : QObject(parent)
    , file(std::move(path))
{
    const QString stem = QStringLiteral("zlv-history-%1").arg(readerCount.fetchAndAddRelaxed(1));
    readName = stem + QStringLiteral("-read");
    writeName = stem + QStringLiteral("-write");
    thread = new QThread;
    thread->setObjectName(QStringLiteral("HistoryReader"));
    worker = new QObject;
    worker->moveToThread(thread);
    // The connections go on the thread that made them, as Qt SQL wants.
    connect(
        thread, &QThread::finished, worker,
        [names = QStringList{readName, writeName}] {
            for (const QString &name : names) {
                {
                    QSqlDatabase db = QSqlDatabase::database(name, false);
                    if (db.isValid())
                        db.close();
                }
                QSqlDatabase::removeDatabase(name);
            }
        },
        Qt::DirectConnection);
    thread->start();
}

Reader::~Reader()
{
    thread->quit();
    thread->wait();
    delete worker;
    delete thread;
}

void Reader::post(bool writing, Job job)
{
    QMetaObject::invokeMethod(
        worker,
        [this, writing, job = std::move(job)]() mutable {
            QSqlDatabase db = connection(writing ? writeName : readName, file, writing);
            std::function<void()> answer = job(db);
            // Closed between queries, as the store closes between runs: the file stands alone on
            // the disk, without -wal and -shm, whenever nothing reads it, also when the program
            // ends without unwinding (exit() when the display goes away).
            db.close();
            // Queued to this object: an answer that arrives after the Reader has gone is dropped.
            QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace HistoryQueries
