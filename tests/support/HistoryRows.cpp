/*
 * Writes run records straight into a history file with SQL of its own, so tests can prepare a file
 * without the code that normally saves runs. createHistoryFile has to come first, as addRun and
 * rowsIn expect the tables to exist. A record is usually built with sampleRun, where every job is
 * NotFound, then changed job by job with setFound, setFailed or setUnfinished, and stored with
 * addRun. Each access to the file goes through withFile, which opens and removes a connection for
 * that one piece of work.
 */
#include "support/HistoryRows.h"

#include "history/HistorySchema.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

namespace {

// Runs work on a connection of its own to path, removed again afterwards.
void withFile(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    // The name is fixed, so calls must not be nested: work must not call withFile again, or the
    // inner call would replace the connection in use.
    const QString name = QStringLiteral("test-history-rows");
    {
        // The block ends the life of db before removeDatabase, which expects no object to refer to
        // the connection any more. Queries made inside work are gone by then too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void run(QSqlQuery &query)
{
    // The results of prepare are not looked at by the callers; a statement that could not be
    // prepared shows up here, when exec fails.
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " in " << query.lastQuery().toStdString();
}

QVariant nullable(int value)
{
    // Zero or less means that there is no place, and is stored as a NULL of type int.
    return value > 0 ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// An empty text is stored as '', never as NULL.
QVariant text(const QString &value)
{
    return QVariant(value.isNull() ? QStringLiteral("") : value);
}

JobRecord *jobOf(RunRecord &run, int engine, int page)
{
    // The pointer leads into run.jobs itself, so a change through it changes the record; it holds
    // only until jobs are added or removed.
    for (JobRecord &job : run.jobs) {
        if (job.engine == engine && job.page == page)
            return &job;
    }
    ADD_FAILURE() << "no job for engine " << engine << " page " << page;
    return nullptr;
}

} // namespace

void createHistoryFile(const QString &path)
{
    withFile(path, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        // SQLite records WAL mode in the file itself, so connections opened later use it too. The
        // mode cannot be changed to WAL inside a transaction, so this stands alone before the
        // tables.
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        for (const QString &statement : HistorySchema::createStatements())
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
    });
}

qint64 addRun(const QString &path, const RunRecord &record)
{
    qint64 id = 0;
    withFile(path, [&](QSqlDatabase &db) {
        // One transaction holds the run, its engines and its jobs, so another reader of the file
        // sees all of them or none.
        EXPECT_TRUE(db.transaction());
        QSqlQuery runs(db);
        runs.prepare(QStringLiteral("INSERT INTO runs (start_utc, address, term, pages, ending)"
                                    " VALUES (?, ?, ?, ?, ?)"));
        // Always UTC and always the same width, so that comparing the texts also compares the
        // times.
        runs.addBindValue(record.startUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
        runs.addBindValue(text(record.address));
        runs.addBindValue(text(record.term));
        runs.addBindValue(record.pagesPerEngine);
        runs.addBindValue(int(record.ending));
        run(runs);
        // The engine and job rows below carry this id, so the run has to be inserted first.
        id = runs.lastInsertId().toLongLong();
        for (const EngineRecord &engine : record.engines) {
            int best = 0;
            int bestPage = 0;
            // best is the smallest overall place, best_page the first page with a hit, and they
            // may come from different jobs. Found on page 1 without a place (overall 0), on page 2
            // at 17 and on page 3 at 22 gives best 17 and best_page 1. Without a hit both stay 0
            // and are stored as NULL.
            for (const JobRecord &job : record.jobs) {
                if (job.engine != engine.engine || job.outcome != JobOutcome::Found)
                    continue;
                if (job.overall > 0 && (best == 0 || job.overall < best))
                    best = job.overall;
                if (bestPage == 0 || job.page < bestPage)
                    bestPage = job.page;
            }
            QSqlQuery engines(db);
            engines.prepare(QStringLiteral("INSERT INTO run_engines (run_id, engine, name, address, best, best_page)"
                                           " VALUES (?, ?, ?, ?, ?, ?)"));
            engines.addBindValue(id);
            engines.addBindValue(engine.engine);
            engines.addBindValue(text(engine.name));
            engines.addBindValue(text(engine.address));
            engines.addBindValue(nullable(best));
            engines.addBindValue(nullable(bestPage));
            run(engines);
        }
        for (const JobRecord &job : record.jobs) {
            QSqlQuery jobs(db);
            jobs.prepare(QStringLiteral("INSERT INTO jobs (run_id, engine, page, outcome, reason, http_status,"
                                        " position, overall, link, link_count, answer_size)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // The order here must match the column list above, since the values are bound by
            // position.
            for (const QVariant &value :
                 {QVariant(id), QVariant(job.engine), QVariant(job.page), QVariant(int(job.outcome)), text(job.reason),
                  QVariant(job.httpStatus), QVariant(job.position), QVariant(job.overall), text(job.link),
                  QVariant(job.linkCount), QVariant(job.answerSize)})
                jobs.addBindValue(value);
            run(jobs);
        }
        EXPECT_TRUE(db.commit());
    });
    return id;
}

RunRecord sampleRun(const QString &address, const QString &term, const QString &utc, const QList<EngineRecord> &engines,
                    int pages)
{
    RunRecord run;
    // The text needs its closing Z to be read as UTC; without it Qt takes the time as local.
    run.startUtc = QDateTime::fromString(utc, Qt::ISODateWithMs);
    run.address = address;
    run.term = term;
    run.pagesPerEngine = pages;
    run.engines = engines;
    // Jobs run page by page, with all engines inside a page: engines 2 and 3 over two pages give
    // 2/1, 3/1, 2/2, 3/2.
    for (int p = 1; p <= pages; ++p) {
        for (const EngineRecord &engine : engines) {
            JobRecord job;
            job.engine = engine.engine;
            job.page = p;
            job.outcome = JobOutcome::NotFound;
            job.httpStatus = 200;
            job.linkCount = 10;
            job.answerSize = 1000;
            run.jobs.append(job);
        }
    }
    return run;
}

void setFound(RunRecord &run, int engine, int page, int position, int overall, const QString &link)
{
    // When there is no such job, jobOf has already failed the test and the record stays as it was.
    // The HTTP status, link count and size keep their values from before.
    if (JobRecord *job = jobOf(run, engine, page)) {
        job->outcome = JobOutcome::Found;
        job->position = position;
        job->overall = overall;
        job->link = link;
    }
}

void setFailed(RunRecord &run, int engine, int page, const QString &reason)
{
    if (JobRecord *job = jobOf(run, engine, page)) {
        job->outcome = JobOutcome::Failed;
        job->reason = reason;
        job->httpStatus = 0;
        // -1 says that no links were counted, unlike 0, which is a count. Position, overall and
        // link are not reset, so call this on a job that was not set to found before.
        job->linkCount = -1;
        job->answerSize = 0;
    }
}

void setUnfinished(RunRecord &run, int engine, int page)
{
    if (JobRecord *job = jobOf(run, engine, page)) {
        job->outcome = JobOutcome::Unfinished;
        job->reason = QStringLiteral("nicht beendet (Abfrage angehalten)");
        job->httpStatus = 0;
        job->linkCount = -1;
        job->answerSize = 0;
    }
}

int rowsIn(const QString &path, const QString &table)
{
    // Stays -1 when the query fails, for instance for an unknown table, so that this differs from
    // an empty table's 0.
    int count = -1;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // The table names are the test's own literals.
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
            count = query.value(0).toInt();
    });
    return count;
}
