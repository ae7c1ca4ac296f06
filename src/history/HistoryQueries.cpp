#include "history/HistoryQueries.h"

#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "system/FileService.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace HistoryQueries {

namespace {

// Another instance writing a run holds the file for a moment; the reader waits that long.
// The reading connection refuses writes through query_only rather than a read-only open: a
// read-only connection that closes last cannot checkpoint, and leaves -wal and -shm behind.
const QString kReadOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
const QString kWriteOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");

// best and best_page at bestColumn and the one after it, whether the engine answered after them.
EngineBest bestFrom(const QSqlQuery &query, int bestColumn)
{
    EngineBest best;
    best.ran = true;
    best.place = query.value(bestColumn).isNull() ? 0 : query.value(bestColumn).toInt();
    best.page = query.value(bestColumn + 1).isNull() ? 0 : query.value(bestColumn + 1).toInt();
    best.unanswered = !query.value(bestColumn + 2).toBool();
    return best;
}

bool validSlot(int engine)
{
    return engine >= 1 && engine <= kEngineCount;
}

// True where the engine of run_engines row alias had a job that was read: found or not found.
// Failed and unfinished jobs say nothing of the place. best_page is kept for every engine found
// in the run, so only one found nowhere needs the seek into jobs' key (a few rows); CASE, unlike
// OR, is sure not to seek for the others: a pair of a thousand runs reads about as fast as without.
QString answered(const char *alias)
{
    return QStringLiteral("CASE WHEN %1.best_page IS NOT NULL THEN 1 ELSE EXISTS (SELECT 1 FROM jobs"
                          " WHERE run_id = %1.run_id AND engine = %1.engine AND outcome IN (%2, %3)) END")
        .arg(QLatin1String(alias))
        .arg(int(JobOutcome::Found))
        .arg(int(JobOutcome::NotFound));
}

// Puts into failure, when asked for, why the file could not be read.
void readFailed(QString *failure, const QSqlDatabase &db, const QSqlError &error)
{
    if (!failure)
        return;
    QString reason;
    const HistoryFault fault = HistoryStore::faultOf(error, reason);
    *failure = HistoryStore::faultText(fault, HistorySchema::pathOf(db), reason, HistoryStore::Side::Reading);
}

// Prepares and runs query on db with the values bound; false, with failure told, when it could not.
bool ask(const QSqlDatabase &db, QSqlQuery &query, const QString &sql,
         const QList<std::pair<QString, QVariant>> &values, QString *failure)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const auto &value : values)
            query.bindValue(value.first, value.second);
        ok = query.exec();
    }
    if (!ok)
        readFailed(failure, db, query.lastError());
    return ok;
}

} // namespace

QDateTime parseTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : time;
}

QList<Pair> pairs(QSqlDatabase &db, QString *failure)
{
    if (!db.isOpen())
        return {};
    // Each pair once from runs_by_pair, then its last run by a seek into the same index, its
    // engines by run_engines' key, and per engine the run before it that the engine answered
    // in, by a walk back along the index that mostly stops at the next run: no sort of the
    // whole table.
    QSqlQuery query(db);
    const QString sql =
        QStringLiteral(
            "WITH pair AS (SELECT address, term, COUNT(*) AS n FROM runs GROUP BY address, term),"
            " latest AS (SELECT p.address, p.term, p.n, (SELECT id FROM runs WHERE address = p.address"
            "   AND term = p.term ORDER BY start_utc DESC, id DESC LIMIT 1) AS id FROM pair AS p)"
            " SELECT l.address, l.term, l.n, r.start_utc, e.engine, e.best, e.best_page, %1, e.name,"
            "  b.best, b.best_page, b.engine, r.address_order"
            " FROM latest AS l JOIN runs AS r ON r.id = l.id"
            " LEFT JOIN run_engines AS e ON e.run_id = r.id"
            " LEFT JOIN run_engines AS b ON b.engine = e.engine AND %1 AND b.run_id = ("
            "  SELECT o.id FROM runs AS o JOIN run_engines AS oe ON oe.run_id = o.id AND oe.engine = e.engine"
            "  WHERE o.address = l.address AND o.term = l.term"
            "   AND (o.start_utc < r.start_utc OR (o.start_utc = r.start_utc AND o.id < r.id)) AND %2"
            "  ORDER BY o.start_utc DESC, o.id DESC LIMIT 1)")
            .arg(answered("e"), answered("oe"));
    if (!ask(db, query, sql, {}, failure))
        return {};
    QList<Pair> pairs;
    QHash<QPair<QString, QString>, qsizetype> index;
    while (query.next()) {
        const QPair<QString, QString> key(query.value(0).toString(), query.value(1).toString());
        auto at = index.find(key);
        if (at == index.end()) {
            at = index.insert(key, pairs.size());
            Pair pair;
            pair.address = key.first;
            pair.term = key.second;
            pair.runs = query.value(2).toInt();
            pair.lastUtc = parseTime(query.value(3).toString());
            pair.addressOrder = query.value(12).toInt();
            pairs.append(pair);
        }
        Pair &pair = pairs[*at];
        const int engine = query.value(4).isNull() ? 0 : query.value(4).toInt();
        if (!validSlot(engine))
            continue;
        pair.last[size_t(engine)] = bestFrom(query, 5);
        pair.names[size_t(engine)] = query.value(8).toString();
        // Only a run that answered is found for the one before: true in the column of answered.
        if (!query.value(11).isNull())
            pair.previous[size_t(engine)] = EngineBest{true, query.value(9).isNull() ? 0 : query.value(9).toInt(),
                                                       query.value(10).isNull() ? 0 : query.value(10).toInt()};
    }
    if (query.lastError().isValid()) {
        readFailed(failure, db, query.lastError());
        return {};
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.lastUtc > b.lastUtc; });
    return pairs;
}

namespace {

// The runs that where picks, with their engines, newest first.
QList<RunSummary> runsWhere(QSqlDatabase &db, const QString &with, const QString &where, const QString &address,
                            const QString &term, QString *failure)
{
    if (!db.isOpen())
        return {};
    QSqlQuery query(db);
    const QString sql = QStringLiteral("%3SELECT r.id, r.start_utc, r.ending, r.pages, e.engine, e.name, e.address,"
                                       " e.best, e.best_page, %1, r.fetch_run, r.address_order,"
                                       " (SELECT count(*) FROM runs AS c WHERE c.fetch_run = r.id), r.address"
                                       " FROM runs AS r LEFT JOIN run_engines AS e ON e.run_id = r.id"
                                       " WHERE %2"
                                       " ORDER BY r.start_utc DESC, r.id DESC, e.engine")
                            .arg(answered("e"), where, with);
    if (!ask(db, query, sql, {{QStringLiteral(":address"), address}, {QStringLiteral(":term"), term}}, failure))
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
            run.fetchRun = query.value(10).isNull() ? 0 : query.value(10).toLongLong();
            run.addressOrder = query.value(11).toInt();
            run.rivals = query.value(12).toInt();
            run.address = query.value(13).toString();
            found.append(run);
        }
        RunSummary &run = found.last();
        const int engine = query.value(4).isNull() ? 0 : query.value(4).toInt();
        if (!validSlot(engine))
            continue;
        run.best[size_t(engine)] = bestFrom(query, 7);
        run.engines.append(EngineRecord{engine, query.value(5).toString(), query.value(6).toString()});
    }
    if (query.lastError().isValid()) {
        readFailed(failure, db, query.lastError());
        return {};
    }
    return found;
}

} // namespace

QList<RunSummary> runs(QSqlDatabase &db, const QString &address, const QString &term, QString *failure)
{
    return runsWhere(db, {}, QStringLiteral("r.address = :address AND r.term = :term"), address, term, failure);
}

QList<RunSummary> fetchRuns(QSqlDatabase &db, const QString &address, const QString &term, QString *failure)
{
    // Each fetch by its own run: a run of the pair is one, or names it.
    return runsWhere(db,
                     QStringLiteral("WITH fetch AS (SELECT DISTINCT coalesce(fetch_run, id) AS id FROM runs"
                                    " WHERE address = :address AND term = :term) "),
                     QStringLiteral("r.id IN (SELECT id FROM fetch) OR r.fetch_run IN (SELECT id FROM fetch)"), address,
                     term, failure);
}

std::optional<RunRecord> run(QSqlDatabase &db, qint64 id, QString *failure)
{
    if (!db.isOpen())
        return std::nullopt;
    const QList<std::pair<QString, QVariant>> key{{QStringLiteral(":id"), id}};
    QSqlQuery query(db);
    if (!ask(db, query,
             QStringLiteral("SELECT start_utc, address, term, pages, ending, fetch_run, address_order FROM runs"
                            " WHERE id = :id"),
             key, failure))
        return std::nullopt;
    if (!query.next()) {
        if (query.lastError().isValid())
            readFailed(failure, db, query.lastError());
        return std::nullopt;
    }
    RunRecord record;
    record.id = id;
    record.startUtc = parseTime(query.value(0).toString());
    record.address = query.value(1).toString();
    record.term = query.value(2).toString();
    record.pagesPerEngine = query.value(3).toInt();
    record.ending = static_cast<RunEnding>(query.value(4).toInt());
    record.fetchRun = query.value(5).isNull() ? 0 : query.value(5).toLongLong();
    record.addressOrder = query.value(6).toInt();

    QSqlQuery engines(db);
    if (!ask(db, engines,
             QStringLiteral("SELECT engine, name, address FROM run_engines WHERE run_id = :id ORDER BY engine"), key,
             failure))
        return std::nullopt;
    while (engines.next())
        record.engines.append(
            EngineRecord{engines.value(0).toInt(), engines.value(1).toString(), engines.value(2).toString()});

    QSqlQuery jobs(db);
    if (!ask(db, jobs,
             QStringLiteral("SELECT engine, page, outcome, reason, http_status, position, overall, link,"
                            " link_count, answer_size FROM jobs WHERE run_id = :id ORDER BY engine, page"),
             key, failure))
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
    for (const QSqlQuery *read : {&engines, &jobs}) {
        if (read->lastError().isValid()) {
            readFailed(failure, db, read->lastError());
            return std::nullopt;
        }
    }
    return record;
}

QList<RunRecord> history(QSqlDatabase &db, const QString &address, const QString &term, QString *failure)
{
    QString failed;
    QList<RunRecord> records;
    const QList<RunSummary> summaries = runs(db, address, term, &failed);
    // The fetches that have other addresses, by their own run: each fetch is told once, whole.
    QList<RunSummary> others;
    if (failed.isEmpty() && std::any_of(summaries.begin(), summaries.end(), [](const RunSummary &run) {
            return run.fetchRun > 0 || run.rivals > 0;
        }))
        others = fetchRuns(db, address, term, &failed);
    QHash<qint64, QList<const RunSummary *>> members;
    for (const RunSummary &other : others)
        members[other.fetchRun > 0 ? other.fetchRun : other.id].append(&other);
    for (auto &fetch : members) {
        std::stable_sort(fetch.begin(), fetch.end(),
                         [](const RunSummary *a, const RunSummary *b) { return a->addressOrder < b->addressOrder; });
    }
    QSet<qint64> told;
    for (auto at = summaries.rbegin(); at != summaries.rend() && failed.isEmpty(); ++at) {
        const qint64 fetch = at->fetchRun > 0 ? at->fetchRun : at->id;
        QList<qint64> ids{at->id};
        if (at->fetchRun > 0 || at->rivals > 0) {
            if (told.contains(fetch))
                continue;
            told.insert(fetch);
            ids.clear();
            for (const RunSummary *member : members.value(fetch))
                ids.append(member->id);
        }
        // A run deleted meanwhile is left out; one that could not be read fails the whole.
        for (qint64 id : ids) {
            if (!failed.isEmpty())
                break;
            if (std::optional<RunRecord> record = run(db, id, &failed))
                records.append(std::move(*record));
        }
    }
    if (failed.isEmpty())
        return records;
    if (failure)
        *failure = failed;
    return {};
}

Bests lastAnswered(QSqlDatabase &db, const QString &address, const QString &term, QString *failure)
{
    Bests found{};
    // runs are newest first: the first answer met per engine is the newest.
    for (const RunSummary &run : runs(db, address, term, failure)) {
        for (int e = 1; e <= kEngineCount; ++e) {
            const EngineBest &best = run.best[size_t(e)];
            if (!found[size_t(e)].ran && best.ran && !best.unanswered)
                found[size_t(e)] = best;
        }
    }
    return found;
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
            if (best.ran && !best.unanswered && best.place > 0)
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

QList<Series> addressSeries(const QList<RunSummary> &runs)
{
    // Each address by the smallest place it had in a list: the own address before the competitors.
    QStringList addresses;
    QHash<QString, int> order;
    QHash<QString, QList<RunSummary>> byAddress;
    for (const RunSummary &run : runs) {
        if (!byAddress.contains(run.address)) {
            addresses.append(run.address);
            order.insert(run.address, run.addressOrder);
        }
        order[run.address] = std::min(order.value(run.address), run.addressOrder);
        byAddress[run.address].append(run);
    }
    std::stable_sort(addresses.begin(), addresses.end(), [&order](const QString &a, const QString &b) {
        return order.value(a) != order.value(b) ? order.value(a) < order.value(b) : a < b;
    });
    QList<Series> lines;
    for (int i = 0; i < int(addresses.size()); ++i) {
        for (Series line : series(byAddress.value(addresses[i]))) {
            line.address = addresses[i];
            line.addressIndex = i;
            lines.append(line);
        }
    }
    return lines;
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

// The statements, prepared once and run in one transaction for each set of values, bound by
// name.
bool deleteInOne(QSqlDatabase &db, const QStringList &statements,
                 const QList<QList<std::pair<QString, QVariant>>> &valueSets)
{
    if (!db.isOpen() || !db.transaction())
        return false;
    std::vector<QSqlQuery> queries;
    queries.reserve(size_t(statements.size()));
    for (const QString &statement : statements) {
        QSqlQuery &query = queries.emplace_back(db);
        if (!query.prepare(statement)) {
            queries.clear();
            db.rollback();
            return false;
        }
    }
    for (const auto &values : valueSets) {
        for (QSqlQuery &query : queries) {
            for (const auto &value : values)
                query.bindValue(value.first, value.second);
            if (!query.exec()) {
                queries.clear();
                db.rollback();
                return false;
            }
        }
    }
    queries.clear();
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

bool deletePair(QSqlDatabase &db, const QString &address, const QString &term, const QList<qint64> &ids)
{
    // The jobs and engines go by name, not through ON DELETE CASCADE, which needs foreign_keys on.
    // Each run by its id, and only while it is of the pair.
    const QString runOfPair = QStringLiteral(
        "(SELECT id FROM runs WHERE id = :id AND address = :address AND term = :term)");
    // The competitors' runs read with it first, while it still names them.
    const QString itsRivals = QStringLiteral("(SELECT id FROM runs WHERE fetch_run = ") + runOfPair + QLatin1Char(')');
    QList<QList<std::pair<QString, QVariant>>> runs;
    for (qint64 id : ids)
        runs.append(
            {{QStringLiteral(":id"), id}, {QStringLiteral(":address"), address}, {QStringLiteral(":term"), term}});
    return deleteInOne(db,
                       {QStringLiteral("DELETE FROM jobs WHERE run_id IN ") + itsRivals,
                        QStringLiteral("DELETE FROM run_engines WHERE run_id IN ") + itsRivals,
                        QStringLiteral("DELETE FROM runs WHERE id IN ") + itsRivals,
                        QStringLiteral("DELETE FROM jobs WHERE run_id = ") + runOfPair,
                        QStringLiteral("DELETE FROM run_engines WHERE run_id = ") + runOfPair,
                        QStringLiteral("DELETE FROM runs WHERE id = :id AND address = :address AND term = :term")},
                       runs);
}

bool deleteRun(QSqlDatabase &db, qint64 id)
{
    return deleteInOne(
        db,
        {QStringLiteral("DELETE FROM jobs WHERE run_id IN (SELECT id FROM runs WHERE fetch_run = :id)"),
         QStringLiteral("DELETE FROM run_engines WHERE run_id IN (SELECT id FROM runs WHERE fetch_run = :id)"),
         QStringLiteral("DELETE FROM runs WHERE fetch_run = :id"),
         QStringLiteral("DELETE FROM jobs WHERE run_id = :id"),
         QStringLiteral("DELETE FROM run_engines WHERE run_id = :id"),
         QStringLiteral("DELETE FROM runs WHERE id = :id")},
        {{{QStringLiteral(":id"), id}}});
}

namespace {

QAtomicInteger<quint64> readerCount;

// The fault's words as the history window tells them.
QString readingText(HistoryFault fault, const QString &path, const QString &reason = {})
{
    return HistoryStore::faultText(fault, path, reason, HistoryStore::Side::Reading);
}

// The connection of that name on the calling thread, opened on the file at path when the file
// is there and holds the tables of this version; unreadable says why it is not open when the
// file is there but cannot be read. Only tables of this version are read, and only they are
// changed: an older file is upgraded by the store first, a newer one is another program's, a
// damaged one the user's to look at; neither is written.
QSqlDatabase connection(const QString &name, const QString &path, bool writing, QString &unreadable)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid())
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    unreadable.clear();
    if (db.isOpen())
        return db;
    const auto refused = [&](HistoryFault fault, const QString &reason = {}) {
        db.close();
        // A file that went away meanwhile is no history, not a fault.
        if (FileService::kindAt(path) != FileService::Kind::None)
            unreadable = readingText(fault, path, reason);
        return db;
    };
    for (bool upgraded = false;; upgraded = true) {
        if (FileService::kindAt(path) == FileService::Kind::None)
            return db;
        if (const HistoryFault fault = HistoryStore::nameFault(path); fault != HistoryFault::None)
            return refused(fault);
        QString reason;
        if (!HistorySchema::openExisting(db, path, writing ? kWriteOptions : kReadOptions))
            return refused(HistoryStore::faultOf(db.lastError(), reason), reason);
        QSqlError error;
        HistorySchema::Contents contents;
        {
            QSqlQuery pragma(db);
            if (!writing && !pragma.exec(QStringLiteral("PRAGMA query_only = ON")))
                return refused(HistoryStore::faultOf(pragma.lastError(), reason), reason);
        }
        if (!HistorySchema::inspect(db, contents, error))
            return refused(HistoryStore::faultOf(error, reason), reason);
        if (contents.version == HistorySchema::Version && contents.ours)
            return db;
        db.close();
        if (contents.empty())
            return db; // made, and never given its tables: nothing stored yet
        if (contents.version > HistorySchema::Version)
            return refused(HistoryFault::Newer);
        if (contents.version < 1 || !contents.ours || upgraded)
            return refused(HistoryFault::Damaged);
        // Older: upgraded through the store, on this thread, then read like any other.
        HistoryStore store(path, name + QStringLiteral("-upgrade"), HistoryStore::Opening::ExistingOnly);
        if (!store.isOpen()) {
            unreadable = readingText(store.fault(), path, store.faultReason());
            return db;
        }
    }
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
            QString unreadable;
            QSqlDatabase db = connection(writing ? writeName : readName, file, writing, unreadable);
            std::function<void()> answer = job(db, unreadable);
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
