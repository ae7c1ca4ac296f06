#include "history/HistorySchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace HistorySchema {

QStringList createStatements()
{
    // Times are UTC in ISO 8601 with milliseconds ("2026-12-19T01:02:03.456Z"), so they sort as text.
    // Outcomes and endings are the numbers of JobOutcome and RunEnding.
    return {
        QStringLiteral("CREATE TABLE runs ("
                       " id INTEGER PRIMARY KEY,"
                       " start_utc TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " term TEXT NOT NULL,"
                       " pages INTEGER NOT NULL,"
                       " ending INTEGER NOT NULL,"
                       " fetch_run INTEGER REFERENCES runs (id) ON DELETE CASCADE,"
                       " address_order INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX runs_by_pair ON runs (address, term, start_utc)"),
        // fetch_run: for a competitor's address, the run of the user's own address whose pages its
        // places were read from; NULL for that run itself and for a run without competitors.
        // address_order: 0 the own address, 1..5 the competitors in the list's order.
        QStringLiteral("CREATE INDEX runs_by_fetch ON runs (fetch_run) WHERE fetch_run IS NOT NULL"),
        // best: the engine's best overall place in the run (NULL when none is known); best_page:
        // its first page that held the address (NULL when none did). Kept with the run, so the
        // history window need not read every job.
        QStringLiteral("CREATE TABLE run_engines ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " address TEXT NOT NULL,"
                       " best INTEGER,"
                       " best_page INTEGER,"
                       " PRIMARY KEY (run_id, engine)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE jobs ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " engine INTEGER NOT NULL,"
                       " page INTEGER NOT NULL,"
                       " outcome INTEGER NOT NULL,"
                       " reason TEXT NOT NULL DEFAULT '',"
                       " http_status INTEGER NOT NULL DEFAULT 0,"
                       " position INTEGER NOT NULL DEFAULT 0,"
                       " overall INTEGER NOT NULL DEFAULT 0,"
                       " link TEXT NOT NULL DEFAULT '',"
                       " link_count INTEGER NOT NULL DEFAULT -1,"
                       " answer_size INTEGER NOT NULL DEFAULT 0,"
                       " PRIMARY KEY (run_id, engine, page)) WITHOUT ROWID"),
        QStringLiteral("PRAGMA user_version = 3"),
    };
}

bool inspect(QSqlDatabase &db, Contents &contents, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version),"
                                   " (SELECT count(*) FROM sqlite_master WHERE type = 'table'),"
                                   " (SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                                   "  AND name IN ('runs', 'run_engines', 'jobs'))"))
        || !query.next()) {
        error = query.lastError();
        return false;
    }
    contents.version = query.value(0).toInt();
    contents.tables = query.value(1).toInt();
    contents.ours = query.value(2).toInt() == 3;
    return true;
}

bool openExisting(QSqlDatabase &db, const QString &path, const QString &options)
{
    // SQLite creates a missing file unless told otherwise, and only a URI tells it: mode=rw
    // opens for reading and writing what is there. The path is percent-encoded, so '?', '#'
    // and '%' in a folder's name stay part of it.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(options.isEmpty() ? QStringLiteral("QSQLITE_OPEN_URI")
                                           : options + QStringLiteral(";QSQLITE_OPEN_URI"));
    return db.open();
}

QString pathOf(const QSqlDatabase &db)
{
    const QString name = db.databaseName();
    if (!name.startsWith(QStringLiteral("file:")))
        return name;
    QUrl uri(name);
    uri.setQuery(QString());
    return uri.toLocalFile();
}

} // namespace HistorySchema
