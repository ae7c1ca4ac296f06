#include "shell/frmZLVTesting.h"
#include "support/HistoryRows.h"
#include "support/RunRig.h"
#include "support/Spoken.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// Ten results with their title links; the customer's page at place `at` (0: nowhere).
QByteArray resultPage(int page, int at)
{
    QByteArray body = "<html><body>\n";
    for (int n = 1; n <= 10; ++n) {
        const QByteArray address = n == at ? QByteArray("http://www.kunde.de/angebote/")
                                           : "http://www.ergebnis-" + QByteArray::number(page) + "-"
                                                 + QByteArray::number(n) + ".de/";
        body += "<div class=g><h3><a href=\"" + address + "\">Treffer</a></h3></div>\n";
    }
    return HttpTestServer::okResponse(body + "</body></html>");
}

bool secondPage(const QByteArray &request)
{
    for (const char *mark : {"&stq=10", "&start=10", "&stq=11", "&st=11", "&pag=1&", "&firstresult=10"}) {
        if (request.contains(mark))
            return true;
    }
    return false;
}

// Altavista.de: 3rd on page 1. Google.de: 4th on page 2 (14th overall). Fireball.de: nowhere.
// Infoseek.de: 1st. Excite.de: every page fails. Lycos.de: 2nd. Hotbot deutsch: 5th.
HttpTestServer::Reply engineReply(const QByteArray &request)
{
    const auto host = [&request](const char *name) { return request.contains("\r\nHost: " + QByteArray(name)); };
    const int page = secondPage(request) ? 2 : 1;
    if (host("www.excite.de"))
        return {QByteArray(), HttpTestServer::Fault::CloseWithoutData};
    int at = 0;
    if (page == 1) {
        at = host("www.altavista.de")  ? 3
             : host("www.infoseek.de") ? 1
             : host("www.lycos.de")    ? 2
             : host("www.hotbot.de")   ? 5
                                       : 0;
    } else if (host("www.google.de")) {
        at = 4;
    }
    return {resultPage(page, at)};
}

const QString kAddress = QStringLiteral("www.kunde.de");
const QString kTerm = QStringLiteral("Gartenbau");

EngineRecord engine(int slot, const char *name)
{
    return EngineRecord{slot, QString::fromLatin1(name), QString()};
}

// Two earlier runs of the pair, and a newer one of another term.
void writeHistory(const QString &folder)
{
    const QString path = folder + QStringLiteral("/verlauf.sqlite");
    createHistoryFile(path);
    RunRecord first = sampleRun(kAddress, kTerm, QStringLiteral("2026-11-01T10:00:00.000Z"),
                                {engine(1, "Altavista.de"), engine(2, "Google.de"), engine(3, "Fireball.de"),
                                 engine(6, "Lycos.de"), engine(7, "Hotbot deutsch")},
                                2);
    setFound(first, 2, 2, 4, 24, QStringLiteral("http://www.kunde.de/"));
    setFound(first, 3, 1, 8, 8, QStringLiteral("http://www.kunde.de/"));
    setFound(first, 6, 1, 6, 6, QStringLiteral("http://www.kunde.de/"));
    setFound(first, 7, 1, 3, 3, QStringLiteral("http://www.kunde.de/"));
    addRun(path, first);
    // Google.de gave no answer here: its change goes back to the first run.
    RunRecord second = sampleRun(
        kAddress, kTerm, QStringLiteral("2026-11-02T10:00:00.000Z"),
        {engine(1, "Altavista.de"), engine(2, "Google.de"), engine(3, "Fireball.de"), engine(6, "Lycos.de")}, 2);
    setFailed(second, 2, 1, QStringLiteral("Verbindung abgelehnt"));
    setFailed(second, 2, 2, QStringLiteral("Verbindung abgelehnt"));
    setFound(second, 3, 1, 3, 3, QStringLiteral("http://www.kunde.de/"));
    setFound(second, 6, 1, 2, 2, QStringLiteral("http://www.kunde.de/"));
    addRun(path, second);
    RunRecord other = sampleRun(kAddress, QStringLiteral("Gartenmöbel"), QStringLiteral("2026-11-03T10:00:00.000Z"),
                                {engine(2, "Google.de"), engine(7, "Hotbot deutsch")}, 1);
    setFound(other, 2, 1, 1, 1, QStringLiteral("http://www.kunde.de/"));
    setFound(other, 7, 1, 1, 1, QStringLiteral("http://www.kunde.de/"));
    addRun(path, other);
}

// One row of the grid after the run: the two columns as drawn and as spoken.
struct Row {
    const char *engine;
    const char *place;
    const char *placeSpoken;
    const char *change;
    const char *changeSpoken;
};

// Rows 1 to 7 for engines 1 to 7.
const std::vector<Row> kWithHistory = {
    {"Altavista.de", "3", "Platz 3", "neu", "neu gefunden"},
    {"Google.de", "14", "Platz 14", "▲ 10", "um 10 Plätze gestiegen"},
    {"Fireball.de", "–", "nicht gefunden", "verloren", "nicht mehr gefunden"},
    {"Infoseek.de", "1", "Platz 1", "", ""},
    {"Excite.de", "✕", "keine Antwort", "", ""},
    {"Lycos.de", "2", "Platz 2", "=", "unverändert"},
    {"Hotbot deutsch", "5", "Platz 5", "▼ 2", "um 2 Plätze gefallen"},
};

// A run of engines 1 to 7, two pages each, in a shown window; the history, if any, has answered.
void run(RunRig &rig)
{
    rig.window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    EXPECT_TRUE(pumpUntil([&rig] { return frmZLVTesting::readsHistory(rig.window); }));
    rig.prepare(kTerm, kAddress, 2, {1, 2, 3, 4, 5, 6, 7});
    rig.clickStart();
    EXPECT_TRUE(pumpUntil([&rig] { return frmZLVTesting::changesRead(rig.window); }));
}

void expectColumns(RunRig &rig, const std::vector<Row> &rows, bool withChange)
{
    FlexGrid &grid = rig.window.grid();
    for (int r = 1; r <= int(rows.size()); ++r) {
        const Row &row = rows[size_t(r - 1)];
        SCOPED_TRACE(row.engine);
        EXPECT_EQ(grid.textAt(r, 0).toStdString(), row.engine);
        EXPECT_EQ(grid.textAt(r, 6).toStdString(), row.place);
        EXPECT_EQ(spoken(grid, r, 6), row.placeSpoken);
        EXPECT_EQ(grid.textAt(r, 7).toStdString(), withChange ? row.change : "");
        EXPECT_EQ(spoken(grid, r, 7), withChange ? row.changeSpoken : "");
        // No result: the grid's own background, and nothing to open.
        for (int col : {6, 7}) {
            EXPECT_FALSE(grid.cellBackColor(r, col).has_value());
            QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(&grid)->tableInterface()->cellAt(
                r - 1, col - 1);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->actionInterface(), nullptr) << col;
        }
    }
}

TEST(GridPlace, ThePlaceAndItsChangeAgainstTheLastAnsweredRunOfThePair)
{
    RunRig rig(engineReply, writeHistory);
    run(rig);
    expectColumns(rig, kWithHistory, true);

    FlexGrid &grid = rig.window.grid();
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->columnDescription(5).toStdString(), "Platz");
    EXPECT_EQ(table->columnDescription(6).toStdString(), "Änderung");
    EXPECT_EQ(grid.textAt(0, 6).toStdString(), "Platz");
    EXPECT_EQ(grid.textAt(0, 7).toStdString(), "Änderung");
    // Pages 3 to 5 were not asked: nothing to open there; page 2 opens.
    EXPECT_NE(table->cellAt(1, 1)->actionInterface(), nullptr);
    EXPECT_EQ(table->cellAt(1, 1)->actionInterface()->actionNames(), QStringList{QStringLiteral("Öffnen")});
    for (int col = 2; col <= 4; ++col) {
        EXPECT_EQ(table->cellAt(1, col)->actionInterface(), nullptr) << "page " << col + 1;
        EXPECT_EQ(table->cellAt(1, col)->text(QAccessible::Name).toStdString(), "") << "page " << col + 1;
    }

    // A click on a summary opens nothing and explains nothing.
    rig.seams.messages.clear();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 6)).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 7)).center());
    EXPECT_TRUE(rig.seams.messages.empty());
    EXPECT_TRUE(rig.seams.opened.isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Suchmaschine\tSeite 1\tSeite 2\tPlatz\tÄnderung\n"
              "Altavista.de\tPlatz 3\tnicht gefunden\t3\tneu\n"
              "Google.de\tnicht gefunden\tPlatz 4 (insgesamt 14)\t14\t▲ 10\n"
              "Fireball.de\tnicht gefunden\tnicht gefunden\t–\tverloren\n"
              "Infoseek.de\tPlatz 1\tnicht gefunden\t1\t\n"
              "Excite.de\tfehlgeschlagen\tfehlgeschlagen\t✕\t\n"
              "Lycos.de\tPlatz 2\tnicht gefunden\t2\t'=\n"
              "Hotbot deutsch\tPlatz 5\tnicht gefunden\t5\t▼ 2\n");
    rig.window.CloseMainWindow();
}

TEST(GridPlace, WithoutAHistoryTheChangeStaysEmpty)
{
    RunRig rig(engineReply);
    run(rig);
    expectColumns(rig, kWithHistory, false);
    rig.window.CloseMainWindow();
}

// The run just ended is the one the next run of the pair compares with, even while it is still
// being written.
TEST(GridPlace, TheNextRunComparesWithTheRunBefore)
{
    RunRig rig(engineReply, writeHistory);
    run(rig);
    rig.clickStart();
    ASSERT_TRUE(pumpUntil([&rig] { return frmZLVTesting::changesRead(rig.window); }));
    FlexGrid &grid = rig.window.grid();
    for (int r : {1, 2, 3, 4, 6, 7}) {
        EXPECT_EQ(grid.textAt(r, 7).toStdString(), "=") << r;
        EXPECT_EQ(spoken(grid, r, 7), "unverändert") << r;
    }
    EXPECT_EQ(grid.textAt(5, 7).toStdString(), "") << "Excite.de answered in neither run";
    rig.window.CloseMainWindow();
}

// A green cell shows its place on the page beside the mark where it has room for both.
TEST(GridPlace, AGreenCellShowsItsPlaceWhereItHasRoom)
{
    RunRig rig(engineReply);
    run(rig);
    FlexGrid &grid = rig.window.grid();
    EXPECT_EQ(grid.drawnMark(2, 2).toStdString(), "✓") << "a page column of the window has no room";
    EXPECT_EQ(grid.drawnMark(2, 1).toStdString(), "–");
    const QImage narrow = grid.viewport()->grab(grid.visualRect(grid.model()->index(2, 2))).toImage();
    grid.setColWidth(2, 1500);
    EXPECT_EQ(grid.drawnMark(2, 2).toStdString(), "✓ 4");
    EXPECT_EQ(grid.drawnMark(2, 1).toStdString(), "–");
    // The wider cell draws ink over more columns than the mark alone takes.
    const auto inkColumns = [](const QImage &image) {
        int columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 2; y < image.height() - 2 && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 60;
            columns += ink ? 1 : 0;
        }
        return columns;
    };
    const QImage wide = grid.viewport()->grab(grid.visualRect(grid.model()->index(2, 2))).toImage();
    EXPECT_GT(inkColumns(wide), inkColumns(narrow) + 3);
    rig.window.CloseMainWindow();
}

} // namespace
