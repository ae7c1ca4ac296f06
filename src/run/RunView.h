#pragma once

#include "model/RunRecord.h"
#include "run/CellTally.h"

#include <QString>
#include <QStringList>

// What the ranking run reads from and does to the main window. The run never reaches a
// widget itself: it asks and tells through this.
class RunView
{
public:
    virtual ~RunView() = default;

    virtual QString queryText() const = 0;
    virtual int pageIndex() const = 0;               // selected entry of the page list, 0-based
    virtual bool engineTicked(int engine) const = 0; // engine 1..8
    virtual QString addressText() const = 0;
    virtual void focusQuery() = 0;
    virtual void setStatusText(const QString &text) = 0;
    // How far the run is, beside the status text: "12 von 40", and its summary at the end.
    virtual void setProgressText(const QString &text) = 0;
    // The grid's rows below its header, one per engine name, in this order.
    virtual void showEngineRows(const QStringList &engineNames) = 0;
    // A message box with an OK button, titled with the program's name.
    virtual void showMessage(const QString &text) = 0;
    // A message box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title) = 0;
    // Repaints every job's cell from the job table.
    virtual void PaintGrid() = 0;
    // What the last PaintGrid showed.
    virtual CellTally cellTally() const = 0;
    virtual void CloseMainWindow() = 0;
    // Hands an address to the desktop to open with the user's program.
    virtual void HyperJump(const QString &url) = 0;
    // Hands a local file to the desktop to open with the user's program.
    virtual void openFile(const QString &path) = 0;
    // True once the window has been closed; running loops stop then.
    virtual bool windowClosed() const = 0;
    // A run that began has ended: told once per run, after the links of its answers are read
    // (or after a bounded wait for them), so that what its cells show can be kept.
    virtual void runEnded(RunEnding) {}
};
