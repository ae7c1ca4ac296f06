#include "model/RunState.h"
#include "run/GridPainter.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Spoken.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Colour, tool tip and spoken text of one cell, side by side.
struct Cell {
    // Empty while no paint has coloured the cell, so a skipped cell cannot pass for a white one.
    std::optional<std::uint32_t> color;
    std::string tip;
    std::string said;
};

// The values are copies: a Cell taken after one paint can still be compared once later paints have
// changed the grid.
Cell cellAt(FlexGrid &grid, int row, int col)
{
    return {grid.cellBackColor(row, col), grid.model()->index(row, col).data(Qt::ToolTipRole).toString().toStdString(),
            spoken(grid, row, col)};
}

// One answer, painted against an address and then against the address as edited afterwards.
struct EditCase : NamedRow {
    const char *before;
    const char *after;
    // Colours are numbers with red in the lowest byte: 52224 is 204 * 256, a green of 204, and
    // 10066329 has 153 in each of its three bytes, a grey.
    std::uint32_t colorBefore;
    const char *wordsBefore;
    std::uint32_t colorAfter;
    const char *wordsAfter;
};

struct AddressEditedAfterTheRun : ::testing::TestWithParam<EditCase> {};

// Google.de's first page in row 1, Excite.de's in row 2: both hold the same answer.
TEST_P(AddressEditedAfterTheRun, CellsSayWhatTheirColourShows)
{
    const EditCase &c = GetParam();
    RunState state;
    FlexGrid grid;
    GridPainter painter;
    grid.setFormatString(QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5| "));
    grid.addItem(QStringLiteral("Google.de"));
    grid.addItem(QStringLiteral("Excite.de"));
    state.EngineTable[2][1] = QStringLiteral("Google.de");
    state.EngineTable[5][1] = QStringLiteral("Excite.de");
    // Engine 2 gets row 1 and job 1, engine 5 gets row 2 and job 2; page 1 puts both cells into
    // column 1.
    for (int e : {2, 5}) {
        state.EngineEnabled[size_t(e)] = 1;
        state.EngineRow[size_t(e)] = e == 2 ? 1 : 2;
        const int job = e == 2 ? 1 : 2;
        state.JobEngine[size_t(job)] = e;
        state.JobPage[size_t(job)] = 1;
        // Nothing reads the links of these answers, so the expected words stop at the verdict and
        // name no place among the results.
        state.setJobResult(job, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">"));
    }
    state.PagesPerEngine = 1;
    state.JobCount = 2;

    painter.PaintGrid(state, grid, QString::fromUtf8(c.before));
    const std::string engines[] = {"Google.de", "Excite.de"};
    for (int row = 1; row <= 2; ++row) {
        const std::string words = engines[row - 1] + ", Seite 1: " + c.wordsBefore;
        const Cell cell = cellAt(grid, row, 1);
        EXPECT_EQ(cell.color, c.colorBefore) << "row " << row;
        EXPECT_EQ(cell.tip, words) << "row " << row;
        EXPECT_EQ(cell.said, words) << "row " << row;
    }

    // The next paint after the edit: as often as the run would paint.
    for (int paint = 1; paint <= 2; ++paint) {
        // The second round paints with nothing changed: the new verdict must not fall back to the
        // one from before the edit.
        painter.PaintGrid(state, grid, QString::fromUtf8(c.after));
        for (int row = 1; row <= 2; ++row) {
            const std::string words = engines[row - 1] + ", Seite 1: " + c.wordsAfter;
            const Cell cell = cellAt(grid, row, 1);
            EXPECT_EQ(cell.color, c.colorAfter) << "row " << row << ", paint " << paint;
            EXPECT_EQ(cell.tip, words) << "row " << row << ", paint " << paint;
            EXPECT_EQ(cell.said, words) << "row " << row << ", paint " << paint;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, AddressEditedAfterTheRun,
    ::testing::Values(EditCase{"FoundTurnsGrey", "www.kunde.de", "www.kunde.de/impressum", 52224, "Adresse gefunden",
                               10066329, "Adresse nicht gefunden"},
                      EditCase{"GreyTurnsFound", "www.andere.de", "www.kunde.de", 10066329, "Adresse nicht gefunden",
                               52224, "Adresse gefunden"},
                      EditCase{"FoundTurnsGreyOutsideTheCodePage", "kunde.de", "\xe4\xb8\xad.kunde.de", 52224,
                               "Adresse gefunden", 10066329, "Adresse nicht gefunden"}),
    RowName());

// The user edits the address while the answers come in: every later paint judges all answers
// again, and the cells that turn grey stop saying the address was found.
TEST(AddressEditedDuringTheRun, CellsThatTurnGreyStopSayingFound)
{
    RunRig rig([](const QByteArray &) {
        return HttpTestServer::Reply{HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">"),
                                     HttpTestServer::Fault::Delay, 100};
    });
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 2, {1, 2});
    FlexGrid &grid = rig.window.grid();
    std::optional<Cell> firstAnswered;
    const SlotFreedWatch watchFreed([&](int, int job) {
        // Later jobs must not replace the snapshot, as their paints already judge against the
        // edited address.
        if (job != 1)
            return;
        // Read before the address changes, so it holds what the paint against the old address left
        // in the cell.
        firstAnswered = cellAt(grid, rig.state.EngineRow[1], 1);
        rig.setAddress(QStringLiteral("www.kunde.de/impressum"));
    });

    rig.clickStart();

    // Two engines with two pages each make 4 jobs, and the loops below visit the cells of all
    // four.
    ASSERT_EQ(rig.state.JobCount, 4);
    ASSERT_TRUE(firstAnswered.has_value());
    EXPECT_EQ(firstAnswered->color, 52224u);
    const std::string found = "Altavista.de, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n"
                              "1 Ergebnis auf der Seite";
    EXPECT_EQ(firstAnswered->tip, found);
    const char *const names[] = {"", "Altavista.de", "Google.de"};
    // The verdict and the place go, but the count of results stays: it depends on the page's links
    // and not on the address.
    for (int engine : {1, 2}) {
        for (int page : {1, 2}) {
            const std::string words = std::string(names[engine]) + ", Seite " + std::to_string(page)
                                      + ": Adresse nicht gefunden\n1 Ergebnis auf der Seite";
            const Cell cell = cellAt(grid, rig.state.EngineRow[size_t(engine)], page);
            EXPECT_EQ(cell.color, 10066329u) << "engine " << engine << " page " << page;
            EXPECT_EQ(cell.tip, words) << "engine " << engine << " page " << page;
            EXPECT_EQ(cell.said, words) << "engine " << engine << " page " << page;
        }
    }

    // Back to the address the pages name, at the next paint.
    rig.setAddress(QStringLiteral("www.kunde.de"));
    rig.window.PaintGrid();
    const Cell back = cellAt(grid, rig.state.EngineRow[1], 1);
    EXPECT_EQ(back.color, 52224u);
    EXPECT_EQ(back.tip, found);
    EXPECT_EQ(back.said, found);
}

} // namespace
