#include "platform/FlexGrid.h"
#include "run/JobTable.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "support/Seams.h"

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
    void SetUp() override
    {
        window = std::make_unique<frmZLV>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->runState().PagesPerEngine = 1;
        BuildJobTable(*window, window->runState(), QStringLiteral("kaffee"));
        seams.messages.clear();
    }

    void TearDown() override
    {
        if (window && !window->windowClosed())
            window->CloseMainWindow();
    }

    void doubleClickCell(int row, int col)
    {
        FlexGrid *grid = window->findChild<FlexGrid *>(QStringLiteral("gridOutput"));
        ASSERT_NE(grid, nullptr);
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        ASSERT_TRUE(cell.isValid());
        QWidget *viewport = grid->viewport();
        if (GetParam() == Route::WindowSystem) {
            QWindow *handle = window->windowHandle();
            const QPoint at = handle->mapFromGlobal(viewport->mapToGlobal(cell.center()));
            QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell.center());
        }
        QCoreApplication::processEvents();
    }

    Seams seams;
    std::unique_ptr<frmZLV> window;
};

TEST_P(GridDoubleClickTest, SavesOnePageAndOpensOneWindow)
{
    const QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g');
    window->runState().setJobResult(2, answer); // engine 2, page 1
    window->PaintGrid();

    doubleClickCell(2, 1);
    EXPECT_EQ(seams.opened.size(), 1) << seams.opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QDir(seams.folder()).entryList({QStringLiteral("*.html")}, QDir::Files).join(QLatin1Char(' ')).toStdString(),
              "1.html");
    EXPECT_TRUE(seams.messages.empty());

    // The next double-click is a click of its own again.
    doubleClickCell(2, 1);
    EXPECT_EQ(seams.opened.size(), 2);
}

TEST_P(GridDoubleClickTest, ExplainsAnUnfinishedCellOnce)
{
    window->runState().setJobResult(3, QByteArrayLiteral("s"));
    window->PaintGrid();
    doubleClickCell(3, 1);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, RunText::PageWait);
}

INSTANTIATE_TEST_SUITE_P(Routes, GridDoubleClickTest, ::testing::Values(Route::WindowSystem, Route::Widget),
                         [](const auto &row) { return row.param == Route::WindowSystem ? "WindowSystem" : "Widget"; });

} // namespace
