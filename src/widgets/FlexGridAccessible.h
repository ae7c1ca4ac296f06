#pragma once

#include <QAccessibleWidget>
#include <QHash>

class FlexGrid;

// The grid as screen readers see it: a table of the result cells alone, each row headed by
// its caption (column 0) and each column by its name; the header row, the caption column and
// the filling columns are no cells of it. A cell's name is its text for screen readers, and
// its one action opens it as a click does.
class FlexGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit FlexGridAccessible(FlexGrid *grid);
    ~FlexGridAccessible() override;

    // Has Qt build this interface for every FlexGrid.
    static void install();
    // The child number of grid cell (row, col): first the column headers, then row by row
    // the row's header and its cells.
    static int childIndex(const FlexGrid &grid, int row, int col);

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface; rows and columns count from 0 here, as screen readers do.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    enum class Part { ColumnHeader, RowHeader, Cell };
    // The interface of one part, made once and kept until the grid goes. Grid coordinates:
    // a column header has row 0, a row header column 0.
    QAccessibleInterface *part(Part kind, int row, int col) const;
    FlexGrid *grid() const;

private:
    mutable QHash<quint64, QAccessible::Id> parts;
};
