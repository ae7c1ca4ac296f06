#include "history/CsvExport.h"
#include "history/HistoryGrid.h"
#include "history/HistoryStore.h"
#include "HistoryRows.h"
#include "model/RunState.h"
#include "run/GridPainter.h"
#include "run/JobTable.h"
#include "SheetCells.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace {

const QString kAddress = QStringLiteral("www.kunde.de");

// matchAt counts from 0 while places count from 1, so tenLinks(3) puts the address at place 4.
// With -1 no link matches.
QList<QByteArray> tenLinks(int matchAt)
{
    QList<QByteArray> links;
    for (int i = 0; i < 10; ++i)
        links << (i == matchAt ? QByteArray("http://www.kunde.de/angebote/")
                               : "http://www.other" + QByteArray::number(i) + ".de/");
    return links;
}

// Only the body with the address differs between the two pages; the links of a job are set
// separately, through setJobLinks.
const QByteArray kFoundPage = "HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/angebote/\">www.kunde.de</a>";
const QByteArray kOtherPage = "HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.other.de/\">other</a>";

// Google.de (slot 2, row 1) and Excite.de (slot 5, row 2), four pages, every kind of cell:
//          page 1                 page 2            page 3                    page 4
// Google:  place 4 of 10 links    not found (10)    place 2 (22 overall)      no answer, run ended
// Excite:  not found (10 links)   HTTP 502          connection refused        not found, no links
void fillRun(RunState &state, bool asTheWindowDoes)
{
    // Lays out engines, rows and jobs by hand for tests without a window. With asTheWindowDoes
    // set, BuildJobTable has done this already, and only the answers are filled in below.
    if (!asTheWindowDoes) {
        state.EngineTable[2][1] = QStringLiteral("Google.de");
        state.EngineTable[5][1] = QStringLiteral("Excite.de");
        state.EngineEnabled[2] = true;
        state.EngineEnabled[5] = true;
        state.EngineRow[2] = 1;
        state.EngineRow[5] = 2;
        state.PagesPerEngine = 4;
        int j = 1;
        // Pages outside, engines inside: jobs 1 and 2 are page 1 of Google.de and Excite.de, 3 and
        // 4 are page 2, up to job 8. The job numbers in the answers below rely on this order.
        for (int p = 1; p <= 4; ++p) {
            for (int e : {2, 5}) {
                state.JobEngine[j] = e;
                state.JobPage[j] = p;
                ++j;
            }
        }
        state.JobCount = 8;
    }
    // The links are tied to the version of the answer they came from, so the answer has to be set
    // before jobResultVersion is read. Passing nullopt sets no links, which differs from an empty
    // list: a page that was read and held none.
    const auto answer = [&state](int job, const QByteArray &page, std::optional<QList<QByteArray>> links) {
        state.setJobResult(job, page);
        if (links)
            state.setJobLinks(job, state.jobResultVersion(job), LinkList(*links));
    };
    answer(1, kFoundPage, tenLinks(3));
    answer(2, kOtherPage, tenLinks(-1));
    answer(3, kOtherPage, tenLinks(-1));
    answer(4, "HTTP/1.0 502 Bad Gateway\r\n\r\n", std::nullopt);
    // Index 1 is place 2 on page 3. Pages 1 and 2 gave ten links each, so the overall place is 10
    // + 10 + 2 = 22.
    answer(5, kFoundPage, tenLinks(1));
    state.failJob(6, JobFailure::ConnectRefused);
    state.setJobResult(7, JobMarker::Waiting);
    answer(8, kOtherPage, QList<QByteArray>{});
    // Job 7 is still waiting; with the run ended it counts as not finished instead of loading.
    state.RunEnded = true;
}

void prepareGrid(FlexGrid &grid)
{
    // One row is kept for the header, so the two engines land in rows 1 and 2, matching EngineRow
    // in fillRun.
    grid.layOutResultColumns();
    grid.setRows(1);
    grid.addItem(QStringLiteral("Google.de"));
    grid.addItem(QStringLiteral("Excite.de"));
}

TEST(HistoryGridTest, AKeptRunShowsTheColoursMarksAndWordsItsCellsHad)
{
    RunState state;
    fillRun(state, false);
    GridPainter painter;
    FlexGrid live;
    prepareGrid(live);
    painter.PaintGrid(state, live, kAddress);

    // The record is the only thing handed to the second grid, so whatever the cells need has to be
    // in it.
    const RunRecord record = painter.runRecord(state, kAddress, QStringLiteral("kaffee"));
    FlexGrid kept;
    prepareGrid(kept);
    HistoryGrid::paint(record, kept);

    for (int row = 1; row <= 2; ++row) {
        for (int col = 1; col <= 4; ++col) {
            SCOPED_TRACE("cell " + std::to_string(row) + ", " + std::to_string(col));
            EXPECT_EQ(kept.cellBackColor(row, col), live.cellBackColor(row, col));
            EXPECT_EQ(kept.cellSymbol(row, col).toStdString(), live.cellSymbol(row, col).toStdString());
            EXPECT_EQ(kept.cellTip(row, col).toStdString(), live.cellTip(row, col).toStdString());
        }
    }
    // Two grids that were wrong in the same way would pass the comparison above, so one cell of
    // each colour is also held to a fixed value: found, not found, failed and not finished.
    EXPECT_EQ(kept.cellBackColor(1, 1), Drawn::Green);
    EXPECT_EQ(kept.cellBackColor(1, 2), Drawn::Grey);
    EXPECT_EQ(kept.cellBackColor(2, 2), Drawn::Red);
    EXPECT_EQ(kept.cellBackColor(1, 4), Drawn::Yellow);
    EXPECT_EQ(kept.cellSymbol(1, 1).toStdString(), "✓");
    EXPECT_EQ(kept.cellTip(1, 3).toStdString(),
              "Google.de, Seite 3: Adresse gefunden, Platz 2 (insgesamt 22): http://www.kunde.de/angebote/\n"
              "10 Ergebnisse auf der Seite");
    EXPECT_EQ(kept.cellTip(2, 3).toStdString(), "Excite.de, Seite 3: Verbindung abgelehnt");
    EXPECT_EQ(kept.cellTip(2, 2).toStdString(), "Excite.de, Seite 2: HTTP 502 Bad Gateway");
    EXPECT_FALSE(kept.cellBackColor(1, 5).has_value()) << "a page the run did not ask stays blank";
}

TEST(HistoryGridTest, TheCopiedGridSaysEachCellInWords)
{
    RunState state;
    fillRun(state, false);
    GridPainter painter;
    const RunRecord record = painter.runRecord(state, kAddress, QStringLiteral("kaffee"));
    EXPECT_EQ(HistoryGrid::clipboardText(record, false).toStdString(),
              "Suchmaschine\tSeite 1\tSeite 2\tSeite 3\tSeite 4\n"
              "Google.de\tPlatz 4\tnicht gefunden\tPlatz 2 (insgesamt 22)\tnicht beendet\n"
              "Excite.de\tnicht gefunden\tfehlgeschlagen\tfehlgeschlagen\tnicht gefunden\n");
    // While the run goes, a job without its answer is on its way.
    EXPECT_EQ(HistoryGrid::clipboardText(record, true).section(QLatin1Char('\n'), 1, 1).toStdString(),
              "Google.de\tPlatz 4\tnicht gefunden\tPlatz 2 (insgesamt 22)\twird geladen");
    // A record without a run gives no text at all, not even the header line.
    EXPECT_EQ(HistoryGrid::clipboardText(RunRecord{}, false).toStdString(), "");
}

// Google.de's page 1 failed, so the places of its later pages among all its pages are not
// known: the copied grid, the exported file and the history keep the place on the page alone,
// and the engine's best is the first page that held the address.
TEST(HistoryGridTest, AnOverallPlaceNotKnownIsKeptAsNone)
{
    RunState state;
    fillRun(state, false);
    // Page 1 now has no known number of results, so place 4 on page 2 can no longer be turned into
    // an overall place. Each replaced answer gets links under its own new version.
    state.setJobResult(1, "HTTP/1.0 503 Service Unavailable\r\n\r\n");
    state.setJobLinks(1, state.jobResultVersion(1), LinkList());
    state.setJobResult(3, kFoundPage);
    state.setJobLinks(3, state.jobResultVersion(3), LinkList(tenLinks(3)));
    GridPainter painter;
    RunRecord record = painter.runRecord(state, kAddress, QStringLiteral("kaffee"));
    // No run was started here, so the record is given a start time for the export to show.
    record.startUtc = QDateTime(QDate(2026, 12, 19), QTime(9, 30), Qt::UTC);

    EXPECT_EQ(HistoryGrid::clipboardText(record, false).section(QLatin1Char('\n'), 1, 1).toStdString(),
              "Google.de\tfehlgeschlagen\tPlatz 4\tPlatz 2\tnicht beendet");
    // Splitting at LF leaves the CR at the end of each row, which is why the expected text ends in
    // \r. Row 0 is the header, so rows[3] is job 3, page 2 of Google.de; the field after place 4
    // is empty because the overall place is not known.
    const QList<QByteArray> rows = CsvExport::csv({record}, QTimeZone::utc()).split('\n');
    ASSERT_GE(rows.size(), 6);
    EXPECT_EQ(rows[3].toStdString(),
              "19.12.2026 09:30:00;www.kunde.de;kaffee;Google.de;2;gefunden;4;;http://www.kunde.de/angebote/;\r");

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("verlauf.sqlite"));
    {
        // The inner block destroys the store before the file is opened again for reading.
        HistoryStore store(path, QStringLiteral("grid-test"));
        ASSERT_GT(store.save(record), 0);
    }
    HistoryFile file(path);
    // An unknown best is NULL here, while the overall place of a job below is stored as 0. The
    // best page is 2, the first that held the address, although page 3 has the smaller place on
    // its page.
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT engine, best, best_page FROM run_engines ORDER BY engine")),
              (std::vector<std::string>{"2|NULL|2", "5|NULL|NULL"}));
    EXPECT_EQ(rowTexts(file, QStringLiteral("SELECT page, position, overall FROM jobs WHERE engine = 2 AND outcome = 1"
                                            " ORDER BY page")),
              (std::vector<std::string>{"2|4|0", "3|2|0"}));
}

// Ctrl+C in the main window's grid puts the grid as text on the clipboard.
// The sample run in the main window: Google.de and Excite.de, four pages each, as fillRun leaves them.
void showSampleRun(frmZLV &window)
{
    // Unchecks every other engine too, so that the job table holds just these two and its job
    // numbers agree with those fillRun uses.
    for (QCheckBox *box : window.findChildren<QCheckBox *>())
        box->setChecked(box->objectName() == QStringLiteral("chkGooglede")
                        || box->objectName() == QStringLiteral("chkExcitede"));
    RunState &state = frmZLVTesting::runState(window);
    state.PagesPerEngine = 4;
    // Has to come before fillRun, which with true expects the jobs to be laid out already.
    window.showEngineRows(BuildJobTable(window, state, QStringLiteral("kaffee")));
    fillRun(state, true);
    window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(kAddress);
}

TEST(HistoryGridTest, CtrlCInTheMainGridCopiesIt)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    showSampleRun(window);
    window.PaintGrid();

    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    window.grid().setFocus();
    QTest::keyClick(&window.grid(), Qt::Key_C, Qt::ControlModifier);
    // With the place and its change as the grid shows them: Excite.de's failed pages leave its
    // place unknown, and no run of the pair is kept to compare with.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Suchmaschine\tSeite 1\tSeite 2\tSeite 3\tSeite 4\tPlatz\tÄnderung\n"
              "Google.de\tPlatz 4\tnicht gefunden\tPlatz 2 (insgesamt 22)\tnicht beendet\t4\t\n"
              "Excite.de\tnicht gefunden\tfehlgeschlagen\tfehlgeschlagen\tnicht gefunden\t?\t\n");
    window.CloseMainWindow();
}

// "Datei → Ergebnisse exportieren ..." writes the shown run, one row per job, through the file dialog's path.
TEST(HistoryGridTest, TheMenuExportsTheShownRun)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Drops whatever was reported while the window opened, so that the count below covers the menu
    // alone.
    seams.messages.clear();
    const QString target = seams.folder() + QStringLiteral("/lauf.csv");
    FileDialogAnswerer answer([&target](const FileDialog::Request &) { return target; });
    QAction *menu = window.findChild<QAction *>(QStringLiteral("mnuExportieren"));
    ASSERT_TRUE(menu);
    // Triggered before there are results: a message has to appear and no file may be written.
    menu->trigger();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Es gibt noch keine Ergebnisse zum Exportieren.");
    EXPECT_EQ(describe(target), "nothing");

    showSampleRun(window);
    menu->trigger();
    // Runs the event loop until the whole file is there: the header and eight jobs make nine line
    // ends.
    ASSERT_TRUE(pumpUntil([&] { return readFile(target).count("\r\n") == 9; }));
    const QList<QByteArray> rows = readFile(target).split('\n');
    EXPECT_TRUE(rows[0].startsWith("\xEF\xBB\xBFZeit;Adresse;Suchbegriff;"));
    // The time stands first; the test started no run, so it has none.
    EXPECT_EQ(rows[1].mid(rows[1].indexOf(';')).toStdString(),
              ";www.kunde.de;;Google.de;1;gefunden;4;4;http://www.kunde.de/angebote/;\r");
    // Row 4 is job 4, page 2 of Excite.de. Place, overall place and link stay empty and the reason
    // fills the last field.
    EXPECT_EQ(rows[4].mid(rows[4].indexOf(';')).toStdString(),
              ";www.kunde.de;;Excite.de;2;fehlgeschlagen;;;;HTTP 502 Bad Gateway\r");

    // A link at the target is left alone, and the message says so.
    const QString link = seams.folder() + QStringLiteral("/link.csv");
    // The link is relative, so it leads to the lauf.csv just written in the same folder. A write
    // that followed it would change that file, which the comparison with before would show.
    ASSERT_EQ(::symlink("lauf.csv", QFile::encodeName(link).constData()), 0);
    FileDialogAnswerer toLink([&link](const FileDialog::Request &) { return link; });
    const QByteArray before = readFile(target);
    // Emptied so that the wait below ends on the message of this export and not on an older one.
    seams.messages.clear();
    menu->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !seams.messages.empty(); }));
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Die Ergebnisse wurden nicht gespeichert: " + link.toStdString()
                                                        + " ist keine gewöhnliche Datei von Ihnen.");
    EXPECT_EQ(describe(link), "link to " + target.toStdString());
    EXPECT_EQ(readFile(target), before);
    window.CloseMainWindow();
}

// An engine name from a shared suchmaschinen.ini that begins like a formula stays text when the
// main grid is copied or exported. An engine without a name has no row to copy.
class MainGridCells : public ::testing::TestWithParam<SheetCell>
{};

TEST_P(MainGridCells, StayTextOnTheClipboardAndInTheExportedFile)
{
    const SheetCell &row = GetParam();
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    frmZLVTesting::runState(window).EngineTable[2][1] = QString::fromUtf8(row.cell);
    showSampleRun(window);
    window.PaintGrid();

    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    window.grid().setFocus();
    QTest::keyClick(&window.grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 1, 1).toStdString(),
              std::string(row.onClipboard) + "\tPlatz 4\tnicht gefunden\tPlatz 2 (insgesamt 22)\tnicht beendet\t4\t");

    const QString target = seams.folder() + QStringLiteral("/lauf.csv");
    FileDialogAnswerer answer([&target](const FileDialog::Request &) { return target; });
    window.findChild<QAction *>(QStringLiteral("mnuExportieren"))->trigger();
    ASSERT_TRUE(pumpUntil([&] { return readFile(target).count("\r\n") == 9; }));
    const QList<QByteArray> rows = readFile(target).split('\n');
    // The time stands first; the test started no run, so it has none.
    EXPECT_EQ(rows[1].toStdString(),
              ";www.kunde.de;;" + std::string(row.inFile) + ";1;gefunden;4;4;http://www.kunde.de/angebote/;\r");
    window.CloseMainWindow();
}

std::vector<SheetCell> namedCells()
{
    std::vector<SheetCell> named;
    std::copy_if(kSheetCells.begin(), kSheetCells.end(), std::back_inserter(named),
                 [](const SheetCell &row) { return row.cell[0] != '\0'; });
    return named;
}

INSTANTIATE_TEST_SUITE_P(Cells, MainGridCells, ::testing::ValuesIn(namedCells()), RowName());

TEST(HistoryGridTest, CtrlCBeforeAnyRunLeavesTheClipboardAlone)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The text has to survive the key press: without results, Ctrl+C may not replace the clipboard
    // with an empty grid.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    window.grid().setFocus();
    QTest::keyClick(&window.grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "vorher");
    window.CloseMainWindow();
}

} // namespace
