#include "settings/frmEinstellungen.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "shell/ShellText.h"
#include "support/GridWindow.h"
#include "support/Seams.h"
#include "support/Wait.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTest>

#include <functional>

namespace {

QAccessibleInterface *accessible(QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

std::string nameOf(QAccessibleInterface *iface)
{
    return iface ? iface->text(QAccessible::Name).toStdString() : "<none>";
}

// Every interface below root, as a screen reader walks the tree.
void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *)> &visit)
{
    // The root itself is not visited, and a parent comes before its own children.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        // A child without an interface is passed over, together with whatever lies below it.
        if (!child)
            continue;
        visit(child);
        walk(child, visit);
    }
}

class AccessibleWindow : public ::testing::Test
{
protected:
    // Must be declared before window: members are built in this order and destroyed in reverse, so
    // seams is ready when window takes it and outlives it.
    Seams seams;
    GridWindow window{seams, 2};
};

TEST_F(AccessibleWindow, FieldsAndTheListAreNamedByTheirLabels)
{
    EXPECT_EQ(nameOf(accessible(&*window, "txtURL")), "URL");
    EXPECT_EQ(nameOf(accessible(&*window, "txtQuery")), "Suchbegriff");
    QAccessibleInterface *pages = accessible(&*window, "comboAnzSeiten");
    EXPECT_EQ(nameOf(pages), "je Suchmaschine abfragen");
    EXPECT_EQ(pages->role(), QAccessible::ComboBox);
    EXPECT_EQ(pages->text(QAccessible::Value).toStdString(), "3 Seiten");

    // The settings dialog works on a state of its own here, apart from the one of the window.
    RunState state;
    frmEinstellungen settings(state);
    EXPECT_EQ(nameOf(accessible(&settings, "txtProxy")), "Proxyserver");
    EXPECT_EQ(nameOf(accessible(&settings, "txtPort")), "Port");
    EXPECT_EQ(nameOf(accessible(&settings, "comboTimeout")), "Timeout einstellen");
}

TEST_F(AccessibleWindow, TheTreeHoldsTheShownControlsAndNotTheHiddenSinks)
{
    QStringList objects;
    QStringList links;
    walk(QAccessible::queryAccessibleInterface(&*window), [&](QAccessibleInterface *iface) {
        // An interface need not belong to a QObject, so object() is tested before its name is
        // read.
        if (iface->object())
            objects << iface->object()->objectName();
        if (iface->role() == QAccessible::Link)
            links << iface->text(QAccessible::Name);
    });
    for (const char *shown :
         {"txtURL", "txtQuery", "butStart", "butStop", "chkAbacho", "comboAnzSeiten", "gridOutput", "lblZLV"})
        EXPECT_TRUE(objects.contains(QString::fromLatin1(shown))) << shown;
    for (const char *sink : {"txtSock1", "txtSock2", "txtSock3"})
        EXPECT_FALSE(objects.contains(QString::fromLatin1(sink))) << sink;
    EXPECT_TRUE(links.contains(ShellText::makerLink()));
}

TEST_F(AccessibleWindow, TheLinkIsALinkWhoseActionOpensIt)
{
    QAccessibleInterface *link = accessible(&*window, "lblZLV");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(nameOf(link), ShellText::makerLink().toStdString());
    ASSERT_NE(link->actionInterface(), nullptr);
    ASSERT_TRUE(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("http://www.zelvano.de?ref=tq072")});
}

TEST_F(AccessibleWindow, TheGridIsATableOfResultCellsHeadedByEnginesAndPages)
{
    RunState &state = frmZLVTesting::runState(*window);
    state.setJobResult(8 + 2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g')); // Google, page 2
    window->PaintGrid();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&window->grid());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(nameOf(table), "Ergebnisse");
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Five page columns, the place and its change: neither the captions nor the filling column.
    ASSERT_EQ(cells->columnCount(), 7);
    ASSERT_EQ(cells->rowCount(), 8);
    const QStringList engines{"Altavista.de", "Google.de", "Fireball.de",    "Infoseek.de",
                              "Excite.de",    "Lycos.de",  "Hotbot deutsch", "Abacho"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(cells->columnDescription(c), QStringLiteral("Seite %1").arg(c + 1));
    EXPECT_EQ(cells->columnDescription(5).toStdString(), "Platz");
    EXPECT_EQ(cells->columnDescription(6).toStdString(), "Änderung");
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(cells->rowDescription(r), engines[r]);

    QAccessibleInterface *cell = cells->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(nameOf(cell), "Google.de, Seite 2: Adresse nicht gefunden");
    QAccessibleTableCellInterface *place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(place->columnHeaderCells().size(), 1);
    EXPECT_EQ(place->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(nameOf(place->columnHeaderCells()[0]), "Seite 2");
    ASSERT_EQ(place->rowHeaderCells().size(), 1);
    EXPECT_EQ(place->rowHeaderCells()[0]->role(), QAccessible::RowHeader);
    EXPECT_EQ(nameOf(place->rowHeaderCells()[0]), "Google.de");
    EXPECT_EQ(cell->rect().center(), window->grid().viewport()->mapToGlobal(window.cellCenter(2, 2)));

    // Walking the children meets every header and cell once, each with its words.
    ASSERT_EQ(table->childCount(), 7 + 8 * 8);
    int named = 0;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *child = table->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(table->indexOfChild(child), i);
        if (child->role() != QAccessible::Cell) {
            EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << "header " << i;
            ++named;
        }
    }
    EXPECT_EQ(named, 7 + 8);
    EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);

    // The cell's one action does what a click does.
    ASSERT_NE(cell->actionInterface(), nullptr);
    EXPECT_EQ(cell->actionInterface()->actionNames(), QStringList{QStringLiteral("Öffnen")});
    cell->actionInterface()->doAction(QStringLiteral("Öffnen"));
    // After the screen reader has had its answer.
    EXPECT_TRUE(seams.opened.isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !seams.opened.isEmpty(); }));
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("file://") + seams.folder() + QStringLiteral("/1.html")});
}

TEST_F(AccessibleWindow, TheFocusedCellIsTheCursorsOnlyWhileTheGridHasFocus)
{
    window->show();
    // Without an active window the grid would not get the keyboard focus, and the focused cell
    // depends on it.
    QApplication::setActiveWindow(&*window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
    FlexGrid &grid = window->grid();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    grid.setFocus(Qt::TabFocusReason);
    // One step down and one to the right lead to cell (1, 1), so the cursor starts on the first
    // result cell and not on a caption.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    QAccessibleInterface *focused = table->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, table->tableInterface()->cellAt(1, 1));
    EXPECT_TRUE(focused->state().focused);

    QTest::keyClick(&grid, Qt::Key_Tab);
    ASSERT_FALSE(grid.hasFocus());
    // Neither the cell just left nor the first cell may still claim the focus, or a screen reader
    // would announce the grid while another control takes the keys.
    EXPECT_EQ(table->focusChild(), nullptr);
    EXPECT_FALSE(table->tableInterface()->cellAt(1, 1)->state().focused);
    EXPECT_FALSE(table->tableInterface()->cellAt(0, 0)->state().focused);
}

} // namespace
