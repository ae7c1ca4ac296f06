#pragma once

#include <QString>

class FlexGrid;
class QWidget;

// What the ranking run reads from and does to the main window.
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
    virtual FlexGrid &grid() = 0;
    virtual QWidget *dialogParent() = 0;
    // Repaints every job's cell from the job table.
    virtual void PaintGrid() = 0;
    virtual void CloseMainWindow() = 0;
    // Hands an address or a "file://" path to the desktop to open with the user's program.
    virtual void HyperJump(const QString &url) = 0;
    // True once the window has been closed; running loops stop then.
    virtual bool windowClosed() const = 0;
};
