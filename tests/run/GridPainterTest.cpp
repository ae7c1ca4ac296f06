#include "platform/FlexGrid.h"
#include "run/GridPainter.h"
#include "support/CellColors.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

namespace {

// Engines 2 and 5 enabled in rows 1 and 2, three pages each.
class GridPainterTest : public ::testing::Test
{
protected:
    RunState state;
    FlexGrid grid;
    GridPainter painter;

    void SetUp() override
    {
        grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
        grid.addItem(QStringLiteral("Google.de"));
        grid.addItem(QStringLiteral("Excite.de"));
        state.EngineEnabled[2] = 1;
        state.EngineEnabled[5] = 1;
        state.EngineRow[2] = 1;
        state.EngineRow[5] = 2;
        state.PagesPerEngine = 3;
        int j = 1;
        for (int p = 1; p <= 3; ++p) {
            for (int e : {2, 5}) {
                state.JobEngine[j] = e;
                state.JobPage[j] = p;
                ++j;
            }
        }
        state.JobCount = 6;
    }

    std::optional<std::uint32_t> colorAt(int job)
    {
        return grid.cellBackColor(state.EngineRow[state.JobEngine[job]], state.JobPage[job]);
    }
};

TEST_F(GridPainterTest, ColoursEachMarkerAndVerdict)
{
    const QByteArray page = QByteArrayLiteral("HTTP/1.0 200 OK\r\nLocation: http://www.Example.de/\r\n\r\n<a href=\"http://www.kunde.de/\">");
    struct Case {
        QByteArray result;
        QString address;
        std::uint32_t color;
    };
    const Case cases[] = {
        {QByteArray(), QStringLiteral("www.kunde.de"), Drawn::White},
        {JobMarker::Waiting, QStringLiteral("s"), Drawn::Yellow},
        {JobMarker::Timeout, QStringLiteral("TIMEOUT"), Drawn::Red},
        {page, QStringLiteral("www.kunde.de"), Drawn::Green},
        {page, QStringLiteral("www.andere.de"), Drawn::Grey},
        {page, QString(), Drawn::Green},                              // the empty text occurs anywhere
        {page, QStringLiteral("http://"), Drawn::Green},              // the initial field text
        {page, QStringLiteral("www.example.de"), Drawn::Grey},        // case matters
        {page, QStringLiteral("http://www.Example.de/"), Drawn::Green}, // headers count too
        {QByteArrayLiteral("x m\xfcller.de y"), QStringLiteral("müller.de"), Drawn::Green}, // same code page
        {QByteArrayLiteral("x ?.de y"), QStringLiteral("\u4e2d.de"), Drawn::Grey},         // not in the code page
    };
    for (const Case &c : cases) {
        state.setJobResult(3, c.result);
        painter.PaintGrid(state, grid, c.address);
        EXPECT_EQ(colorAt(3), c.color) << c.result.left(20).constData() << " / " << c.address.toStdString();
    }
}

TEST_F(GridPainterTest, PaintsOnlyTheRunsJobsAndFollowsAddressEdits)
{
    const QByteArray page = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nwww.kunde.de");
    for (int j = 1; j <= 6; ++j)
        state.setJobResult(j, page);
    state.setJobResult(6, JobMarker::Waiting);
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de"));
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(colorAt(j), Drawn::Green);
    EXPECT_EQ(colorAt(6), Drawn::Yellow);
    // Pages above the page count, the name column and the header stay unpainted.
    for (int row = 0; row <= 2; ++row) {
        for (int col : {0, 4, 5, 6})
            EXPECT_FALSE(grid.cellBackColor(row, col).has_value());
    }
    // The last painted job is the current cell.
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 3);

    // The verdict follows the address and a changed answer.
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de/x"));
    EXPECT_EQ(colorAt(1), Drawn::Grey);
    state.setJobResult(1, page + "/x");
    painter.PaintGrid(state, grid, QStringLiteral("www.kunde.de/x"));
    EXPECT_EQ(colorAt(1), Drawn::Green);
    EXPECT_EQ(colorAt(2), Drawn::Grey);
}

TEST_F(GridPainterTest, PaintsNoCellWithoutAJobOfAnEngineInTheRun)
{
    for (int j = 1; j <= 6; ++j)
        state.setJobResult(j, JobMarker::Timeout);
    // No jobs at all: the rows stay as they are.
    state.JobCount = 0;
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    for (int row = 0; row <= 2; ++row) {
        for (int col = 0; col <= 6; ++col)
            EXPECT_FALSE(grid.cellBackColor(row, col).has_value()) << "row " << row << " col " << col;
    }
    // Engine 5 is not in the run: its jobs are skipped, engine 2's are painted.
    state.JobCount = 6;
    state.EngineEnabled[5] = 0;
    painter.PaintGrid(state, grid, QStringLiteral("x"));
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(grid.cellBackColor(1, col), Drawn::Red) << "col " << col;
        EXPECT_FALSE(grid.cellBackColor(2, col).has_value()) << "col " << col;
    }
}

} // namespace
