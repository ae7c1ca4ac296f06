#include "history/HistoryGrid.h"

#include "history/CsvExport.h"
#include "history/HistoryWindowText.h"
#include "run/CellText.h"
#include "run/GridPainter.h"
#include "system/GridCells.h"

#include <algorithm>

namespace HistoryGrid {

namespace {

QString engineName(const RunRecord &run, int engine)
{
    for (const EngineRecord &e : run.engines) {
        if (e.engine == engine)
            return e.name;
    }
    return QString();
}

// The cell's words as the main grid has them, from what was kept of it.
QString tipOf(const RunRecord &run, const JobRecord &job)
{
    const QString engine = engineName(run, job.engine);
    // A negative count means the number of links was not kept; 0 is a real count and gets its own
    // wording below.
    const bool linksKnown = job.linkCount >= 0;
    switch (job.outcome) {
    case JobOutcome::Failed:
        return CellText::cell(engine, job.page, job.reason);
    case JobOutcome::Unfinished:
        return CellText::cell(engine, job.page, CellText::Unfinished);
    case JobOutcome::NotFound:
        if (!linksKnown)
            return CellText::cell(engine, job.page, CellText::NotFound);
        if (job.linkCount == 0)
            return CellText::cell(engine, job.page, CellText::NotFound, CellText::NoResultLinks);
        return CellText::cell(engine, job.page, CellText::NotFound, CellText::linksOnPage(job.linkCount));
    case JobOutcome::Found:
        break;
    }
    // Without a link count the tip says only that the address was found, even if the job has a
    // position.
    if (!linksKnown)
        return CellText::cell(engine, job.page, CellText::Found);
    // With the links counted but no position, the address was found outside them.
    const QString said = job.position > 0 ? CellText::foundAt(job.position, job.overall, job.link)
                                          : CellText::FoundOutsideLinks;
    return CellText::cell(engine, job.page, said, CellText::linksOnPage(job.linkCount));
}

} // namespace

// The row follows the order of run.engines, not the slot number: with slots 1, 4 and 6, slot 4 is
// at index 1 and gets row 2.
int rowOf(const RunRecord &run, int engine)
{
    for (qsizetype r = 0; r < run.engines.size(); ++r) {
        if (run.engines[r].engine == engine)
            return int(r) + 1;
    }
    return 0;
}

void paint(const RunRecord &run, GridCells &grid)
{
    for (const JobRecord &job : run.jobs) {
        const int row = rowOf(run, job.engine);
        // A job whose engine is not listed in the run has no row and is skipped.
        if (row == 0)
            continue;
        // The setters below take no coordinates, so row and column must be chosen first. Page 1 is
        // column 1.
        grid.setRow(row);
        grid.setCol(job.page);
        switch (job.outcome) {
        case JobOutcome::Found:
            grid.setCellBackColor(CellColor::Green);
            grid.setCellSymbol(CellText::FoundMark);
            break;
        case JobOutcome::NotFound:
            grid.setCellBackColor(CellColor::Grey);
            grid.setCellSymbol(CellText::NotFoundMark);
            break;
        case JobOutcome::Failed:
            grid.setCellBackColor(CellColor::Red);
            grid.setCellSymbol(CellText::FailedMark);
            break;
        case JobOutcome::Unfinished:
            grid.setCellBackColor(CellColor::Yellow);
            grid.setCellSymbol(CellText::LoadingMark);
            break;
        }
        grid.setCellTip(tipOf(run, job));
    }
}

QString cellWord(const JobRecord &job, bool running)
{
    switch (job.outcome) {
    case JobOutcome::Found:
        if (job.position <= 0)
            return HistoryWindowText::Found;
        // Position 4 with overall 14 shows both numbers; with overall 4, or 0 for unknown, the
        // position alone is enough.
        if (job.overall > 0 && job.overall != job.position)
            return HistoryWindowText::placeOverall(job.position, job.overall);
        return HistoryWindowText::place(job.position);
    case JobOutcome::NotFound:
        return HistoryWindowText::NotFound;
    case JobOutcome::Failed:
        return HistoryWindowText::Failed;
    case JobOutcome::Unfinished:
        break;
    }
    return running ? HistoryWindowText::StillLoading : HistoryWindowText::Unfinished;
}

QString clipboardText(const RunRecord &run, bool running)
{
    return clipboardText(run, running, MoreColumns{});
}

QString clipboardText(const RunRecord &run, bool running, const MoreColumns &more)
{
    if (run.jobs.isEmpty())
        return QString();
    int pages = run.pagesPerEngine;
    for (const JobRecord &job : run.jobs)
        pages = std::max(pages, job.page);
    const QChar tab(QLatin1Char('\t'));
    const QChar end(QLatin1Char('\n'));
    QString text = QStringLiteral("Suchmaschine");
    for (int p = 1; p <= pages; ++p)
        text += tab + HistoryWindowText::page(p);
    for (const QString &header : more.headers)
        text += tab + header;
    text += end;
    for (const EngineRecord &engine : run.engines) {
        QStringList cells(pages);
        for (const JobRecord &job : run.jobs) {
            if (job.engine == engine.engine && job.page >= 1 && job.page <= pages)
                cells[job.page - 1] = cellWord(job, running);
        }
        // Pasted into a spreadsheet, each cell must stay text.
        text += CsvExport::notAFormula(engine.name);
        const QStringList extra = more.cells.value(engine.engine);
        for (qsizetype c = 0; c < more.headers.size(); ++c)
            cells << (c < extra.size() ? extra[c] : QString());
        for (const QString &cell : cells)
            text += tab + CsvExport::notAFormula(cell);
        text += end;
    }
    return text;
}

} // namespace HistoryGrid
