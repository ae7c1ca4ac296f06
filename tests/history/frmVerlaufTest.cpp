#include "history/frmVerlauf.h"
#include "HistoryFixture.h"
#include "platform/FlexGrid.h"
#include "shell/frmZLV.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QValueAxis>

#include <set>

namespace {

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

std::vector<std::string> rowTexts(QTableView *table, int row)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        texts.push_back(table->model()->index(row, c).data().toString().toStdString());
    return texts;
}

int rowsOf(QTableView *table)
{
    return table->model()->rowCount();
}

// The main window with a file of three pairs, and its history window opened from the menu.
class frmVerlaufTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = seams.folder() + QStringLiteral("/verlauf.sqlite");
        ids = fillThreePairs(file);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        seams.messages.clear();
        openHistory();
    }
    void TearDown() override
    {
        if (!window.windowClosed())
            window.CloseMainWindow();
    }

    void openHistory()
    {
        window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
        history = window.historyWindow();
        ASSERT_NE(history, nullptr);
        pairs = history->findChild<QTableView *>(QStringLiteral("tblPaare"));
        runs = history->findChild<QTableView *>(QStringLiteral("tblLaeufe"));
        ASSERT_TRUE(pairs && runs);
        ASSERT_TRUE(pumpUntil([this] { return rowsOf(pairs) == 3 && rowsOf(runs) == 3; }));
    }
    void selectPair(int row, int runCount)
    {
        pairs->selectRow(row);
        ASSERT_TRUE(pumpUntil([&] { return rowsOf(runs) == runCount; }));
    }
    QPushButton *button(const char *name) { return history->findChild<QPushButton *>(QString::fromLatin1(name)); }

    Seams seams;
    QString file;
    HistoryIds ids;
    frmZLV window;
    frmVerlauf *history = nullptr;
    QTableView *pairs = nullptr;
    QTableView *runs = nullptr;
};

TEST_F(frmVerlaufTest, ThePairsShowTheirLastRunBestAndChange)
{
    EXPECT_EQ(headers(pairs),
              (std::vector<std::string>{"Adresse", "Suchbegriff", "Letzter Lauf", "Läufe", "Google.de", "Excite.de"}));
    EXPECT_EQ(rowTexts(pairs, 0), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "15.12.2026 11:00", "3",
                                                            "Platz 11  ▼ 7", "Platz 2  ▲ 11"}));
    EXPECT_EQ(rowTexts(pairs, 1), (std::vector<std::string>{"www.anders.de", "gartenmöbel", "12.12.2026 11:00", "1", "",
                                                            "nicht gefunden"}));
    EXPECT_EQ(rowTexts(pairs, 2),
              (std::vector<std::string>{"www.kunde.de", "sofa; \"rot\"", "10.12.2026 11:00", "1", "Platz 3", ""}));
    // A screen reader hears the change in words, with the column's engine as its header.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(pairs);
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

    QChartView *view = history->chartView();
    QChart *chart = view->chart();
    ASSERT_EQ(chart->series().size(), 2);
    auto *google = qobject_cast<QLineSeries *>(chart->series()[0]);
    ASSERT_TRUE(google);
    EXPECT_EQ(google->name().toStdString(), "Google.de");
    EXPECT_EQ(google->count(), 3);
    EXPECT_EQ(google->at(1).y(), 4);
    const QList<QAbstractAxis *> vertical = chart->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 1);
    auto *places = qobject_cast<QValueAxis *>(vertical[0]);
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->isReverse()) << "place 1 belongs at the top";
    EXPECT_EQ(places->min(), 1);
    EXPECT_EQ(places->max(), 13);
    EXPECT_EQ(view->accessibleDescription().toStdString(),
              "Platz über die Zeit für www.kunde.de mit „gartenmöbel“. "
              "Google.de: 3 Läufe mit Platz, zuletzt Platz 11, am besten Platz 4; "
              "Excite.de: 2 Läufe mit Platz, zuletzt Platz 2, am besten Platz 2");

    // Drawn once: each line's colour stands in the picture, along a stretch of pixels.
    history->resize(900, 640);
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    for (QAbstractSeries *series : chart->series()) {
        const QColor ink = static_cast<QLineSeries *>(series)->color();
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
    std::vector<std::string> firstShown;
    QObject::connect(history, &frmVerlauf::runsShown, history, [&] {
        if (firstShown.empty())
            firstShown = rowTexts(runs, 0);
    });
    pairs->selectRow(2);
    pairs->selectRow(0);
    ASSERT_TRUE(pumpUntil([&] { return !firstShown.empty(); }));
    EXPECT_EQ(firstShown[0], "15.12.2026 11:00") << "the runs of a pair no longer selected were shown";
    EXPECT_EQ(rowsOf(runs), 3);
}

TEST_F(frmVerlaufTest, TheMenuOpensOneWindowOnly)
{
    window.findChild<QAction *>(QStringLiteral("mnuVerlauf"))->trigger();
    EXPECT_EQ(window.historyWindow(), history);
    EXPECT_EQ(window.findChildren<frmVerlauf *>().size(), 1);
    EXPECT_FALSE(history->isModal());
}

TEST_F(frmVerlaufTest, UebernehmenPutsTheRunsInputsIntoTheMainWindow)
{
    window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(4);
    selectPair(2, 1);
    button("butUebernehmen")->click();
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->text().toStdString(), "www.kunde.de");
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->text().toStdString(), "sofa; \"rot\"");
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->currentText().toStdString(), "1 Seite");
    std::set<std::string> ticked;
    for (QCheckBox *box : window.findChildren<QCheckBox *>()) {
        if (box->isChecked())
            ticked.insert(box->objectName().toStdString());
    }
    EXPECT_EQ(ticked, (std::set<std::string>{"chkGooglede"}));

    selectPair(0, 3);
    runs->selectRow(1);
    button("butUebernehmen")->click();
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->text().toStdString(), "gartenmöbel");
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->currentText().toStdString(), "2 Seiten");
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("chkExcitede"))->isChecked());
}

TEST_F(frmVerlaufTest, DeletingAPairAsksFirstAndTakesItFromTheFile)
{
    selectPair(2, 1);
    seams.queueAnswer(MsgBox::Answer::No);
    button("butPaarLoeschen")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(),
              "Alle Läufe für www.kunde.de mit „sofa; \"rot\"“ löschen (1 Lauf)?");
    EXPECT_EQ(seams.messages[0].buttons, MsgBox::Buttons::YesNo);
    QTest::qWait(50);
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 5) << "No deleted it all the same";

    seams.queueAnswer(MsgBox::Answer::Yes);
    button("butPaarLoeschen")->click();
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(pairs) == 2; }));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    EXPECT_EQ(rowsIn(file, QStringLiteral("run_engines")), 7);
    EXPECT_EQ(rowsIn(file, QStringLiteral("jobs")), 14);
    EXPECT_EQ(cellText(pairs, 0, 1), "gartenmöbel");
    EXPECT_EQ(cellText(pairs, 1, 0), "www.anders.de");
}

TEST_F(frmVerlaufTest, DeletingARunAsksFirstAndTheChangesFollow)
{
    runs->selectRow(0);
    seams.queueAnswer(MsgBox::Answer::Yes);
    button("butLaufLoeschen")->click();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.toStdString(), "Den Lauf vom 15.12.2026 11:00 löschen?");
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(runs) == 2; }));
    EXPECT_EQ(rowsIn(file, QStringLiteral("runs")), 4);
    // The pair's last run is now the one of 8 December, compared with 1 December; it has
    // become the pair run longest ago.
    EXPECT_EQ(rowTexts(pairs, 2), (std::vector<std::string>{"www.kunde.de", "gartenmöbel", "08.12.2026 11:00", "2",
                                                            "Platz 4  ▲ 3", "Platz 13  neu"}));
}

TEST_F(frmVerlaufTest, ARunIsShownAgainAsAReadOnlyGrid)
{
    QWidget *shown = nullptr;
    QObject::connect(history, &frmVerlauf::runShown, history, [&shown](QWidget *w) { shown = w; });
    runs->selectRow(1);
    button("butAnzeigen")->click();
    ASSERT_TRUE(pumpUntil([&] { return shown != nullptr; }));
    auto *grid = shown->findChild<FlexGrid *>(QStringLiteral("gridLauf"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->textAt(1, 0).toStdString(), "Google.de");
    EXPECT_EQ(grid->cellBackColor(1, 1), 52224u);
    EXPECT_EQ(grid->cellBackColor(2, 1), 10066329u);
    EXPECT_EQ(grid->cellBackColor(2, 2), 52224u);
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
    history->activateWindow();
    pairs->setFocus();
    QTest::keyClick(pairs, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), runs);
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
    FileDialogAnswerer answer([&](const FileDialog::Request &request) {
        asked = request;
        return target;
    });
    button("butExportieren")->click();
    EXPECT_EQ(asked.title.toStdString(), "Ergebnisse exportieren");
    ASSERT_TRUE(pumpUntil([&] { return readFile(target).endsWith("\r\n"); }));
    const QByteArray bytes = readFile(target);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFZeit;Adresse;"));
    // The header and four jobs for each of the three runs, oldest first.
    EXPECT_EQ(bytes.count("\r\n"), 13);
    EXPECT_TRUE(bytes.split('\n')[1].startsWith("01.12.2026 11:00:00;www.kunde.de;gartenm\xC3\xB6"
                                                "bel;Google.de;1;gefunden;7;7;"));
}

TEST_F(frmVerlaufTest, TheAddressAndTermFieldsOfferWhatWasRun)
{
    auto *address = window.findChild<QLineEdit *>(QStringLiteral("txtURL"));
    auto *term = window.findChild<QLineEdit *>(QStringLiteral("txtQuery"));
    ASSERT_TRUE(pumpUntil([&] { return address->completer() && term->completer(); }));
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
    for (const char *name : {"butAnzeigen", "butUebernehmen", "butLaufLoeschen", "butPaarLoeschen", "butExportieren"})
        EXPECT_FALSE(history->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(describe(seams.folder() + QStringLiteral("/verlauf.sqlite")), "nothing");
    window.CloseMainWindow();
}

} // namespace
