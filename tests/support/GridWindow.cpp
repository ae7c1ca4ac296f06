#include "support/GridWindow.h"

#include "run/JobTable.h"
#include "shell/frmZLVTesting.h"
#include "support/Seams.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QTest>

GridWindow::GridWindow(Seams &seams, int pages)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    frmZLVTesting::runState(window).PagesPerEngine = pages;
    window.showEngineRows(BuildJobTable(window, frmZLVTesting::runState(window), QStringLiteral("kaffee")));
    seams.messages.clear();
}

GridWindow::~GridWindow()
{
    // A test may have closed the window itself; it is not closed a second time.
    if (!window.windowClosed())
        window.CloseMainWindow();
}

QPoint GridWindow::cellCenter(int row, int col)
{
    FlexGrid &grid = window.grid();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    EXPECT_TRUE(cell.isValid()) << "cell " << row << ", " << col << " is not on screen";
    return cell.center();
}

QWidget *GridWindow::viewport()
{
    return window.grid().viewport();
}
