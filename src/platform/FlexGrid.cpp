#include "platform/FlexGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int kColorRole = Qt::UserRole + 1;
constexpr int kTwipsPerPixel = 15;

// Cells show their own background only: no selection or focus highlight may hide it.
class PlainCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Without these flags the style draws neither highlight nor focus mark; paint draws the
        // cursor itself.
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

} // namespace

FlexGrid::FlexGrid(QWidget *parent)
    : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(16);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new PlainCellDelegate(this));
    setRowCount(1);
}

void FlexGrid::setFormatString(const QString &format)
{
    const QStringList sections = format.split(QLatin1Char('|'));
    setColumnCount(static_cast<int>(sections.size()));
    if (rowCount() < 1)
        setRowCount(1);
    for (int c = 0; c < sections.size(); ++c) {
        QString text = sections.at(c);
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (text.startsWith(QLatin1Char('^'))) {
            text.remove(0, 1);
            align = Qt::AlignCenter;
        }
        QTableWidgetItem *item = itemFor(0, c);
        item->setText(text);
        item->setTextAlignment(align);
        styleFixedCell(item);
    }
}

void FlexGrid::setColWidth(int col, std::int32_t twips)
{
    // Adding half a divisor rounds to the nearest pixel: 400 twips are 26.67 pixels, and 407 / 15
    // gives 27.
    setColumnWidth(col, (twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// The count includes the header row, so 1 leaves only the header and drops all results.
void FlexGrid::setRows(std::int32_t rows)
{
    setRowCount(rows);
}

void FlexGrid::addItem(const QString &text)
{
    // The old count is the new row's index: with only the header present, the first item lands in
    // row 1.
    const int row = rowCount();
    insertRow(row);
    QTableWidgetItem *item = itemFor(row, 0);
    item->setText(text);
    styleFixedCell(item);
}

void FlexGrid::setRowCaption(int row, const QString &text)
{
    // Row 0 is refused, so a caption cannot overwrite the header.
    if (row < 1 || row >= rowCount())
        return;
    itemFor(row, 0)->setText(text);
}

void FlexGrid::setCellBackColor(std::uint32_t color)
{
    if (currentRow < 0 || currentRow >= rowCount() || currentCol < 0 || currentCol >= columnCount())
        return;
    QTableWidgetItem *cell = itemFor(currentRow, currentCol);
    if (cell->data(kColorRole).isValid() && cell->data(kColorRole).toUInt() == color)
        return;
    cell->setData(kColorRole, color);
    cell->setBackground(toQColor(color));
}

std::optional<std::uint32_t> FlexGrid::cellBackColor(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    // Nothing means no colour was set, which differs from 0, a cell set to black. item() is used
    // because reading should not create cells.
    if (!cell || !cell->data(kColorRole).isValid())
        return std::nullopt;
    return cell->data(kColorRole).toUInt();
}

void FlexGrid::setCellTip(const QString &text)
{
    if (currentRow < 0 || currentRow >= rowCount() || currentCol < 0 || currentCol >= columnCount())
        return;
    QTableWidgetItem *cell = itemFor(currentRow, currentCol);
    // Unchanged tips are the rule while a run repaints; each change costs a model signal.
    if (cell->data(Qt::ToolTipRole).toString() == text)
        return;
    cell->setData(Qt::ToolTipRole, text);
    cell->setData(Qt::AccessibleTextRole, text);
}

QString FlexGrid::cellTip(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->data(Qt::ToolTipRole).toString() : QString();
}

QString FlexGrid::textAt(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

QColor FlexGrid::toQColor(std::uint32_t color)
{
    // Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue
    // 255. The top byte is ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Remembered for mouseReleaseEvent; -1 stands for a press beside the cells.
    pressRow = index.isValid() ? index.row() : -1;
    pressCol = index.isValid() ? index.column() : -1;
    QTableWidget::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click needs press and release on the same cell, so dragging to another one does nothing.
    // Header and caption cells count as well, so receivers of gridClicked must be ready for row 0
    // or column 0.
    if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressRow || index.column() != pressCol)
        return;
    lastMouseRow = index.row();
    lastMouseCol = index.column();
    emit gridClicked();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Runs before the clearing because the base class may pass the event on as a press, which
    // would store the cell again. No valid cell matches -1, so the release that follows is
    // ignored.
    QTableWidget::mouseDoubleClickEvent(event);
    // The first click of the pair has already acted; the release that ends the pair is no click.
    pressRow = -1;
    pressCol = -1;
}

// The table takes ownership of a new item in setItem, which needs a row and column inside the
// grid; callers see to that first.
QTableWidgetItem *FlexGrid::itemFor(int row, int col)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        // Enabled only: the cell can hold the cursor but can be neither selected nor edited.
        cell->setFlags(Qt::ItemIsEnabled);
        setItem(row, col, cell);
    }
    return cell;
}

void FlexGrid::styleFixedCell(QTableWidgetItem *cell) const
{
    // Sets the brush without the colour role, so cellBackColor reports no colour for headers and
    // captions.
    cell->setBackground(palette().button());
    cell->setForeground(palette().buttonText());
}
