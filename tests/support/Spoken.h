#pragma once

#include "widgets/FlexGrid.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <string>

// What a screen reader says of cell (row, col) of the grid. Its accessible table holds the
// result cells alone: grid row 1 and column 1 are its first.
inline std::string spoken(FlexGrid &grid, int row, int col)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    if (!table || !table->tableInterface())
        return "<no accessible table>";
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row - 1, col - 1);
    return cell ? cell->text(QAccessible::Name).toStdString() : "<no accessible cell>";
}
