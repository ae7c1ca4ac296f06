#include "history/frmVerlauf.h"
#include "HistoryFixture.h"
#include "SheetCells.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/HistoryFile.h"
#include "support/ModesHoldForRoot.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QValueAxis>

#include <QFile>

#include <functional>
#include <memory>
#include <set>

namespace {

// Reads the model and not the painted cell. A row or column that does not exist gives an invalid
// index and so an empty text, which fails as a plain mismatch.
std::string cellText(QTableView *table, int row, int col)
{
    return table->model()->index(row, col).data().toString().toStdString();
}

std::vector<std::string> headers(QTableView *table)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts.push_back(table->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    return texts;
}

// One text for each column, as std::string so that a failed comparison prints readable words.
std::vector<std::string> rowTexts(QTableView *table, int row)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts.push_back(table->model()->index(row, c).data().toString().toStdString());
    return texts;
}

// The window's chart once it has loaded the chart module; nothing when it did not.
QChartView *loadedChart(frmVerlauf &window)
{
    static_cast<void>(pumpUntil([&window] { return window.chartView() != nullptr; }));
    return qobject_cast<QChartView *>(window.chartView());
}

// The chart's lines, without the engines' marks beside them.
QList<QLineSeries *> linesOf(QChart *chart)
{
    QList<QLineSeries *> lines;
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series))
            lines.append(line);
    }
    return lines;
}

int rowsOf(QTableView *table)
{
    return table->model()->rowCount();
}

// Bytes that no database begins with, the same in every run.
QByteArray noise()
{
    QByteArray bytes(4096, '\0');
    // A linear congruential generator: the unsigned arithmetic wraps at 32 bits by definition, and
    // the top byte is taken because the low bits of such a generator repeat quickly. The first
    // byte comes out as 139, where an SQLite file begins with the letter S.
    quint32 state = 2026;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// Ways another program, or the user, leaves the file while the window is open or before.
void deleteKundeGarden(const QString &file)
{
    HistoryFile other(file, false);
    const QString runs = QStringLiteral(
        "(SELECT id FROM runs WHERE address = 'www.kunde.de' AND term = 'gartenmöbel')");
    other.exec(QStringLiteral("DELETE FROM jobs WHERE run_id IN ") + runs);
    other.exec(QStringLiteral("DELETE FROM run_engines WHERE run_id IN ") + runs);
    other.exec(QStringLiteral("DELETE FROM runs WHERE address = 'www.kunde.de' AND term = 'gartenmöbel'"));
}
void removeFile(const QString &file)
{
    for (const QString &name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        QFile::remove(name);
}
void damage(const QString &file)
{
    removeFile(file);
    writeFile(file, noise());
}
void makeNewer(const QString &file)
{
    HistoryFile other(file, false);
    other.exec(QStringLiteral("PRAGMA user_version = 4"));
}

// The main window over the test's program folder, and its history window opened from the menu.
class HistoryWindowTest : public ::testing::Test
{
protected:
    // Runs after a failed test too. Tests that have to compare the file after closing have already
    // closed the window themselves.
    void TearDown() override
    {
        if (!window.windowClosed())
            window.CloseMainWindow();
    }

    // Shows the main window and opens the history window from its menu, until its pairs are read.
    void openHistory()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Messages from the start are dropped, so the tests can count from the first one they
        // cause.
        seams.messages.clear();
        window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
        history = window.historyWindow();
        ASSERT_NE(history, nullptr);
        bool shown = false;
        // Connected before events are pumped, so a result that arrives through the event loop
        // cannot be missed.
        const QMetaObject::Connection told = QObject::connect(history, &frmVerlauf::pairsShown, history,
                                                              [&shown] { shown = true; });
        const bool read = pumpUntil([&] { return shown; });
        // The lambda writes to a local variable of this function. Later reads send the same
        // signal, so the connection must end before the function returns.
        QObject::disconnect(told);
        ASSERT_TRUE(read);
        // The widgets are found by object name, and a renamed one gives null, which the check
        // below turns into a failure here instead of a crash in a test.
        pairs = history->findChild<QTableView *>(QStringLiteral("tblPaare"));
        runs = history->findChild<QTableView *>(QStringLiteral("tblLaeufe"));
        status = history->findChild<QLabel *>(QStringLiteral("lblStatus"));
        ASSERT_TRUE(pairs && runs && status);
    }

    // Every read the main window has asked of its completion's reader has been answered: a
    // read asked now is answered after them, and each read closes the file before its answer.
    void completionReadsAnswered()
    {
        ASSERT_TRUE(pumpUntil([this] { return frmZLVTesting::completionReader(window) != nullptr; }));
        const auto answered = std::make_shared<bool>(false);
        frmZLVTesting::completionReader(window)->read([](QSqlDatabase &) { return true; },
                                                      [answered](bool) { *answered = true; });
        ASSERT_TRUE(pumpUntil([&answered] { return *answered; }));
    }

    // The order of these members counts: the path is taken from the folder in seams, and the
    // window is built after both. Destruction runs the other way, so the window is gone before the
    // seams are.
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    frmZLV window;
    // A child of the main window, which owns it; this and the pointers below only refer to it.
    frmVerlauf *history = nullptr;
    QTableView *pairs = nullptr;
    QTableView *runs = nullptr;
    QLabel *status = nullptr;
};

// With a file of three pairs, the first selected.
class frmVerlaufTest : public HistoryWindowTest
{
protected:
    void SetUp() override
    {
        // The file has to be filled before the window opens, as the window reads it then and does
        // not see later changes by itself.
        ids = fillThreePairs(file);
        openHistory();
        // The runs of the first pair are read after the list of pairs, so the start is complete
        // only when both tables have their three rows.
        ASSERT_TRUE(pumpUntil([this] { return rowsOf(pairs) == 3 && rowsOf(runs) == 3; }));
    }
    // The wait goes by the number of runs. It therefore needs a pair whose number differs from
    // that of the pair shown before, as from 3 runs to 1 and back.
    void selectPair(int row, int runCount)
    {
        pairs->selectRow(row);
        ASSERT_TRUE(pumpUntil([&] { return rowsOf(runs) == runCount; }));
    }
    QPushButton *button(const char *name) { return history->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // The run numbers given by the file, for tests that delete a run with SQL behind the window's
    // back.
    HistoryIds ids;
};

TEST_F(frmVerlaufTest, ThePairsShowTheirLastRunBestAndChange)
{
    EXPECT_EQ(headers(pairs),
              (std::vector<std::string>{"Adresse", "Suchbegriff", "Letzter Lauf", "Läufe", "Google.de", "Excite.de"}));
    // A smaller place is better, so the arrows run against the numbers: Google.de went from 4 to
    // 11 and fell by 7, Excite.de from 13 to 2 and rose by 11.
    EXPECT_EQ(rowTexts(pairs, 0), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "15.12.2026 11:00", "3",
                                                            "Platz 11  ▼ 7", "Platz 2  ▲ 11"}));
    // An empty cell means that the last run did not ask this engine; "nicht gefunden" means that
    // it was asked and did not list the address.
    EXPECT_EQ(rowTexts(pairs, 1), (std::vector<std::string>{"www.anders.de", "gartenmöbel", "12.12.2026 11:00", "1", "",
                                                            "nicht gefunden"}));
    EXPECT_EQ(rowTexts(pairs, 2),
              (std::vector<std::string>{"www.kunde.de", "sofa; \"rot\"", "10.12.2026 11:00", "1", "Platz 3", ""}));
    // A screen reader hears the change in words, with the column's engine as its header.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(pairs);
    // A widget that is not exposed as a table has no table interface, and the calls below would go
    // through a null pointer.
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->text(QAccessible::Name).toStdString(), "Adressen und Suchbegriffe");
    QAccessibleInterface *cell = table->tableInterface()->cellAt(0, 4);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "Platz 11, um 7 Plätze gefallen");
    EXPECT_EQ(table->tableInterface()->columnDescription(4).toStdString(), "Google.de");
}

TEST_F(frmVerlaufTest, TheSelectedPairShowsItsRunsAndAChartWithALinePerEngine)
{
    EXPECT_EQ(headers(runs), (std::vector<std::string>{"Zeit", "Ende", "Seiten", "Google.de", "Excite.de"}));
    EXPECT_EQ(rowTexts(runs, 0), (std::vector<std::string>{"15.12.2026 11:00", "beendet", "2", "Platz 11", "Platz 2"}));
    EXPECT_EQ(rowTexts(runs, 1),
              (std::vector<std::string>{"08.12.2026 11:00", "angehalten", "2", "Platz 4", "Platz 13"}));
    EXPECT_EQ(rowTexts(runs, 2),
              (std::vector<std::string>{"01.12.2026 11:00", "beendet", "2", "Platz 7", "nicht gefunden"}));

    QChartView *view = loadedChart(*history);
    ASSERT_TRUE(view);
    QChart *chart = view->chart();
    const QList<QLineSeries *> lines = linesOf(chart);
    ASSERT_EQ(lines.size(), 2);
    QLineSeries *google = lines[0];
    EXPECT_EQ(google->name().toStdString(), "Google.de");
    EXPECT_EQ(google->count(), 3);
    EXPECT_EQ(google->at(1).y(), 4);
    const QList<QAbstractAxis *> vertical = chart->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 1);
    auto *places = qobject_cast<QValueAxis *>(vertical[0]);
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->isReverse()) << "place 1 belongs at the top";
    EXPECT_LT(places->min(), 1);
    EXPECT_GT(places->max(), 13);
    EXPECT_EQ(view->accessibleDescription().toStdString(),
              "Platz über die Zeit für www.kunde.de mit „gartenmöbel“. "
              "Google.de: 3 Läufe mit Platz, zuletzt Platz 11, am besten Platz 4; "
              "Excite.de: 2 Läufe mit Platz, zuletzt Platz 2, am besten Platz 2");

    // Drawn once: each line's colour stands in the picture, along a stretch of pixels.
    history->resize(900, 640);
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    for (QLineSeries *series : lines) {
        const QColor ink = series->color();
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) < 8 && std::abs(c.green() - ink.green()) < 8
                    && std::abs(c.blue() - ink.blue()) < 8)
                    ++pixels;
            }
        }
        EXPECT_GT(pixels, 100) << series->name().toStdString() << " is not drawn";
    }
    // The time axis has its labels under the plot: dark pixels of text in that strip.
    const QRect plot = view->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    const qreal scale = picture.devicePixelRatio();
    int ink = 0;
    for (int y = plot.bottom() + 4; y < plot.bottom() + 18; ++y) {
        for (int x = plot.left(); x < plot.right(); ++x) {
            if (qGray(picture.pixel(int(x * scale), int(y * scale))) < 128)
                ++ink;
        }
    }
    EXPECT_GT(ink, 30) << "the time axis has no labels";
}

// Moving through the pairs faster than their runs are read shows only the last one chosen:
// the list never flashes a pair that is no longer selected.
TEST_F(frmVerlaufTest, OnlyTheLastSelectedPairsRunsAreShown)
{
    // Keeps the first list announced after the selection changes; looking just at the final state
    // would miss a wrong list shown for a moment.
    std::vector<std::string> firstShown;
    QObject::connect(history, &frmVerlauf::runsShown, history, [&] {
        if (firstShown.empty())
            firstShown = rowTexts(runs, 0);
    });
    // No events are processed between the two selections, so the runs of row 2 cannot be delivered
    // before row 0 is chosen again.
    pairs->selectRow(2);
    pairs->selectRow(0);
    ASSERT_TRUE(pumpUntil([&] { return !firstShown.empty(); }));
    // The two pairs differ in the date of their newest run, 10 December for row 2 and 15 December
    // for row 0, which tells whose list came first.
    EXPECT_EQ(firstShown[0], "15.12.2026 11:00") << "the runs of a pair no longer selected were shown";
    EXPECT_EQ(rowsOf(runs), 3);
}

TEST_F(frmVerlaufTest, TheMenuOpensOneWindowOnly)
{
    // The window is already open from SetUp, so this second trigger must bring back the same
    // object and not make another child of the main window.
    window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
    EXPECT_EQ(window.historyWindow(), history);
    EXPECT_EQ(window.findChildren<frmVerlauf *>().size(), 1);
    EXPECT_FALSE(history->isModal());
}

TEST_F(frmVerlaufTest, UebernehmenPutsTheRunsInputsIntoTheMainWindow)
{
    // Chosen to differ from the run's page count beforehand, so that "1 Seite" afterwards can only
    // come from the run.
    window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(4);
    selectPair(2, 1);
    button("butUebernehmen")->click();
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->text().toStdString(), "www.kunde.de");
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->text().toStdString(), "sofa; \"rot\"");
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->currentText().toStdString(), "1 Seite");
    // All ticked boxes are gathered by name. That way an engine the run did not ask but that
    // stayed ticked fails the test as well.
    std::set<std::string> ticked;
    for (QCheckBox *box : window.findChildren<QCheckBox *>()) {
        if (box->isChecked())
            ticked.insert(box->objectName().toStdString());
    }
    EXPECT_EQ(ticked, (std::set<std::string>{"chkGooglede"}));

    selectPair(0, 3);
    // The run of 8 December with its two pages. It is not the newest, so the values come from the
    // selected run's pair and pages and not from the list's first entry by chance.
    runs->selectRow(1);
    button("butUebernehmen")->click();
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->text().toStdString(), "gartenmöbel");
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->currentText().toStdString(), "2 Seiten");
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("chkExcitede"))->isChecked());
}

TEST_F(frmVerlaufTest, DeletingAPairAsksFirstAndTakesItFromTheFile)
{
    selectPair(2, 1);
    // Enter on the question keeps the pair: its default is No.
    seams.queueEnter();
    // The question is asked and answered within the click, so the message can be examined straight
    // after it.
    button("butPaarLoeschen")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(),
              "Alle Läufe für www.kunde.de mit „sofa; \"rot\"“ löschen (1 Lauf)?");
    EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::YesNo);
    EXPECT_EQ(seams.messages[0].defaultAnswer, MsgBox::Answer::No);
    // A deletion would reach the file some time after the click, so the test waits a little before
    // it takes the unchanged count as proof.
    QTest::qWait(50);
    // Three runs of the first pair and one each of the other two.
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 5) << "Enter deleted it";
    EXPECT_EQ(rowsOf(pairs), 3);

    seams.queueAnswer(MsgBox::Answer::Yes);
    button("butPaarLoeschen")->click();
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(pairs) == 2; }));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    // What stays are three runs with two engines and four jobs each, and one run with a single
    // engine and two jobs: 3 x 2 + 1 = 7 engine rows and 3 x 4 + 2 = 14 jobs. Rows of the deleted
    // run left behind would raise these counts.
    EXPECT_EQ(rowsIn(file, QStringLiteral("run_engines")), 7);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 14);
    EXPECT_EQ(cellText(pairs, 0, 1), "gartenmöbel");
    EXPECT_EQ(cellText(pairs, 1, 0), "www.anders.de");
}

TEST_F(frmVerlaufTest, DeletingARunAsksFirstAndTheChangesFollow)
{
    runs->selectRow(0);
    seams.queueEnter();
    button("butLaufLoeschen")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Den Lauf vom 15.12.2026 11:00 löschen?");
    EXPECT_EQ(seams.messages[0].defaultAnswer, MsgBox::Answer::No);
    QTest::qWait(50);
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 5) << "Enter deleted the run";

    seams.queueAnswer(MsgBox::Answer::Yes);
    button("butLaufLoeschen")->click();
    // The messages are not cleared in between, so the second question makes two.
    ASSERT_EQ(seams.messages.size(), 2u);
    // The window reads its lists again by itself after the deletion; the test does not call
    // reload.
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(runs) == 2; }));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    // The pair's last run is now the one of 8 December, compared with 1 December; it has
    // become the pair run longest ago.
    EXPECT_EQ(rowTexts(pairs, 2), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "08.12.2026 11:00", "2",
                                                            "Platz 4  ▲ 3", "Platz 13  neu"}));
}

// The window's writer keeps a run of the selected pair while the question is open, and the
// lists are read again meanwhile, as the question's own event loop would let them: the answer
// deletes exactly what the question named, and the run kept meanwhile stays.
struct KeptWhileAskedCase : NamedRow {
    const char *button;
    const char *question;
    std::vector<std::string> pairLeft; // the pair's runs in the file afterwards, oldest first
    int runsInFile;
};

class KeptWhileAsked : public frmVerlaufTest, public ::testing::WithParamInterface<KeptWhileAskedCase>
{};

TEST_P(KeptWhileAsked, TheAnswerDeletesWhatTheQuestionNamed)
{
    const KeptWhileAskedCase &c = GetParam();
    runs->selectRow(0);
    std::vector<std::string> asked;
    MsgBoxAnswerer answerer([&](const MsgBox::Request &request) {
        asked.push_back(request.text.toStdString());
        frmZLVTesting::history(window).save(sampleRun(QStringLiteral("www.kunde.de"), kGarden,
                                                      QStringLiteral("2026-12-20T10:00:00.000Z"),
                                                      {{2, QStringLiteral("Google.de"), QString()}}, 1));
        EXPECT_TRUE(frmZLVTesting::history(window).finish(10000));
        EXPECT_TRUE(pumpUntil([this] { return rowsOf(runs) == 4; })) << "the list was not read again";
        return MsgBox::Answer::Yes;
    });
    bool changed = false;
    QObject::connect(history, &frmVerlauf::historyChanged, history, [&changed] { changed = true; });

    button(c.button)->click();
    ASSERT_TRUE(pumpUntil([&] { return changed; }));

    EXPECT_EQ(asked, std::vector<std::string>{c.question});
    HistoryFile kept(file);
    std::vector<std::string> pairLeft;
    for (const QVariantList &row :
         kept.rows(QStringLiteral("SELECT start_utc FROM runs WHERE address = ? AND term = ? ORDER BY start_utc"),
                   {QStringLiteral("www.kunde.de"), kGarden}))
        pairLeft.push_back(row[0].toString().toStdString());
    EXPECT_EQ(pairLeft, c.pairLeft);
    EXPECT_EQ(kept.number("SELECT COUNT(*) FROM runs"), c.runsInFile);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, KeptWhileAsked,
    ::testing::Values(
        // Asked about 3 of the file's 5 runs: 5 - 3 + the 1 kept meanwhile.
        KeptWhileAskedCase{"PaarLoeschen",
                           "butPaarLoeschen",
                           "Alle Läufe für www.kunde.de mit „gartenmöbel“ löschen (3 Läufe)?",
                           {"2026-12-20T10:00:00.000Z"},
                           3},
        // The run of 15 December, the newest when asked.
        KeptWhileAskedCase{"LaufLoeschen",
                           "butLaufLoeschen",
                           "Den Lauf vom 15.12.2026 11:00 löschen?",
                           {"2026-12-01T10:00:00.000Z", "2026-12-08T10:00:00.000Z", "2026-12-20T10:00:00.000Z"},
                           5}),
    RowName());

TEST_F(frmVerlaufTest, ARunIsShownAgainAsAReadOnlyGrid)
{
    QWidget *shown = nullptr;
    QObject::connect(history, &frmVerlauf::runShown, history, [&shown](QWidget *w) { shown = w; });
    runs->selectRow(1);
    button("butAnzeigen")->click();
    ASSERT_TRUE(pumpUntil([&] { return shown != nullptr; }));
    auto *grid = shown->findChild<FlexGrid *>(QStringLiteral("gridLauf"));
    ASSERT_TRUE(grid);
    // The heading row and one row for each of the two engines.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->textAt(1, 0).toStdString(), "Google.de");
    // Rows stand for engines and columns for pages, so cell (2, 2) is page 2 of Excite.de. It is
    // found there and shares its colour with (1, 1), while page 1 of the same engine has another
    // colour.
    EXPECT_EQ(grid->cellBackColor(1, 1), 52224u);
    EXPECT_EQ(grid->cellBackColor(2, 1), 10066329u);
    EXPECT_EQ(grid->cellBackColor(2, 2), 52224u);
    // The tip gives both places: the third link of page 2 is the 13th overall, after ten on page
    // 1.
    EXPECT_EQ(grid->cellTip(2, 2).toStdString(),
              "Excite.de, Seite 2: Adresse gefunden, Platz 3 (insgesamt 13): http://www.kunde.de/b\n"
              "10 Ergebnisse auf der Seite");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The keyboard alone: Tab from the pairs reaches the runs, Enter on a run shows it, Escape closes.
TEST_F(frmVerlaufTest, TheKeyboardReachesTheRunsShowsOneAndClosesTheWindow)
{
    QWidget *shown = nullptr;
    QObject::connect(history, &frmVerlauf::runShown, history, [&shown](QWidget *w) { shown = w; });
    // A widget can take the keyboard focus only in the active window, so the window is activated
    // before the focus is set.
    history->activateWindow();
    pairs->setFocus();
    QTest::keyClick(pairs, Qt::Key_Tab);
    // keyClick sends a key to the widget it is given, wherever the focus is. The later keys
    // therefore prove nothing about Tab; this comparison does.
    EXPECT_EQ(QApplication::focusWidget(), runs);
    // Enter acts on the current row, which is set to the oldest run so that the title below cannot
    // belong to the run selected at the start.
    runs->setCurrentIndex(runs->model()->index(2, 0));
    QTest::keyClick(runs, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return shown != nullptr; }));
    EXPECT_TRUE(shown->windowTitle().startsWith(QStringLiteral("Lauf vom 01.12.2026")));
    shown->close();
    QTest::keyClick(runs, Qt::Key_Escape);
    EXPECT_FALSE(history->isVisible());
}

TEST_F(frmVerlaufTest, ExportingAPairWritesItsWholeHistory)
{
    const QString target = seams.folder() + QStringLiteral("/export.csv");
    FileDialog::Request asked;
    // Stands in for the file dialog as long as it lives, so it must be made before the click. It
    // keeps the request, which lets the title be checked.
    FileDialogAnswerer answer([&](const FileDialog::Request &request) {
        asked = request;
        return target;
    });
    button("butExportieren")->click();
    EXPECT_EQ(asked.title.toStdString(), "Ergebnisse exportieren");
    // The file is written after the click returns. The line end at its close is what the test
    // waits for before it reads the content.
    ASSERT_TRUE(pumpUntil([&] { return readFile(target).endsWith("\r\n"); }));
    const QByteArray bytes = readFile(target);
    // The first three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
    // the encoding and show umlauts correctly.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFZeit;Adresse;"));
    // The header and four jobs for each of the three runs, oldest first.
    EXPECT_EQ(bytes.count("\r\n"), 13);
    // The literal is split before "bel" because b and e are hex digits and would otherwise be read
    // as part of the escape \xB6.
    EXPECT_TRUE(bytes.split('\n')[1].startsWith("01.12.2026 11:00:00;www.kunde.de;gartenm\xC3\xB6"
                                                "bel;Google.de;1;gefunden;7;7;"));
}

// A kept run's texts that begin like a formula stay text in the pair's export and in its copied
// grid: its term, engine name, a failed page's reason and the found page's link.
class KeptCells : public HistoryWindowTest, public ::testing::WithParamInterface<SheetCell>
{};

TEST_P(KeptCells, StayTextInTheExportedFileAndOnTheClipboard)
{
    const SheetCell &row = GetParam();
    const QString cell = QString::fromUtf8(row.cell);
    RunRecord run = sampleRun(QStringLiteral("www.kunde.de"), cell, QStringLiteral("2026-12-01T10:00:00.000Z"),
                              {{2, cell, QString()}}, 2);
    setFailed(run, 2, 1, cell);
    setFound(run, 2, 2, 3, 13, cell);
    createHistoryFile(file);
    addRun(file, run);
    openHistory();
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(pairs) == 1 && rowsOf(runs) == 1; }));

    const QString target = seams.folder() + QStringLiteral("/export.csv");
    FileDialogAnswerer answer([&target](const FileDialog::Request &) { return target; });
    history->findChild<QPushButton *>(QStringLiteral("butExportieren"))->click();
    ASSERT_TRUE(pumpUntil([&] { return readFile(target).count("\r\n") == 3; }));
    const QList<QByteArray> rows = readFile(target).split('\n');
    const std::string field = row.inFile;
    const std::string inputs = "01.12.2026 11:00:00;www.kunde.de;" + field + ";" + field;
    EXPECT_EQ(rows[1].toStdString(), inputs + ";1;fehlgeschlagen;;;;" + field + "\r");
    EXPECT_EQ(rows[2].toStdString(), inputs + ";2;gefunden;3;13;" + field + ";\r");

    QWidget *shown = nullptr;
    QObject::connect(history, &frmVerlauf::runShown, history, [&shown](QWidget *w) { shown = w; });
    runs->selectRow(0);
    history->findChild<QPushButton *>(QStringLiteral("butAnzeigen"))->click();
    ASSERT_TRUE(pumpUntil([&] { return shown != nullptr; }));
    auto *grid = shown->findChild<FlexGrid *>(QStringLiteral("gridLauf"));
    ASSERT_TRUE(grid);
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Suchmaschine\tSeite 1\tSeite 2\n"
                                                                      + std::string(row.onClipboard)
                                                                      + "\tfehlgeschlagen\tPlatz 3 (insgesamt 13)\n");
}

INSTANTIATE_TEST_SUITE_P(Cells, KeptCells, ::testing::ValuesIn(kSheetCells), RowName());

// A history that cannot be read, or holds no run of the pair any more, writes no file: a file
// of the header alone would pass for the export.
struct ExportCase : NamedRow {
    // Applied while the window is open and the pair selected, so the window still offers an export
    // of something the file no longer gives.
    std::function<void(const QString &file)> spoil;
    const char *message; // %1: the history file
};

class frmVerlaufExport : public frmVerlaufTest, public ::testing::WithParamInterface<ExportCase>
{};

TEST_P(frmVerlaufExport, WritesNothingAndSaysWhy)
{
    const QString target = seams.folder() + QStringLiteral("/export.csv");
    // A target is always chosen, so the absence of the file cannot come from a cancelled dialog.
    FileDialogAnswerer answer([&](const FileDialog::Request &) { return target; });
    GetParam().spoil(file);
    button("butExportieren")->click();
    ASSERT_TRUE(pumpUntil([&] { return !seams.messages.empty(); }));
    // Two of the messages contain no %1; arg leaves such a text unchanged, so one comparison
    // serves all cases.
    EXPECT_EQ(seams.messages[0].text.toStdString(), QString::fromUtf8(GetParam().message).arg(file).toStdString());
    EXPECT_EQ(describe(target), "nothing");
}

// The inner braces fill the NamedRow base with the name of the case. A missing file counts as an
// empty history and gives the same message as a deleted pair, whereas a damaged or newer file
// gives the reason it cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Files, frmVerlaufExport,
    ::testing::Values(
        ExportCase{{"PairDeletedElsewhere"},
                   deleteKundeGarden,
                   "Für www.kunde.de mit „gartenmöbel“ ist kein Lauf mehr im Verlauf; es wurde nichts exportiert."},
        ExportCase{{"FileGone"},
                   removeFile,
                   "Für www.kunde.de mit „gartenmöbel“ ist kein Lauf mehr im Verlauf; es wurde nichts exportiert."},
        ExportCase{{"FileDamaged"},
                   damage,
                   "Es wurde nichts exportiert. Verlauf kann nicht gelesen werden: %1 ist beschädigt oder keine "
                   "Verlaufsdatenbank."},
        ExportCase{{"FileOfANewerVersion"},
                   makeNewer,
                   "Es wurde nichts exportiert. Verlauf kann nicht gelesen werden: %1 stammt von einer neueren "
                   "Programmversion."}),
    RowName());

// Deleted by another instance: the window says so and shows what is left.
TEST_F(frmVerlaufTest, ShowingARunThatIsGoneSaysSoAndReadsTheListsAgain)
{
    bool shown = false;
    QObject::connect(history, &frmVerlauf::runShown, history, [&shown](QWidget *) { shown = true; });
    runs->selectRow(0);
    {
        // The second connection lives only in this block and is closed before the button is
        // pressed, so the window meets a finished change and no lock.
        HistoryFile other(file, false);
        other.exec(QStringLiteral("DELETE FROM jobs WHERE run_id = %1").arg(ids.third));
        other.exec(QStringLiteral("DELETE FROM run_engines WHERE run_id = %1").arg(ids.third));
        other.exec(QStringLiteral("DELETE FROM runs WHERE id = %1").arg(ids.third));
    }
    button("butAnzeigen")->click();
    ASSERT_TRUE(pumpUntil([&] { return !seams.messages.empty(); }));
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Der Lauf vom 15.12.2026 11:00 ist nicht mehr im Verlauf.");
    EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::Ok);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(runs) == 2; }));
    // Without the run of 15 December the pair is measured from 8 to 1 December: Google.de from 7
    // to 4 is a rise of 3. Excite.de was not found before, so there is no difference to count and
    // it says "neu".
    EXPECT_EQ(rowTexts(pairs, 2), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "08.12.2026 11:00", "2",
                                                            "Platz 4  ▲ 3", "Platz 13  neu"}));
    // Checked last, after the lists have been read again, so that a window opened late would be
    // noticed too.
    EXPECT_FALSE(shown);
}

TEST_F(frmVerlaufTest, TheAddressAndTermFieldsOfferWhatWasRun)
{
    auto *address = window.findChild<QLineEdit *>(QStringLiteral("txtURL"));
    auto *term = window.findChild<QLineEdit *>(QStringLiteral("txtQuery"));
    // The completers are set once the history has been read, some time after the main window is
    // shown.
    ASSERT_TRUE(pumpUntil([&] { return address->completer() && term->completer(); }));
    // Asks the field for its completer on each call, so it also reads the right words if the
    // completer has been replaced since.
    const auto words = [](QLineEdit *field) {
        QStringList found;
        QAbstractItemModel *model = field->completer()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            found << model->index(r, 0).data().toString();
        return found;
    };
    EXPECT_EQ(words(address), (QStringList{QStringLiteral("www.anders.de"), QStringLiteral("www.kunde.de")}));
    EXPECT_EQ(words(term), (QStringList{kGarden, kSofa}));

    // A deleted pair leaves the offer.
    selectPair(2, 1);
    seams.queueAnswer(MsgBox::Answer::Yes);
    button("butPaarLoeschen")->click();
    ASSERT_TRUE(pumpUntil([&] { return words(term) == QStringList{kGarden}; }));
}

// The start-up reads nothing of the history: the fields' reader is made after the first paint.
TEST(HistoryStartUpTest, NothingOfTheHistoryIsMadeBeforeTheWindowIsPainted)
{
    Seams seams;
    fillThreePairs(seams.folder() + QStringLiteral("/verlauf.sqlite"));
    frmZLV window;
    EXPECT_EQ(window.findChild<HistoryQueries::Reader *>(), nullptr);
    QCoreApplication::processEvents();
    // Events have been processed by now but the window is not shown, so it is the showing and not
    // merely a running event loop that starts the reader.
    EXPECT_EQ(window.findChild<HistoryQueries::Reader *>(), nullptr);
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->completer(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pumpUntil([&] { return window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->completer(); }));
    EXPECT_NE(window.findChild<HistoryQueries::Reader *>(), nullptr);
    window.CloseMainWindow();
}

// Before the first run is kept there is no file: the window says so and offers nothing to do.
TEST(HistoryWithoutFileTest, TheWindowSaysThatNothingIsStoredYet)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
    frmVerlauf *history = window.historyWindow();
    ASSERT_NE(history, nullptr);
    auto *status = history->findChild<QLabel *>(QStringLiteral("lblStatus"));
    ASSERT_TRUE(status);
    ASSERT_TRUE(pumpUntil([&] { return status->text() == QStringLiteral("Noch keine Läufe gespeichert."); }));
    EXPECT_EQ(history->findChild<QTableView *>(QStringLiteral("tblPaare"))->model()->rowCount(), 0);
    // With no pair and no run there is nothing these buttons could act on.
    for (const char *name : {"butAnzeigen", "butUebernehmen", "butLaufLoeschen", "butPaarLoeschen", "butExportieren"})
        EXPECT_FALSE(history->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    // Looking at the history must not create the file; that is left to the first save.
    EXPECT_EQ(describe(seams.folder() + QStringLiteral("/verlauf.sqlite")), "nothing");
    window.CloseMainWindow();
}

// A pair whose last runs had no answer: they show it, and the change is counted from the last
// run that answered.
TEST(HistoryWithoutAnswerTest, TheWindowSaysKeineAntwortAndComparesWithTheLastAnswer)
{
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    createHistoryFile(file);
    const QList<EngineRecord> both{{2, QStringLiteral("Google.de"), QStringLiteral("http://www.google.de/")},
                                   {5, QStringLiteral("Excite.de"), QStringLiteral("http://www.excite.de/")}};
    const QString kunde = QStringLiteral("www.kunde.de");
    RunRecord good = sampleRun(kunde, kGarden, QStringLiteral("2026-12-01T10:00:00.000Z"), both, 2);
    setFound(good, 2, 1, 7, 7, QStringLiteral("http://www.kunde.de/a"));
    addRun(file, good);
    RunRecord failed = sampleRun(kunde, kGarden, QStringLiteral("2026-12-05T10:00:00.000Z"), both, 2);
    RunRecord stopped = sampleRun(kunde, kGarden, QStringLiteral("2026-12-08T10:00:00.000Z"), both, 2);
    stopped.ending = RunEnding::Stopped;
    for (int engine : {2, 5}) {
        for (int page : {1, 2}) {
            setFailed(failed, engine, page, QStringLiteral("Verbindung abgelehnt"));
            setUnfinished(stopped, engine, page);
        }
    }
    addRun(file, failed);
    addRun(file, stopped);

    frmVerlauf history(file);
    history.show();
    auto *pairs = history.findChild<QTableView *>(QStringLiteral("tblPaare"));
    auto *runs = history.findChild<QTableView *>(QStringLiteral("tblLaeufe"));
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(pairs) == 1 && rowsOf(runs) == 3; }));
    EXPECT_EQ(rowTexts(pairs, 0), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "08.12.2026 11:00", "3",
                                                            "keine Antwort", "keine Antwort"}));
    EXPECT_EQ(rowTexts(runs, 0),
              (std::vector<std::string>{"08.12.2026 11:00", "angehalten", "2", "keine Antwort", "keine Antwort"}));
    EXPECT_EQ(rowTexts(runs, 1),
              (std::vector<std::string>{"05.12.2026 11:00", "beendet", "2", "keine Antwort", "keine Antwort"}));
    EXPECT_EQ(rowTexts(runs, 2),
              (std::vector<std::string>{"01.12.2026 11:00", "beendet", "2", "Platz 7", "nicht gefunden"}));

    RunRecord next = sampleRun(kunde, kGarden, QStringLiteral("2026-12-10T10:00:00.000Z"), both, 2);
    setFound(next, 2, 1, 3, 3, QStringLiteral("http://www.kunde.de/a"));
    setFound(next, 5, 1, 5, 5, QStringLiteral("http://www.kunde.de/a"));
    addRun(file, next);
    history.reload();
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(runs) == 4; }));
    EXPECT_EQ(rowTexts(pairs, 0), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "10.12.2026 11:00", "4",
                                                            "Platz 3  ▲ 4", "Platz 5  neu"}));
    // The runs without an answer leave no point on the lines.
    QChartView *view = loadedChart(history);
    ASSERT_TRUE(view);
    const QList<QLineSeries *> lines = linesOf(view->chart());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(
        lines[0]->points(),
        (QList<QPointF>{
            {double(QDateTime::fromString(QStringLiteral("2026-12-01T10:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()), 7},
            {double(QDateTime::fromString(QStringLiteral("2026-12-10T10:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()),
             3}}));
    EXPECT_EQ(lines[1]->count(), 1);
}

// The window and the fields' completion of the main window as the user meets them with a file
// of some kind made before the program started.
using HistoryFileOpened = HistoryWindowTest;

// After an update the history of the older version is there: upgraded when first read, by the
// store, off the window's thread.
TEST_F(HistoryFileOpened, AFileOfTheFirstVersionIsUpgradedAndShown)
{
    writeFirstVersion(file);
    openHistory();
    ASSERT_EQ(rowsOf(pairs), 1);
    // Its last run was stopped before any page was read.
    EXPECT_EQ(rowTexts(pairs, 0),
              (std::vector<std::string>{"www.kunde.de", "gartenbau", "01.12.2026 10:15", "2", "keine Antwort"}));
    EXPECT_TRUE(status->isHidden());
    auto *address = window.findChild<QLineEdit *>(QStringLiteral("txtURL"));
    ASSERT_TRUE(pumpUntil([&] { return address->completer() != nullptr; }));
    EXPECT_EQ(address->completer()->model()->index(0, 0).data().toString().toStdString(), "www.kunde.de");
    HistoryFile upgraded(file);
    EXPECT_EQ(upgraded.number("PRAGMA user_version"), 3);
    EXPECT_EQ(upgraded.number("SELECT best FROM run_engines WHERE run_id = 7 AND engine = 2"), 17);
}

// One that may not be written stays of its version, and says so.
TEST_F(HistoryFileOpened, AReadOnlyFileOfTheFirstVersionSaysItCannotBeUpgraded)
{
    writeFirstVersion(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Taken after the permissions are set and before anything opens the file, to be compared byte
    // for byte at the end.
    const QByteArray before = readFile(file);
    ModesHoldForRoot modes; // before the windows, whose readers' threads start without the override
    openHistory();
    EXPECT_EQ(status->text(), QStringLiteral("Verlauf kann nicht gelesen werden: ") + file
                                  + QStringLiteral(" stammt von einer älteren Programmversion und ist "
                                                   "schreibgeschützt, kann also nicht umgestellt werden."));
    EXPECT_EQ(rowsOf(pairs), 0);
    // Closed before the comparison, so that a change made while closing would show as well.
    // TearDown sees that the window is closed and leaves it.
    window.CloseMainWindow();
    EXPECT_EQ(readFile(file), before);
}

// A file the window cannot read says what is wrong with it, and stays as it was.
struct UnreadableCase : NamedRow {
    std::function<void(const QString &file)> make;
    const char *status; // %1: the history file
};

class HistoryUnreadable : public HistoryFileOpened, public ::testing::WithParamInterface<UnreadableCase>
{};

TEST_P(HistoryUnreadable, TheWindowSaysWhyAndTheFileStaysAsItWas)
{
    GetParam().make(file);
    const std::string before = describe(file);
    const std::string wal = describe(file + QStringLiteral("-wal"));
    openHistory();
    EXPECT_EQ(status->text().toStdString(), QString::fromUtf8(GetParam().status).arg(file).toStdString());
    EXPECT_TRUE(status->isVisibleTo(history));
    EXPECT_EQ(rowsOf(pairs), 0);
    // The fields' completion reads the file beside the history window, on a thread of its own;
    // the history window reads nothing more here.
    completionReadsAnswered();
    window.CloseMainWindow();
    EXPECT_EQ(describe(file), before);
    EXPECT_EQ(describe(file + QStringLiteral("-wal")), wal);
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->completer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HistoryUnreadable,
    ::testing::Values(
        UnreadableCase{{"RandomBytes"},
                       [](const QString &file) { writeFile(file, noise()); },
                       "Verlauf kann nicht gelesen werden: %1 ist beschädigt oder keine Verlaufsdatenbank."},
        UnreadableCase{{"NewerVersion"},
                       [](const QString &file) {
                           // Filled before the number is raised, so the tables are sound and only
                           // the version stands in the way.
                           fillThreePairs(file);
                           makeNewer(file);
                       },
                       "Verlauf kann nicht gelesen werden: %1 stammt von einer neueren Programmversion."},
        UnreadableCase{{"AnotherProgramsDatabase"},
                       [](const QString &file) {
                           // A sound SQLite database with a foreign table. The store takes a file
                           // without tables as a new history, so it is the table that makes the
                           // difference here.
                           HistoryFile other(file, false);
                           other.exec(QStringLiteral("CREATE TABLE kunden (name TEXT)"));
                       },
                       "Verlauf kann nicht gelesen werden: %1 ist beschädigt oder keine Verlaufsdatenbank."},
        UnreadableCase{{"ALinkAtTheLogsName"},
                       [](const QString &file) {
                           // The history itself is complete and would be readable; the link at the
                           // log's name is enough to refuse it. It is made last, after the filling
                           // has finished with that name.
                           fillThreePairs(file);
                           writeFile(file + QStringLiteral(".anderes"), "fremd");
                           // QFile::link takes the target first and the name of the link second.
                           QFile::link(file + QStringLiteral(".anderes"), file + QStringLiteral("-wal"));
                       },
                       "Verlauf kann nicht gelesen werden: %1 ist keine gewöhnliche Datei, sondern eine "
                       "Verknüpfung, ein Ordner oder etwas anderes; es bleibt, wie es ist."}),
    RowName());

} // namespace
