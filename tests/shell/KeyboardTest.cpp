#include "run/JobTable.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/EngineBoxes.h"
#include "support/GridWindow.h"
#include "support/HistoryFile.h"
#include "support/HistoryRows.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Seams.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWindow>

namespace {

// Gives an empty name when no widget has the focus, so a comparison fails instead of reading
// through a null pointer.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Sends the key to whichever widget has the focus at this moment, so one must have it. After a Tab
// the next call reaches the next control.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Returns false if the window does not become active in time. Callers assert on the result,
// because without an active window QApplication::focusWidget gives null and the keys have no
// target.
bool activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Google's pages hold the address, Altavista's do not; both are long enough to be shown.
TEST(KeyboardOnly, AWholeRunAndTheOpeningOfACell)
{
    RunRig rig([](const QByteArray &request) {
        if (request.contains("Host: www.google.de"))
            return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">")
                                         + QByteArray(200, 'g')};
        return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nnichts")};
    });
    ASSERT_TRUE(activate(rig.window));
    ASSERT_EQ(focusName(), QStringLiteral("txtURL"));
    // The preset text of the field is selected when the window opens, so typing replaces it
    // instead of adding to it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("www.kunde.de"));
    press(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kaffee"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("butStart"));
    // Altavista and Google stay ticked, Space unticks the other six.
    for (int e = 1; e <= 8; ++e) {
        press(Qt::Key_Tab);
        ASSERT_EQ(focusName(), QString::fromLatin1(kEngineBoxNames[e - 1]));
        if (e > 2)
            press(Qt::Key_Space);
    }
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("gridOutput"));
    // The first Tab lands on the Stop button, the second on the page box.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("comboAnzSeiten"));
    // The box starts at three pages, so two steps up choose one page.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Return); // the whole run happens here

    EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.state.PagesPerEngine, 1);
    // Two ticked engines with one page each make two jobs, and so two requests below.
    ASSERT_EQ(rig.state.JobCount, 2);
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
    // Kept for the comparison at the end, where Return on a cell must not have caused further
    // requests.
    const int requests = int(rig.server.requests().size());
    EXPECT_EQ(requests, 2);

    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("gridOutput"));
    FlexGrid &grid = rig.window.grid();
    // The grid puts its cursor on the first result cell without help, so one step down reaches the
    // second engine's row.
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    press(Qt::Key_Down);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(2, 1));
    // What a mouse user reads when pointing at the cell.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Google.de, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): "
                                               "http://www.kunde.de/\n1 Ergebnis auf der Seite"));

    press(Qt::Key_Return);
    ASSERT_EQ(rig.seams.opened.size(), 1);
    EXPECT_EQ(rig.seams.opened[0], QStringLiteral("file://") + rig.seams.folder() + QStringLiteral("/1.html"));
    // No second run.
    EXPECT_EQ(int(rig.server.requests().size()), requests);
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
}

struct CellKeyCase : NamedRow {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int col;       // on Google's row: page 1 answered, page 2 on its way, page 3 not requested
    bool opens;    // the page goes to the browser
    bool explains; // a message says why nothing opens
};

// Three pages for eight engines, with the results set by hand and no server. The key is the only
// thing that can open a page, show a message or click Start.
class CellKeys : public ::testing::TestWithParam<CellKeyCase>
{
protected:
    Seams seams;
    GridWindow window{seams, 3};
};

TEST_P(CellKeys, OpenTheCellAsAClickDoesAndNeverStartARun)
{
    const CellKeyCase &c = GetParam();
    RunState &state = frmZLVTesting::runState(*window);
    state.setJobResult(2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g'));
    // Jobs are numbered through all eight engines before the next page begins, so page 2 of engine
    // 2 is job 8 + 2 = 10. Job 18, its page 3, is left empty and stands for the cell not
    // requested.
    state.setJobResult(8 + 2, JobMarker::Waiting);
    window->PaintGrid();
    ASSERT_TRUE(activate(*window));
    auto *start = window->findChild<QPushButton *>(QStringLiteral("butStart"));
    // Return starts a run from other controls, so a click counted here means that the key got past
    // the grid.
    QSignalSpy startClicks(start, &QPushButton::clicked);
    FlexGrid &grid = window->grid();
    grid.setFocus(Qt::TabFocusReason);
    grid.setCurrentIndex(grid.model()->index(2, c.col));

    QTest::keyClick(&grid, c.key, c.modifiers);

    EXPECT_EQ(startClicks.count(), 0);
    EXPECT_EQ(state.JobResult(8 + 2), JobMarker::Waiting);
    EXPECT_EQ(seams.opened.size(), c.opens ? 1 : 0);
    EXPECT_EQ(seams.messages.size(), c.explains ? 1u : 0u);
    if (c.explains && !seams.messages.empty()) {
        // The message must speak of the cell. A complaint about the search term would come from an
        // attempt to start a run.
        EXPECT_NE(seams.messages[0].text, RunText::QueryTooShort);
    }
    EXPECT_EQ(focusName(), QStringLiteral("gridOutput"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CellKeys,
    ::testing::Values(CellKeyCase{"ReturnOnAnAnswer", Qt::Key_Return, Qt::NoModifier, 1, true, false},
                      CellKeyCase{"KeypadEnterOnAnAnswer", Qt::Key_Enter, Qt::KeypadModifier, 1, true, false},
                      CellKeyCase{"SpaceOnAnAnswer", Qt::Key_Space, Qt::NoModifier, 1, true, false},
                      CellKeyCase{"ReturnOnACellOnItsWay", Qt::Key_Return, Qt::NoModifier, 2, false, true},
                      CellKeyCase{"SpaceOnACellNotRequested", Qt::Key_Space, Qt::NoModifier, 3, false, true}),
    RowName());

// Starts with one answered job, number 10 in row 2, column 2, which does not hold the address and
// is therefore grey. The window is active before a test begins, as the cursor tests depend on real
// focus.
class GridCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunState &state = frmZLVTesting::runState(*window);
        state.setJobResult(8 + 2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nx")); // Google, page 2
        window->PaintGrid();
        ASSERT_TRUE(activate(*window));
    }

    // Takes the colour dx pixels right of the cell's left edge, at half height. The viewport is
    // grabbed anew at each call, so a change of focus between two calls is seen.
    QColor pixel(int row, int col, int dx)
    {
        FlexGrid &grid = window->grid();
        const QRect cell = grid.visualRect(grid.model()->index(row, col));
        return grid.viewport()->grab().toImage().pixelColor(cell.left() + dx, cell.center().y());
    }

    Seams seams;
    GridWindow window{seams, 3};
};

TEST_F(GridCursor, ShowsAFrameOnlyWhileTheGridHasFocus)
{
    FlexGrid &grid = window->grid();
    grid.setFocus(Qt::TabFocusReason);
    grid.setCurrentIndex(grid.model()->index(2, 2));
    // One pixel in lies the frame, three pixels in lies the cell's own grey. The second check
    // shows that the cursor does not cover the colour of the result.
    EXPECT_EQ(pixel(2, 2, 1), QColor(Qt::black));
    EXPECT_EQ(pixel(2, 2, 3), QColor(153, 153, 153));
    press(Qt::Key_Tab);
    ASSERT_NE(focusName(), QStringLiteral("gridOutput"));
    EXPECT_EQ(pixel(2, 2, 1), QColor(153, 153, 153));
}

TEST_F(GridCursor, StaysOnTheResultCellsAndComesBackWhereItWasLeft)
{
    FlexGrid &grid = window->grid();
    grid.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    // Neither the header row nor the captions nor the filling column take the cursor; the
    // place and its change do.
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Right);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 7));
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_PageDown);
    EXPECT_EQ(grid.currentIndex().row(), 8);
    press(Qt::Key_Home);
    press(Qt::Key_PageUp);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(2, 2));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Google.de, Seite 2: Adresse nicht gefunden"));

    press(Qt::Key_Tab);
    // A new run rebuilds the rows while the focus is elsewhere.
    RunState &state = frmZLVTesting::runState(*window);
    window->showEngineRows(BuildJobTable(*window, state, QStringLiteral("kaffee")));
    window->PaintGrid();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("gridOutput"));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 2));
}

// The maker's link is the last stop of the Tab chain; Enter and Space open it.
TEST(KeyboardLink, TabReachesTheLinkAndEnterOrSpaceOpensIt)
{
    Seams seams;
    frmZLV window;
    // Drops what was reported while the window was built, so the list starts empty.
    seams.messages.clear();
    ASSERT_TRUE(activate(window));
    auto *link = window.findChild<QLabel *>(QStringLiteral("lblZLV"));
    const QImage before = link->grab().toImage();
    // The page box is the stop just before the link, which saves walking the whole chain.
    window.findChild<QWidget *>(QStringLiteral("comboAnzSeiten"))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("lblZLV"));
    EXPECT_NE(link->grab().toImage(), before) << "the link shows no focus";
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    EXPECT_EQ(seams.opened, (QStringList{"http://www.zelvano.de?ref=tq072", "http://www.zelvano.de?ref=tq072"}));
    // The status is still the initial one, so neither key started a run.
    EXPECT_EQ(window.statusText(), QStringLiteral("Bereit"));
}

// Start is the default button and wears its frame always; focus must look different.
TEST(KeyboardStart, StartLooksDifferentWithTheFocus)
{
    Seams seams;
    frmZLV window;
    ASSERT_TRUE(activate(window));
    auto *start = window.findChild<QPushButton *>(QStringLiteral("butStart"));
    window.findChild<QWidget *>(QStringLiteral("txtQuery"))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("butStart"));
    const QImage focused = start->grab().toImage();
    press(Qt::Key_Tab);
    ASSERT_NE(focusName(), QStringLiteral("butStart"));
    // Start is still the default button here, so the difference between the two pictures comes
    // from the focus and not from the default frame.
    ASSERT_TRUE(start->isDefault());
    EXPECT_NE(start->grab().toImage(), focused);
}

// A returning user: the history holds a run of www.kunde.de with "kaffee", so typing part of
// either opens the list of what was run under the field. Keys go to the window, as the window
// system hands them over, and Qt passes them on to the list while it is open.
class ListOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(activate(rig.window));
        rig.prepare(QStringLiteral("kaffee"), QStringLiteral("www.kunde.de"), 1, {2});
        for (QLineEdit *field : {address, term})
            ASSERT_TRUE(pumpUntil([field] { return field->completer() != nullptr; }));
    }

    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll(); // typing replaces it
        for (QChar c : text)
            QTest::keyClick(rig.window.windowHandle(), c.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(rig.window.windowHandle(), key, modifiers);
    }
    static bool listOpen(QLineEdit *field) { return field->completer()->popup()->isVisible(); }
    // The runs in the file, the newest last: address and term.
    std::vector<std::pair<std::string, std::string>> keptRuns()
    {
        // A run's links are read between events, then it is kept on the writer's thread.
        pumpUntil([this] { return !frmZLVTesting::runDriver(rig.window).takingLinks(); }, 60000);
        frmZLVTesting::history(rig.window).finish(10000);
        std::vector<std::pair<std::string, std::string>> kept;
        HistoryFile file(rig.seams.folder() + QStringLiteral("/verlauf.sqlite"));
        for (const QVariantList &row : file.rows(QStringLiteral("SELECT address, term FROM runs ORDER BY id")))
            kept.emplace_back(row[0].toString().toStdString(), row[1].toString().toStdString());
        return kept;
    }

    RunRig rig{
        [](const QByteArray &) { return HttpTestServer::Reply{QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nnichts")}; },
        [](const QString &folder) {
            const QString file = folder + QStringLiteral("/verlauf.sqlite");
            createHistoryFile(file);
            addRun(file, sampleRun(QStringLiteral("www.kunde.de"), QStringLiteral("kaffee"),
                                   QStringLiteral("2026-12-01T10:00:00.000Z"),
                                   {{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/")}}, 1));
        }};
    QLineEdit *address = rig.window.findChild<QLineEdit *>(QStringLiteral("txtURL"));
    QLineEdit *term = rig.window.findChild<QLineEdit *>(QStringLiteral("txtQuery"));
};

struct ListEnterCase : NamedRow {
    bool inAddress; // typed into the address field, else into the term field
    const char *typed;
    bool highlight; // Down highlights the one word offered before Enter
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *keptAddress, *keptTerm; // the run's inputs, as kept in the history
};

class ListEnter : public ListOpen, public ::testing::WithParamInterface<ListEnterCase>
{};

TEST_P(ListEnter, TakesTheHighlightedWordClosesTheListAndStartsOneRun)
{
    const ListEnterCase &c = GetParam();
    QLineEdit *field = c.inAddress ? address : term;
    type(field, QString::fromUtf8(c.typed));
    ASSERT_TRUE(listOpen(field));
    if (c.highlight)
        key(Qt::Key_Down);

    key(c.key, c.modifiers); // the whole run happens here

    EXPECT_FALSE(listOpen(field));
    EXPECT_EQ(int(rig.server.requests().size()), 1) << "one engine, one page: one request per run";
    EXPECT_EQ(rig.window.statusText(), QStringLiteral("Abfrage beendet. Alle Suchmaschinen eingelesen."));
    EXPECT_EQ(field->text().toStdString(), c.inAddress ? c.keptAddress : c.keptTerm);
    EXPECT_EQ(keptRuns(), (std::vector<std::pair<std::string, std::string>>{{"www.kunde.de", "kaffee"},
                                                                            {c.keptAddress, c.keptTerm}}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListEnter,
    ::testing::Values(
        ListEnterCase{"TermReturn", false, "kaff", false, Qt::Key_Return, Qt::NoModifier, "www.kunde.de", "kaff"},
        ListEnterCase{"TermHighlightedKeypadEnter", false, "kaff", true, Qt::Key_Enter, Qt::KeypadModifier,
                      "www.kunde.de", "kaffee"},
        ListEnterCase{"AddressKeypadEnter", true, "kunde", false, Qt::Key_Enter, Qt::KeypadModifier, "kunde", "kaffee"},
        ListEnterCase{"AddressHighlightedReturn", true, "kunde", true, Qt::Key_Return, Qt::NoModifier, "www.kunde.de",
                      "kaffee"}),
    RowName());

TEST_F(ListOpen, EscapeOnlyClosesTheList)
{
    type(term, QStringLiteral("kaff"));
    ASSERT_TRUE(listOpen(term));
    key(Qt::Key_Escape);
    EXPECT_FALSE(listOpen(term));
    EXPECT_EQ(term->text().toStdString(), "kaff");
    EXPECT_EQ(focusName(), QStringLiteral("txtQuery"));
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(rig.window.statusText(), QStringLiteral("Bereit"));
    EXPECT_TRUE(rig.server.requests().empty());
    EXPECT_TRUE(rig.seams.messages.empty());
}

TEST_F(ListOpen, AListOfOnlyTheTypedTextStaysShutAndEnterStartsTheRun)
{
    type(term, QStringLiteral("kaffe"));
    ASSERT_TRUE(listOpen(term));
    key(Qt::Key_E);
    EXPECT_FALSE(listOpen(term)) << "the list offers only what is typed";
    EXPECT_EQ(term->text().toStdString(), "kaffee");

    key(Qt::Key_Return);
    EXPECT_EQ(int(rig.server.requests().size()), 1);
    EXPECT_EQ(keptRuns(), (std::vector<std::pair<std::string, std::string>>{{"www.kunde.de", "kaffee"},
                                                                            {"www.kunde.de", "kaffee"}}));
}

} // namespace
