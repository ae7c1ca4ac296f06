#include "widgets/FlexGridAccessible.h"

#include "widgets/AccessibleTree.h"
#include "widgets/FlexGrid.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

using Part = FlexGridAccessible::Part;

int namedColumnCount(const FlexGrid &grid)
{
    return std::clamp(static_cast<int>(grid.columnNames().size()), 0, std::max(0, grid.columnCount() - 1));
}

int resultRowCount(const FlexGrid &grid)
{
    return std::max(0, grid.rowCount() - 1);
}

// One header or cell of the grid. Its row and column are the grid's own.
class GridPartAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    GridPartAccessible(FlexGrid *owner, Part what, int gridRow, int gridCol)
        : grid(owner)
        , kind(what)
        , row(gridRow)
        , col(gridCol)
    {
    }

    Part partKind() const { return kind; }
    int gridRow() const { return row; }
    int gridCol() const { return col; }

    bool isValid() const override
    {
        if (!grid)
            return false;
        const bool rowFits = kind == Part::ColumnHeader ? row == 0 : row >= 1 && row <= resultRowCount(*grid);
        const bool colFits = kind == Part::RowHeader ? col == 0 : col >= 1 && col <= namedColumnCount(*grid);
        return rowFits && colFits;
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return grid ? grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        switch (kind) {
        case Part::ColumnHeader:
            return grid->columnNames().at(col - 1);
        case Part::RowHeader:
            return grid->textAt(row, 0).trimmed();
        case Part::Cell:
            break;
        }
        return grid->cellTip(row, col);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = grid->visualRect(grid->model()->index(row, col));
        return QRect(grid->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        switch (kind) {
        case Part::ColumnHeader:
            return QAccessible::ColumnHeader;
        case Part::RowHeader:
            return QAccessible::RowHeader;
        case Part::Cell:
            break;
        }
        return QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !grid->isVisible();
        if (kind == Part::Cell) {
            s.focusable = true;
            const QModelIndex current = grid->currentIndex();
            s.focused = grid->hasFocus() && current.row() == row && current.column() == col;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface && opens())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        FlexGridAccessible *table = tableOf();
        return table && kind != Part::RowHeader ? QList<QAccessibleInterface *>{table->part(Part::ColumnHeader, 0, col)}
                                                : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        FlexGridAccessible *table = tableOf();
        return table && kind != Part::ColumnHeader ? QList<QAccessibleInterface *>{table->part(Part::RowHeader, row, 0)}
                                                   : QList<QAccessibleInterface *>{};
    }
    int columnIndex() const override { return std::max(0, col - 1); }
    int rowIndex() const override { return std::max(0, row - 1); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Only a page the run asked for opens; a page left out and a summary are no result to open.
    bool opens() const { return grid && kind == Part::Cell && grid->opensCell(row, col); }
    QStringList actionNames() const override { return opens() ? QStringList{grid->openActionName()} : QStringList{}; }
    QString localizedActionName(const QString &name) const override { return name; }
    void doAction(const QString &name) override
    {
        if (!isValid() || !opens() || (name != grid->openActionName() && name != pressAction()))
            return;
        // Once the screen reader has its answer: opening may show a modal message box.
        QTimer::singleShot(0, grid, [target = grid, r = row, c = col] {
            if (target)
                target->openCell(r, c);
        });
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    FlexGridAccessible *tableOf() const { return static_cast<FlexGridAccessible *>(parent()); }

    QPointer<FlexGrid> grid;
    Part kind;
    int row;
    int col;
};

quint64 partKey(Part kind, int row, int col)
{
    return (quint64(kind) << 48) | (quint64(quint32(row)) << 24) | quint64(quint32(col));
}

QAccessibleInterface *makeGridInterface(const QString &key, QObject *object)
{
    if (key == QLatin1String("FlexGrid")) {
        if (auto *grid = qobject_cast<FlexGrid *>(object))
            return new FlexGridAccessible(grid);
    }
    return nullptr;
}

} // namespace

FlexGridAccessible::FlexGridAccessible(FlexGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

FlexGridAccessible::~FlexGridAccessible()
{
    for (const QAccessible::Id id : std::as_const(parts))
        QAccessible::deleteAccessibleInterface(id);
}

void FlexGridAccessible::install()
{
    useAccessibleFactory(&makeGridInterface);
}

FlexGrid *FlexGridAccessible::grid() const
{
    return static_cast<FlexGrid *>(widget());
}

int FlexGridAccessible::childIndex(const FlexGrid &grid, int row, int col)
{
    const int columns = namedColumnCount(grid);
    return columns + (row - 1) * (columns + 1) + col;
}

QAccessibleInterface *FlexGridAccessible::part(Part kind, int row, int col) const
{
    const quint64 key = partKey(kind, row, col);
    const auto known = parts.constFind(key);
    if (known != parts.cend())
        return QAccessible::accessibleInterface(*known);
    auto *made = new GridPartAccessible(grid(), kind, row, col);
    parts.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void *FlexGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int FlexGridAccessible::childCount() const
{
    const int columns = namedColumnCount(*grid());
    return columns == 0 ? 0 : columns + resultRowCount(*grid()) * (columns + 1);
}

QAccessibleInterface *FlexGridAccessible::child(int index) const
{
    const int columns = namedColumnCount(*grid());
    if (index < 0 || index >= childCount())
        return nullptr;
    if (index < columns)
        return part(Part::ColumnHeader, 0, index + 1);
    const int rest = index - columns;
    const int row = rest / (columns + 1) + 1;
    const int col = rest % (columns + 1);
    return col == 0 ? part(Part::RowHeader, row, 0) : part(Part::Cell, row, col);
}

int FlexGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *gridPart = dynamic_cast<const GridPartAccessible *>(child);
    if (!gridPart || !gridPart->isValid() || gridPart->parent() != this)
        return -1;
    if (gridPart->partKind() == Part::ColumnHeader)
        return gridPart->gridCol() - 1;
    return childIndex(*grid(), gridPart->gridRow(), gridPart->gridCol());
}

QAccessibleInterface *FlexGridAccessible::childAt(int x, int y) const
{
    const QModelIndex index = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
    if (!index.isValid())
        return nullptr;
    QAccessibleInterface *found = nullptr;
    if (index.row() == 0)
        found = part(Part::ColumnHeader, 0, index.column());
    else if (index.column() == 0)
        found = part(Part::RowHeader, index.row(), 0);
    else
        found = part(Part::Cell, index.row(), index.column());
    return found->isValid() ? found : nullptr;
}

QAccessibleInterface *FlexGridAccessible::focusChild() const
{
    const QModelIndex current = grid()->currentIndex();
    if (!grid()->hasFocus() || !grid()->isResultCell(current.row(), current.column()))
        return nullptr;
    return part(Part::Cell, current.row(), current.column());
}

QAccessibleInterface *FlexGridAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return part(Part::Cell, row + 1, column + 1);
}

QString FlexGridAccessible::columnDescription(int column) const
{
    return column >= 0 && column < columnCount() ? grid()->columnNames().at(column) : QString();
}

QString FlexGridAccessible::rowDescription(int row) const
{
    return row >= 0 && row < rowCount() ? grid()->textAt(row + 1, 0).trimmed() : QString();
}

int FlexGridAccessible::columnCount() const
{
    return namedColumnCount(*grid());
}

int FlexGridAccessible::rowCount() const
{
    return resultRowCount(*grid());
}
