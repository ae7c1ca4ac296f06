#include "widgets/ReadOnlyTableAccessible.h"

#include "widgets/AccessibleTree.h"
#include "widgets/ReadOnlyTable.h"

#include <QHeaderView>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

using Part = ReadOnlyTableAccessible::Part;

QString spoken(const QVariant &accessible, const QVariant &shown)
{
    const QString text = accessible.toString();
    return text.isEmpty() ? shown.toString() : text;
}

// The corner, one header or one cell of the table, at the model's row and column.
class TablePartAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface
{
public:
    TablePartAccessible(ReadOnlyTable *owner, Part what, int modelRow, int modelColumn)
        : view(owner)
        , kind(what)
        , row(modelRow)
        , column(modelColumn)
    {
    }

    Part partKind() const { return kind; }
    int modelRow() const { return row; }
    int modelColumn() const { return column; }

    bool isValid() const override
    {
        if (!view || !view->model())
            return false;
        const int rows = view->model()->rowCount(view->rootIndex());
        const int columns = view->model()->columnCount(view->rootIndex());
        const bool rowFits = kind == Part::Corner || kind == Part::ColumnHeader ? row == -1 : row >= 0 && row < rows;
        const bool columnFits = kind == Part::Corner || kind == Part::RowHeader ? column == -1
                                                                                : column >= 0 && column < columns;
        return rowFits && columnFits;
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || kind == Part::Corner)
            return QString();
        const QAbstractItemModel *model = view->model();
        if (kind == Part::Cell) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            if (t == QAccessible::Name)
                return spoken(index.data(Qt::AccessibleTextRole), index.data(Qt::DisplayRole));
            return t == QAccessible::Description ? index.data(Qt::AccessibleDescriptionRole).toString() : QString();
        }
        const Qt::Orientation orientation = kind == Part::ColumnHeader ? Qt::Horizontal : Qt::Vertical;
        const int section = kind == Part::ColumnHeader ? column : row;
        if (t == QAccessible::Name)
            return spoken(model->headerData(section, orientation, Qt::AccessibleTextRole),
                          model->headerData(section, orientation, Qt::DisplayRole));
        return t == QAccessible::Description
                   ? model->headerData(section, orientation, Qt::AccessibleDescriptionRole).toString()
                   : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid() || kind == Part::Corner)
            return QRect();
        if (kind == Part::Cell) {
            const QRect local = view->visualRect(view->model()->index(row, column, view->rootIndex()));
            return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        const QHeaderView *header = kind == Part::ColumnHeader ? view->horizontalHeader() : view->verticalHeader();
        if (!header->isVisible())
            return QRect();
        const int section = kind == Part::ColumnHeader ? column : row;
        const QRect local = kind == Part::ColumnHeader ? QRect(header->sectionViewportPosition(section), 0,
                                                               header->sectionSize(section), header->height())
                                                       : QRect(0, header->sectionViewportPosition(section),
                                                               header->width(), header->sectionSize(section));
        return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        switch (kind) {
        case Part::Corner:
            return QAccessible::Pane;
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
        if (kind != Part::Cell)
            return s;
        const QModelIndex index = view->model()->index(row, column, view->rootIndex());
        const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
        s.invisible = !view->isVisible() || !shown.intersects(rect());
        s.selected = isSelected();
        s.focused = view->hasFocus() && view->currentIndex() == index;
        s.selectable = s.focusable = (index.flags() & Qt::ItemIsSelectable) != 0;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (kind != Part::Cell)
            return nullptr;
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && kind == Part::Cell && view->selectionModel()
               && view->selectionModel()->isSelected(view->model()->index(row, column, view->rootIndex()));
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        ReadOnlyTableAccessible *table = tableOf();
        return table && isValid() ? QList<QAccessibleInterface *>{table->part(Part::ColumnHeader, -1, column)}
                                  : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        ReadOnlyTableAccessible *table = tableOf();
        return table && isValid() ? QList<QAccessibleInterface *>{table->part(Part::RowHeader, row, -1)}
                                  : QList<QAccessibleInterface *>{};
    }
    int columnIndex() const override { return column; }
    int rowIndex() const override { return row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // A cell's one action is what Enter on it does, where the window gave that a name.
    QStringList actionNames() const override
    {
        const QString name = view && kind == Part::Cell ? view->activateActionName() : QString();
        return name.isEmpty() ? QStringList{} : QStringList{name};
    }
    QString localizedActionName(const QString &name) const override { return name; }
    void doAction(const QString &name) override
    {
        const QStringList offered = actionNames();
        if (!isValid() || offered.isEmpty() || (name != offered.first() && name != pressAction()))
            return;
        // Once the screen reader has its answer: what it opens may ask with a modal message box.
        QTimer::singleShot(0, view, [target = view, r = row, c = column] {
            if (target)
                target->activateCell(r, c);
        });
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    ReadOnlyTableAccessible *tableOf() const { return static_cast<ReadOnlyTableAccessible *>(parent()); }

    QPointer<ReadOnlyTable> view;
    Part kind;
    int row;
    int column;
};

quint64 partKey(Part kind, int row, int column)
{
    return (quint64(kind) << 60) | (quint64(quint32(row + 1)) << 30) | quint64(quint32(column + 1));
}

QAccessibleInterface *makeTableInterface(const QString &key, QObject *object)
{
    if (key == QLatin1String("ReadOnlyTable")) {
        if (auto *table = qobject_cast<ReadOnlyTable *>(object))
            return new ReadOnlyTableAccessible(table);
    }
    return nullptr;
}

} // namespace

ReadOnlyTableAccessible::ReadOnlyTableAccessible(ReadOnlyTable *table)
    : QAccessibleWidget(table, QAccessible::Table)
{
}

ReadOnlyTableAccessible::~ReadOnlyTableAccessible()
{
    dropParts();
}

void ReadOnlyTableAccessible::install()
{
    useAccessibleFactory(&makeTableInterface);
}

ReadOnlyTable *ReadOnlyTableAccessible::view() const
{
    return static_cast<ReadOnlyTable *>(widget());
}

void ReadOnlyTableAccessible::dropParts()
{
    for (const QAccessible::Id id : std::as_const(parts)) {
        if (QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    }
    parts.clear();
}

QAccessibleInterface *ReadOnlyTableAccessible::part(Part kind, int row, int column) const
{
    const quint64 key = partKey(kind, row, column);
    const auto known = parts.constFind(key);
    if (known != parts.cend()) {
        if (QAccessibleInterface *kept = QAccessible::accessibleInterface(*known))
            return kept;
    }
    auto *made = new TablePartAccessible(view(), kind, row, column);
    parts.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void *ReadOnlyTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int ReadOnlyTableAccessible::columnCount() const
{
    return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0;
}

int ReadOnlyTableAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

int ReadOnlyTableAccessible::childCount() const
{
    return view()->model() ? (rowCount() + 1) * (columnCount() + 1) : 0;
}

QAccessibleInterface *ReadOnlyTableAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const int row = index / (columnCount() + 1) - 1;
    const int column = index % (columnCount() + 1) - 1;
    if (row < 0)
        return column < 0 ? part(Part::Corner, -1, -1) : part(Part::ColumnHeader, -1, column);
    return column < 0 ? part(Part::RowHeader, row, -1) : part(Part::Cell, row, column);
}

int ReadOnlyTableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *tablePart = dynamic_cast<const TablePartAccessible *>(child);
    if (!tablePart || !tablePart->isValid() || tablePart->parent() != this)
        return -1;
    return (tablePart->modelRow() + 1) * (columnCount() + 1) + tablePart->modelColumn() + 1;
}

QAccessibleInterface *ReadOnlyTableAccessible::childAt(int x, int y) const
{
    const QPoint global(x, y);
    const QHeaderView *header = view()->horizontalHeader();
    if (header->isVisible() && header->rect().contains(header->mapFromGlobal(global))) {
        const int column = header->logicalIndexAt(header->viewport()->mapFromGlobal(global));
        return column >= 0 ? part(Part::ColumnHeader, -1, column) : nullptr;
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return index.isValid() ? part(Part::Cell, index.row(), index.column()) : nullptr;
}

QAccessibleInterface *ReadOnlyTableAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? part(Part::Cell, current.row(), current.column()) : nullptr;
}

QAccessibleInterface *ReadOnlyTableAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return part(Part::Cell, row, column);
}

int ReadOnlyTableAccessible::selectedCellCount() const
{
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface *> ReadOnlyTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (view()->selectionModel()) {
        for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
            cells.append(part(Part::Cell, index.row(), index.column()));
    }
    return cells;
}

QString ReadOnlyTableAccessible::columnDescription(int column) const
{
    return column >= 0 && column < columnCount() ? part(Part::ColumnHeader, -1, column)->text(QAccessible::Name)
                                                 : QString();
}

QString ReadOnlyTableAccessible::rowDescription(int row) const
{
    return row >= 0 && row < rowCount() ? part(Part::RowHeader, row, -1)->text(QAccessible::Name) : QString();
}

QList<int> ReadOnlyTableAccessible::selectedColumns() const
{
    QList<int> columns;
    if (view()->selectionModel()) {
        for (const QModelIndex &index : view()->selectionModel()->selectedColumns())
            columns.append(index.column());
    }
    return columns;
}

QList<int> ReadOnlyTableAccessible::selectedRows() const
{
    QList<int> rows;
    if (view()->selectionModel()) {
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool ReadOnlyTableAccessible::isColumnSelected(int column) const
{
    return view()->selectionModel() && view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
}

bool ReadOnlyTableAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool ReadOnlyTableAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // As the arrow keys would: the row becomes current and is selected as the view selects.
    view()->setCurrentIndex(view()->model()->index(row, 0, view()->rootIndex()));
    return true;
}

bool ReadOnlyTableAccessible::unselectRow(int row)
{
    if (!isRowSelected(row))
        return false;
    view()->selectionModel()->select(view()->model()->index(row, 0, view()->rootIndex()),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void ReadOnlyTableAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Rows or columns came or went: the parts may stand for others now, screen readers ask anew.
    // Changed data needs nothing, the parts read it when asked.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropParts();
}
