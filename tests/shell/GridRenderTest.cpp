#include "run/JobTable.h"
#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <vector>

namespace {

// What the grid shows inside a cell: a pixel clear of the grid lines and of any centred text.
QColor drawnColor(FlexGrid &grid, int row, int col)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    EXPECT_TRUE(cell.isValid()) << "row " << row << " col " << col;
    const QImage image = grid.viewport()->grab().toImage();
    return image.pixelColor(cell.left() + 3, cell.center().y());
}

// Comparing text instead of QColor objects leaves out alpha and colour format, and a failure
// prints readable numbers.
QString rgb(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Holds two expectations for one job result: value is what cellBackColor returns, drawn is the
// colour of the pixel on the screen. A grid that stores the right colour but paints another fails
// only the second.
struct StateCase {
    const char *name;
    QByteArray result;
    std::uint32_t value;
    QColor drawn;
};

// The address occurs in the first answer only.
const QByteArray kFound = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">");
const QByteArray kOther = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.andere.de/\">");

TEST(GridRender, EveryJobStateHasItsValueAndIsDrawnInItsColour)
{
    const StateCase cases[] = {
        {"not requested", QByteArray(), Drawn::White, Drawn::WhiteRgb},
        {"waiting", QByteArrayLiteral("s"), Drawn::Yellow, Drawn::YellowRgb},
        {"failed", QByteArrayLiteral("##TIMEOUT##"), Drawn::Red, Drawn::RedRgb},
        {"found", kFound, Drawn::Green, Drawn::GreenRgb},
        {"not found", kOther, Drawn::Grey, Drawn::GreyRgb},
    };
    RunRig rig;
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.window.show();
    // All eight engines, one page: engine e on row e is job e.
    rig.state.PagesPerEngine = 1;
    rig.window.showEngineRows(BuildJobTable(rig.window, rig.state, QStringLiteral("kaffee")));
    // Jobs count from 1 and the array from 0, so job 3 takes cases[2], the failed one, and shows
    // it in row 3.
    for (int j = 1; j <= 5; ++j)
        rig.state.setJobResult(j, cases[j - 1].result);
    rig.window.PaintGrid();

    FlexGrid &grid = rig.window.grid();
    for (int j = 1; j <= 5; ++j) {
        const StateCase &c = cases[j - 1];
        EXPECT_EQ(grid.cellBackColor(j, 1), c.value) << c.name;
        EXPECT_EQ(rgb(drawnColor(grid, j, 1)), rgb(c.drawn)) << c.name;
    }
}

// A second run with fewer engines and pages leaves nothing of the first on the grid.
struct SecondRunCase : NamedRow {
    // The engines ticked for the second run. The test ticks only the first entry and expects one
    // row per entry, so a case may hold one engine at most.
    std::vector<int> engines;
};

struct SecondRun : ::testing::TestWithParam<SecondRunCase> {};

TEST_P(SecondRun, ClearsTheRowsAndColoursOfTheFirst)
{
    RunRig rig([](const QByteArray &request) {
        // Google's pages hold the address, the others not; Fireball's fail.
        if (request.contains("Host: www.fireball.de"))
            return HttpTestServer::Reply{QByteArray(), HttpTestServer::Fault::CloseWithoutData};
        const bool found = request.contains("Host: www.google.de");
        return HttpTestServer::Reply{HttpTestServer::okResponse(found ? "www.kunde.de" : "www.andere.de")};
    });
    rig.setQuery(QStringLiteral("abc"));
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.window.show();
    FlexGrid &grid = rig.window.grid();

    rig.tickOnly({1, 2, 3});
    rig.setPages(3);
    rig.clickStart();
    // One header row and three engine rows. The checks below make sure that the first run really
    // left grey and red cells, or the second run would have nothing to clear.
    ASSERT_EQ(grid.rows(), 4);
    ASSERT_EQ(grid.cellBackColor(1, 3), Drawn::Grey);
    ASSERT_EQ(grid.cellBackColor(3, 2), Drawn::Red);
    // Page 5 was never asked for: the grid's own background.
    const QString unpainted = rgb(drawnColor(grid, 1, 5));
    // The heights are noted while the rows exist, because the model has no valid index for them
    // once the second run has removed them.
    std::vector<int> oldRowY;
    for (int row = 1; row <= 3; ++row)
        oldRowY.push_back(grid.visualRect(grid.model()->index(row, 1)).center().y());

    // All ticks are taken off first, and the case without an engine stays like this.
    rig.tickOnly(std::initializer_list<int>{});
    if (!GetParam().engines.empty())
        rig.tickOnly({GetParam().engines[0]});
    rig.setPages(1);
    rig.clickStart();

    const int rows = int(GetParam().engines.size());
    ASSERT_EQ(grid.rows(), 1 + rows);
    for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(grid.textAt(row, 0), QStringLiteral("Google.de"));
        EXPECT_EQ(grid.cellBackColor(row, 1), Drawn::Green);
        EXPECT_EQ(rgb(drawnColor(grid, row, 1)), rgb(Drawn::GreenRgb));
        for (int col = 2; col <= 5; ++col) {
            // No stored colour at all, which differs from the white of a cell whose job exists but
            // was not requested.
            EXPECT_FALSE(grid.cellBackColor(row, col).has_value()) << "row " << row << " col " << col;
            EXPECT_EQ(rgb(drawnColor(grid, row, col)), unpainted) << "row " << row << " col " << col;
        }
    }
    // Where the old rows were, no colour of a job is left.
    const QImage image = grid.viewport()->grab().toImage();
    const QString jobColours[] = {rgb(Drawn::YellowRgb), rgb(Drawn::RedRgb), rgb(Drawn::GreenRgb), rgb(Drawn::GreyRgb)};
    // With one engine the old rows 2 and 3 are looked at, with none all three.
    for (int row = rows + 1; row <= 3; ++row) {
        for (int col = 1; col <= 3; ++col) {
            // The x position comes from the header row, the only row sure to exist in both cases;
            // the y position is the one noted before.
            const int x = grid.visualRect(grid.model()->index(0, col)).left() + 3;
            const QString seen = rgb(image.pixelColor(x, oldRowY[size_t(row - 1)]));
            for (const QString &job : jobColours)
                EXPECT_NE(seen, job) << "old row " << row << " col " << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SecondRun,
                         ::testing::Values(SecondRunCase{"OneEngineOnePage", {2}}, SecondRunCase{"NoEngine", {}}),
                         RowName());

} // namespace

namespace {

// A repaint tells the view of each cell that changed once, colour, mark and words together,
// and of no other: the view redraws the cell and tells screen readers once.
TEST(GridRender, ARepaintChangesEachChangedCellOnceAndNoOther)
{
    RunRig rig;
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.window.show();
    rig.state.PagesPerEngine = 1;
    rig.window.showEngineRows(BuildJobTable(rig.window, rig.state, QStringLiteral("kaffee")));
    rig.state.setJobResult(1, QByteArrayLiteral("s"));
    rig.window.PaintGrid();

    FlexGrid &grid = rig.window.grid();
    // Holds the first and last cell of each reported change.
    std::vector<std::pair<QModelIndex, QModelIndex>> changes;
    const QMetaObject::Connection watch = QObject::connect(
        grid.model(), &QAbstractItemModel::dataChanged,
        [&changes](const QModelIndex &from, const QModelIndex &to) { changes.emplace_back(from, to); });

    // Nothing was set since the last call, so this repaint must stay silent. A grid that writes
    // all cells anew would report changes here.
    rig.window.PaintGrid();
    EXPECT_TRUE(changes.empty()) << changes.size() << " changes with nothing new";

    // Going from waiting to found changes the colour, the mark and the tip. One entry with the
    // same cell at both ends proves that the three were written before the single signal went out.
    rig.state.setJobResult(1, kFound);
    rig.window.PaintGrid();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, grid.model()->index(1, 1));
    EXPECT_EQ(changes[0].second, grid.model()->index(1, 1));
    EXPECT_EQ(grid.cellBackColor(1, 1), Drawn::Green);
    EXPECT_EQ(grid.cellSymbol(1, 1), QStringLiteral("✓"));
    EXPECT_EQ(grid.cellTip(1, 1), QStringLiteral("Altavista.de, Seite 1: Adresse gefunden"));
    EXPECT_EQ(rgb(drawnColor(grid, 1, 1)), rgb(Drawn::GreenRgb));
    // The handler refers to the local vector, which is destroyed before the rig and its grid.
    // Disconnecting keeps a late signal from writing into it.
    QObject::disconnect(watch);
}

} // namespace
