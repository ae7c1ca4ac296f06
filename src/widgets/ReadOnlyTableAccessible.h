#pragma once

#include <QAccessibleWidget>
#include <QHash>

class ReadOnlyTable;

// A ReadOnlyTable as screen readers see it. Its children lie as the view counts them in its
// focus and selection events: the corner, the column headers, then row by row the row's
// header and its cells. Rows and columns are the model's; headers come from its headerData.
class ReadOnlyTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ReadOnlyTableAccessible(ReadOnlyTable *table);
    ~ReadOnlyTableAccessible() override;

    // Has Qt build this interface for every ReadOnlyTable.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    enum class Part { Corner, ColumnHeader, RowHeader, Cell };
    // The interface of one part, made once and kept until the model changes. A column header
    // has row -1, a row header column -1.
    QAccessibleInterface *part(Part kind, int row, int column) const;
    ReadOnlyTable *view() const;

private:
    void dropParts();

    mutable QHash<quint64, QAccessible::Id> parts;
};
