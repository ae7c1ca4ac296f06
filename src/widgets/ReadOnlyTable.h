#pragma once

#include <QString>
#include <QTableView>

// A table the user reads and selects rows in but never edits or ticks. Screen readers meet it
// as a table whose cells carry their texts, headers and selection; Qt's own cells would offer
// "Toggle" on every one of them. Enter and a double click tell activated() as in any
// QTableView; once the window gives that a name, each cell offers it as its one action.
class ReadOnlyTable : public QTableView
{
    Q_OBJECT

public:
    explicit ReadOnlyTable(QWidget *parent = nullptr);

    // What activating a cell does, in a screen reader's words; empty: the cells offer no action.
    void setActivateActionName(const QString &name) { actionName = name; }
    QString activateActionName() const { return actionName; }
    // Makes the cell current, and with it its row selected, then tells activated() as Enter does.
    void activateCell(int row, int column);

private:
    QString actionName;
};
