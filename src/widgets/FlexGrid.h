#pragma once

#include "system/GridCells.h"

#include <QColor>
#include <QStringList>
#include <QTableWidget>

#include <cstdint>
#include <optional>

// The result grid control: a table whose row 0 is a fixed header row and whose
// column 0 is a fixed caption column, with the few operations the ranking run uses.
// Widths are in twips; colours are Windows colour values (red in the lowest byte).
// The keyboard's cursor walks the cells below the header and right of the captions that
// have a column name; Enter and Space open the cell under it, as a click does.
class FlexGrid : public QTableWidget, public GridCells
{
    Q_OBJECT

public:
    explicit FlexGrid(QWidget *parent = nullptr);

    // Sections between "|" become the header texts of row 0; a leading "^" centres a column.
    void setFormatString(const QString &format);
    // A column after the pages that sums up each row: its header (also its name to screen
    // readers) and width in twips.
    struct SummaryColumn {
        QString header;
        std::int32_t twips = 0;
    };
    // The result grid's columns: the engines' names, pages 1 to 5 ("Seite 1" ... to screen
    // readers), the summaries and a filling column, in the main window's widths; the
    // summaries take their room from the filling column.
    void layOutResultColumns(const QList<SummaryColumn> &summaries = {});
    void setColWidth(int col, std::int32_t twips);
    void setRows(std::int32_t rows);
    std::int32_t rows() const { return rowCount(); }
    void addItem(const QString &text);
    // The caption of an existing row (column 0).
    void setRowCaption(int row, const QString &text);

    void setCol(std::int32_t col) override { currentCol = col; }
    void setRow(std::int32_t row) override { currentRow = row; }
    std::int32_t col() const { return currentCol; }
    std::int32_t row() const { return currentRow; }
    void setCellBackColor(std::uint32_t color) override;
    // The colour a cell was given, or nothing when it keeps the grid's own background.
    std::optional<std::uint32_t> cellBackColor(int row, int col) const;
    // What the current cell shows, in words: its tool tip and the text screen readers read.
    void setCellTip(const QString &text) override;
    QString cellTip(int row, int col) const;
    QString textAt(int row, int col) const;
    void setCellSymbol(const QString &symbol) override;
    QString cellSymbol(int row, int col) const;
    // One change of the model, so the view redraws the cell and tells screen readers once.
    void setCell(std::uint32_t color, const QString &symbol, const QString &tip,
                 const QString &beside = QString()) override;
    // A summary's cell: its text on the grid's own background; spoken is its tool tip and
    // what screen readers read.
    void setCellText(const QString &shown, const QString &spoken) override;
    // What the cell draws beside its colour: the mark, and what stands beside it where the
    // cell is wide enough for both in the grid's font ("✓ 4"), else the mark alone.
    QString drawnMark(int row, int col) const;

    // What screen readers call the columns 1, 2, ... that hold results; columns past the
    // last name are filling and stay out of the cursor's and the screen reader's way.
    // setFormatString names them by their headers, up to the first blank one.
    void setColumnNames(const QStringList &names);
    const QStringList &columnNames() const { return namedColumns; }
    // The name of the action that opens a cell, as screen readers offer it.
    void setOpenActionName(const QString &name) { openAction = name; }
    const QString &openActionName() const { return openAction; }
    // Of the page columns, the pages that the run asked for: 1 to count. A page column past
    // them, and a summary, offers screen readers nothing to open.
    void setAskedColumns(int count) { askedColumns = count; }
    // Does what a click on the cell does.
    void openCell(int row, int col);
    // A cell of the table that screen readers and the keyboard's cursor walk: a page or a summary.
    bool isResultCell(int row, int col) const;
    // A cell of a page the run asked for: its action opens it.
    bool opensCell(int row, int col) const;
    // A summary's cell: no click or key opens anything there.
    bool isSummaryCell(int row, int col) const;

    // Puts text on the clipboard; an empty text leaves the clipboard as it was.
    static void copyText(const QString &text);

    std::int32_t mouseRow() const { return lastMouseRow; }
    std::int32_t mouseCol() const { return lastMouseCol; }

signals:
    // The user clicked a cell; mouseRow() and mouseCol() name it.
    void gridClicked();
    // Ctrl+C (the platform's Copy keys) in the grid: the owner knows what the cells mean.
    void copyRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    static QColor toQColor(std::uint32_t color);
    // Shows the cursor's cell text at the cell and tells screen readers where the cursor is.
    void announceCursor();
    QTableWidgetItem *itemFor(int row, int col);
    bool currentCellExists() const;
    void styleFixedCell(QTableWidgetItem *item) const;

    std::int32_t currentRow = 0;
    std::int32_t currentCol = 0;
    std::int32_t lastMouseRow = 0;
    std::int32_t lastMouseCol = 0;
    std::int32_t pressRow = -1;
    std::int32_t pressCol = -1;
    // Where the cursor stood, so that it comes back there when focus returns.
    int cursorRow = 1;
    int cursorCol = 1;
    QStringList namedColumns;
    int pageColumns = 0;  // the named columns that show pages; the summaries follow them
    int askedColumns = 0; // of those, the pages asked for
    QString openAction;
    QWidget *frameOverlay = nullptr;
};
