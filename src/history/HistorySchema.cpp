#include "history/HistorySchema.h"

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
                       " ending INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX runs_by_pair ON runs (address, term, start_utc)"),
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
        QStringLiteral("PRAGMA user_version = 2"),
    };
}

} // namespace HistorySchema
