#include "run/JobTable.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/GridWindow.h"
#include "support/Seams.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace {

// How the double-click reaches the grid.
enum class Route {
    WindowSystem, // press, release, press, release in quick succession, as the platform reports them
    Widget,       // the events a widget gets from such a pair: click, double-click, release
};

void PrintTo(Route route, std::ostream *os)
{
    *os << (route == Route::WindowSystem ? "WindowSystem" : "Widget");
}

class GridDoubleClickTest : public ::testing::TestWithParam<Route>
{
protected:
    void doubleClickCell(int row, int col)
    {
        const QPoint center = window.cellCenter(row, col);
        QWidget *viewport = window.viewport();
        if (GetParam() == Route::WindowSystem) {
            // Events sent to the window handle pass through Qt's own dispatch, which finds the
            // target widget and recognises the double-click. The point must therefore be in window
            // coordinates, not in those of the viewport.
            QWindow *handle = window->windowHandle();
            const QPoint at = handle->mapFromGlobal(viewport->mapToGlobal(center));
            QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, center);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, center);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, center);
        }
        QCoreApplication::processEvents();
    }

    Seams seams;
    // All eight engines, one page.
    GridWindow window{seams, 1};
};

TEST_P(GridDoubleClickTest, SavesOnePageAndOpensOneWindow)
{
    const QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g');
    frmZLVTesting::runState(*window).setJobResult(2, answer); // engine 2, page 1
    window->PaintGrid();

    doubleClickCell(2, 1);
    EXPECT_EQ(seams.opened.size(), 1) << seams.opened.join(QLatin1Char(' ')).toStdString();
    // Joining the names makes a surplus file fail the comparison and show up in the message.
    EXPECT_EQ(
        QDir(seams.folder()).entryList({QStringLiteral("*.html")}, QDir::Files).join(QLatin1Char(' ')).toStdString(),
        "1.html");
    EXPECT_TRUE(seams.messages.empty());

    // The next double-click is a click of its own again.
    doubleClickCell(2, 1);
    // The list is not cleared in between, so two means exactly one more.
    EXPECT_EQ(seams.opened.size(), 2);
}

TEST_P(GridDoubleClickTest, ExplainsAnUnfinishedCellOnce)
{
    // Job 3 is engine 3 on page 1, drawn in row 3, column 1.
    frmZLVTesting::runState(*window).setJobResult(3, QByteArrayLiteral("s"));
    window->PaintGrid();
    doubleClickCell(3, 1);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, RunText::PageWait);
}

INSTANTIATE_TEST_SUITE_P(Routes, GridDoubleClickTest, ::testing::Values(Route::WindowSystem, Route::Widget),
                         [](const auto &row) { return row.param == Route::WindowSystem ? "WindowSystem" : "Widget"; });

} // namespace
