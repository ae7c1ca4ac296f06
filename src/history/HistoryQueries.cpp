#include "history/HistoryQueries.h"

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
const QString kReadOptions = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000");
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
    // The last two runs of every pair in one pass: the window over runs_by_pair numbers them
    // newest first, and run_engines is read by its key for those runs alone.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT r.address, r.term, r.start_utc, r.n, r.rn, e.engine, e.best, e.best_page, e.name"
                           " FROM (SELECT * FROM (SELECT id, address, term, start_utc,"
                           "   ROW_NUMBER() OVER (PARTITION BY address, term ORDER BY start_utc DESC, id DESC) AS rn,"
                           "   COUNT(*) OVER (PARTITION BY address, term) AS n FROM runs) WHERE rn <= 2) AS r"
                           " LEFT JOIN run_engines AS e ON e.run_id = r.id"))
        || !query.exec())
        return {};
    QList<Pair> found;
    QHash<QPair<QString, QString>, qsizetype> index;
    while (query.next()) {
        const QPair<QString, QString> key(query.value(0).toString(), query.value(1).toString());
        auto at = index.find(key);
        if (at == index.end()) {
            at = index.insert(key, found.size());
            Pair pair;
            pair.address = key.first;
            pair.term = key.second;
            pair.runs = query.value(3).toInt();
            found.append(pair);
        }
        Pair &pair = found[*at];
        const bool last = query.value(4).toInt() == 1;
        if (last)
            pair.lastUtc = parseTime(query.value(2).toString());
        const int engine = query.value(5).isNull() ? 0 : query.value(5).toInt();
        if (!validSlot(engine))
            continue;
        (last ? pair.last : pair.previous)[size_t(engine)] = bestFrom(query, 6);
        if (last)
            pair.names[size_t(engine)] = query.value(8).toString();
    }
    std::stable_sort(found.begin(), found.end(), [](const Pair &a, const Pair &b) { return a.lastUtc > b.lastUtc; });
    return found;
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
    if (!db.isOpen() && FileService::kindAt(path) == FileService::Kind::PlainFile)
        db.open();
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
            // Queued to this object: an answer that arrives after the Reader has gone is dropped.
            QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace HistoryQueries
