#pragma once

#include "model/RunRecord.h"

#include <QString>

// verlauf.sqlite files for the tests, written with plain SQL as the store writes them.

// A new file with the current tables, in WAL mode as the store keeps it.
void createHistoryFile(const QString &path);
// Adds run with its engines and jobs; run_engines.best is the engine's smallest overall place
// among its found jobs, best_page its smallest found page (NULL when none). Returns its id.
qint64 addRun(const QString &path, const RunRecord &run);

// A run at utc ("2026-12-01T10:00:00.000Z") of engines (slot and name) with pages pages each,
// every job not found, with ten result links on its page.
RunRecord sampleRun(const QString &address, const QString &term, const QString &utc, const QList<EngineRecord> &engines,
                    int pages);
// Engine's job of page: found at place position on the page, overall among its pages.
void setFound(RunRecord &run, int engine, int page, int position, int overall, const QString &link);
// Engine's job of page: failed for reason.
void setFailed(RunRecord &run, int engine, int page, const QString &reason);

// Engine's job of page: unfinished, as a run that was stopped leaves it.
void setUnfinished(RunRecord &run, int engine, int page);

// A count of one table.
int rowsIn(const QString &path, const QString &table);
