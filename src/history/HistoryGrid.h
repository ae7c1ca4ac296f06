#pragma once

#include "model/RunRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

class GridCells;

// A kept run shown again as the main window's grid shows a run: row r + 1 for the run's
// engine r, a column per page, and each cell with the colour, the mark and the words its cell
// had. Also the grid as text for the clipboard.
namespace HistoryGrid {

// The grid row of engine slot, 1-based; 0 when the run did not ask it.
int rowOf(const RunRecord &run, int engine);

// Colours, marks and words of every job's cell.
void paint(const RunRecord &run, GridCells &grid);

// What a cell showed, in a word or two: "Platz 4", "Platz 4 (insgesamt 14)" (place on the
// page, and among the engine's pages when that differs), "gefunden" (no place known),
// "nicht gefunden", "fehlgeschlagen", and for a job without its result "wird geladen" while
// the run goes, else "nicht beendet".
QString cellWord(const JobRecord &job, bool running);

// The grid as tab-separated text, each row ending in "\n": a header row "Suchmaschine", "Seite
// 1" ... up to the run's pages, then one row per engine with its name and each page's word
// (empty for a page it has no job for), each cell as CsvExport::notAFormula leaves it. Empty
// when the run has no jobs.
QString clipboardText(const RunRecord &run, bool running);

// Columns after the pages: their headers, and each engine slot's cells in their order.
struct MoreColumns {
    QStringList headers;
    QMap<int, QStringList> cells;
};
// The same with the columns of more after the pages; an engine without cells leaves them empty.
QString clipboardText(const RunRecord &run, bool running, const MoreColumns &more);

} // namespace HistoryGrid
