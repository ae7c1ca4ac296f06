#include "widgets/ReadOnlyTable.h"

#include "widgets/ReadOnlyTableAccessible.h"

ReadOnlyTable::ReadOnlyTable(QWidget *parent)
    : QTableView(parent)
{
    ReadOnlyTableAccessible::install();
}

void ReadOnlyTable::activateCell(int row, int column)
{
    const QModelIndex index = model() ? model()->index(row, column, rootIndex()) : QModelIndex();
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    emit activated(index);
}
