#pragma once

#include "shell/frmZLV.h"

#include <QPoint>

class QWidget;
class Seams;

// The main window on screen, its grid holding the job table of all eight engines for the
// given number of pages: engine e on row e, job (p - 1) * 8 + e. The messages of its start
// are forgotten, and it is closed when it goes, unless the test closed it.
class GridWindow
{
public:
    GridWindow(Seams &seams, int pages);
    ~GridWindow();
    GridWindow(const GridWindow &) = delete;
    GridWindow &operator=(const GridWindow &) = delete;

    frmZLV *operator->() { return &window; }
    frmZLV &operator*() { return window; }

    // Where the grid shows cell (row, col): its centre in the grid's viewport.
    QPoint cellCenter(int row, int col);
    QWidget *viewport();

private:
    frmZLV window;
};
