#include "widgets/FlexGrid.h"

#include "widgets/DeviceFrame.h"
#include "widgets/FlexGridAccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kColorRole = Qt::UserRole + 1;
constexpr int kSymbolRole = Qt::UserRole + 2;
constexpr int kBesideRole = Qt::UserRole + 3;
constexpr int kTwipsPerPixel = 15;

// The mark stands in the cell's right half: its middle shows the bare colour.
QRect markRoom(const QRect &cell)
{
    return cell.adjusted(cell.width() / 2 + 2, 0, -2, 0);
}

QString markText(const QFontMetrics &metrics, const QRect &room, const QString &symbol, const QString &beside)
{
    if (symbol.isEmpty() || beside.isEmpty())
        return symbol;
    const QString both = symbol + QLatin1Char(' ') + beside;
    return metrics.horizontalAdvance(both) <= room.width() ? both : symbol;
}

// Cells show their own background: no selection or focus highlight may cover it. The cell's
// mark and the cursor's frame are drawn over it in black, which keeps at least 5:1 against
// each of the cell colours; a cell without a colour takes the palette's text colour.
class ResultCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QRect room = markRoom(option.rect);
        const QString symbol = markText(option.fontMetrics, room, index.data(kSymbolRole).toString(),
                                        index.data(kBesideRole).toString());
        const bool hasCursor = option.state.testFlag(QStyle::State_HasFocus);
        if (symbol.isEmpty() && !hasCursor)
            return;
        painter->save();
        const QColor ink = index.data(kColorRole).isValid() ? QColor(Qt::black) : option.palette.color(QPalette::Text);
        painter->setPen(ink);
        if (!symbol.isEmpty())
            painter->drawText(room, Qt::AlignCenter, symbol);
        if (hasCursor) {
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->drawRect(option.rect.adjusted(2, 2, -3, -3));
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

// At a fractional scale the style's frame loses edges under the cells; this lies over the
// whole grid, lets every click through and draws the frame again along the device pixels.
class FrameOverlay : public QWidget
{
public:
    explicit FrameOverlay(QAbstractScrollArea *grid)
        : QWidget(grid)
        , frameOf(grid)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override { drawDeviceFrame(this, styleFrameColor()); }

private:
    // The style's own frame, drawn small at one pixel per pixel: its left edge has the colour.
    QColor styleFrameColor() const
    {
        QImage probe(8, 8, QImage::Format_ARGB32_Premultiplied);
        probe.fill(frameOf->palette().color(QPalette::Base));
        QStyleOptionFrame option;
        option.initFrom(frameOf);
        option.rect = probe.rect();
        option.frameShape = frameOf->frameShape();
        option.lineWidth = frameOf->lineWidth();
        option.midLineWidth = frameOf->midLineWidth();
        option.state |= frameOf->frameShadow() == QFrame::Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        QPainter painter(&probe);
        frameOf->style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, frameOf);
        painter.end();
        return probe.pixelColor(0, 4);
    }

    QAbstractScrollArea *frameOf;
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
    setItemDelegate(new ResultCellDelegate(this));
    frameOverlay = new FrameOverlay(this);
    frameOverlay->hide();
    setRowCount(1);
    FlexGridAccessible::install();
}

void FlexGrid::setFormatString(const QString &format)
{
    const QStringList sections = format.split(QLatin1Char('|'));
    setColumnCount(static_cast<int>(sections.size()));
    if (rowCount() < 1)
        setRowCount(1);
    // Until the owner names them, the result columns go by their headers, up to the filling.
    namedColumns.clear();
    for (int c = 1; c < sections.size() && !sections.at(c).trimmed().isEmpty(); ++c)
        namedColumns << sections.at(c).mid(sections.at(c).startsWith(QLatin1Char('^')) ? 1 : 0);
    pageColumns = int(namedColumns.size());
    askedColumns = pageColumns;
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

void FlexGrid::layOutResultColumns(const QList<SummaryColumn> &summaries)
{
    QString format = QStringLiteral("Suchmaschine |^1|^2|^3|^4|^5|");
    for (const SummaryColumn &summary : summaries)
        format += QLatin1Char('^') + summary.header + QLatin1Char('|');
    setFormatString(format + QLatin1Char(' '));
    setColWidth(0, 3000);
    QStringList names;
    for (int c = 1; c <= 5; ++c) {
        setColWidth(c, 400);
        names << QStringLiteral("Seite %1").arg(c);
    }
    std::int32_t filling = 2200;
    for (int s = 0; s < summaries.size(); ++s) {
        setColWidth(6 + s, summaries[s].twips);
        names << summaries[s].header;
        filling -= summaries[s].twips;
    }
    setColWidth(6 + int(summaries.size()), std::max(filling, 0));
    setColumnNames(names);
    pageColumns = 5;
    askedColumns = 5;
}

void FlexGrid::copyText(const QString &text)
{
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void FlexGrid::setColWidth(int col, std::int32_t twips)
{
    setColumnWidth(col, (twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

void FlexGrid::setRows(std::int32_t rows)
{
    setRowCount(rows);
}

void FlexGrid::addItem(const QString &text)
{
    const int row = rowCount();
    insertRow(row);
    QTableWidgetItem *item = itemFor(row, 0);
    item->setText(text);
    styleFixedCell(item);
}

void FlexGrid::setRowCaption(int row, const QString &text)
{
    if (row < 1 || row >= rowCount())
        return;
    itemFor(row, 0)->setText(text);
}

bool FlexGrid::currentCellExists() const
{
    return currentRow >= 0 && currentRow < rowCount() && currentCol >= 0 && currentCol < columnCount();
}

void FlexGrid::setCell(std::uint32_t color, const QString &symbol, const QString &text, const QString &beside)
{
    if (!currentCellExists())
        return;
    QTableWidgetItem *cell = itemFor(currentRow, currentCol);
    QMap<int, QVariant> changed;
    const QVariant shown = cell->data(kColorRole);
    if (!shown.isValid() || shown.toUInt() != color) {
        changed.insert(kColorRole, color);
        changed.insert(Qt::BackgroundRole, QBrush(toQColor(color)));
    }
    if (cell->data(kSymbolRole).toString() != symbol)
        changed.insert(kSymbolRole, symbol);
    if (cell->data(kBesideRole).toString() != beside)
        changed.insert(kBesideRole, beside);
    if (cell->data(Qt::ToolTipRole).toString() != text) {
        changed.insert(Qt::ToolTipRole, text);
        changed.insert(Qt::AccessibleTextRole, text);
    }
    // Unchanged cells are the rule while a run repaints.
    if (!changed.isEmpty())
        model()->setItemData(indexFromItem(cell), changed);
}

void FlexGrid::setCellText(const QString &shown, const QString &spoken)
{
    if (!currentCellExists())
        return;
    QTableWidgetItem *cell = itemFor(currentRow, currentCol);
    QMap<int, QVariant> changed;
    if (cell->text() != shown || !cell->data(Qt::TextAlignmentRole).isValid()) {
        changed.insert(Qt::DisplayRole, shown);
        changed.insert(Qt::TextAlignmentRole, int(Qt::AlignCenter));
    }
    if (cell->data(Qt::ToolTipRole).toString() != spoken) {
        changed.insert(Qt::ToolTipRole, spoken);
        changed.insert(Qt::AccessibleTextRole, spoken);
    }
    // Unchanged cells are the rule while a run repaints.
    if (!changed.isEmpty())
        model()->setItemData(indexFromItem(cell), changed);
}

QString FlexGrid::drawnMark(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    if (!cell)
        return QString();
    return markText(QFontMetrics(font()), markRoom(visualRect(indexFromItem(cell))), cell->data(kSymbolRole).toString(),
                    cell->data(kBesideRole).toString());
}

void FlexGrid::setCellBackColor(std::uint32_t color)
{
    if (!currentCellExists())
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
    if (!cell || !cell->data(kColorRole).isValid())
        return std::nullopt;
    return cell->data(kColorRole).toUInt();
}

void FlexGrid::setCellTip(const QString &text)
{
    if (!currentCellExists())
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

void FlexGrid::setCellSymbol(const QString &symbol)
{
    if (!currentCellExists())
        return;
    QTableWidgetItem *cell = itemFor(currentRow, currentCol);
    if (cell->data(kSymbolRole).toString() == symbol)
        return;
    cell->setData(kSymbolRole, symbol);
}

QString FlexGrid::cellSymbol(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->data(kSymbolRole).toString() : QString();
}

void FlexGrid::setColumnNames(const QStringList &names)
{
    namedColumns = names;
}

bool FlexGrid::isResultCell(int row, int col) const
{
    return row >= 1 && row < rowCount() && col >= 1 && col <= namedColumns.size() && col < columnCount();
}

bool FlexGrid::opensCell(int row, int col) const
{
    return isResultCell(row, col) && col <= std::min(askedColumns, pageColumns);
}

bool FlexGrid::isSummaryCell(int row, int col) const
{
    return isResultCell(row, col) && col > pageColumns;
}

void FlexGrid::openCell(int row, int col)
{
    lastMouseRow = row;
    lastMouseCol = col;
    emit gridClicked();
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // The grid keeps these keys: they open the cell and never reach a default button.
        const QModelIndex current = currentIndex();
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (isResultCell(current.row(), current.column()) && !isSummaryCell(current.row(), current.column()))
                openCell(current.row(), current.column());
        }
        event->accept();
        return;
    }
    default:
        QTableWidget::keyPressEvent(event);
    }
}

void FlexGrid::focusInEvent(QFocusEvent *event)
{
    // Rows rebuilt by a run leave the cursor on the header; it goes back where the user left it.
    const QModelIndex current = currentIndex();
    if (!isResultCell(current.row(), current.column())) {
        const int row = std::min(cursorRow, rowCount() - 1);
        const int col = std::min(cursorCol, static_cast<int>(namedColumns.size()));
        if (isResultCell(row, col))
            setCurrentIndex(model()->index(row, col));
    }
    QTableWidget::focusInEvent(event);
    announceCursor();
}

QModelIndex FlexGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int lastRow = rowCount() - 1;
    const int lastCol = std::min(static_cast<int>(namedColumns.size()), columnCount() - 1);
    if (lastRow < 1 || lastCol < 1)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    if (!isResultCell(current.row(), current.column()))
        return model()->index(std::clamp(cursorRow, 1, lastRow), std::clamp(cursorCol, 1, lastCol));
    int row = current.row();
    int col = current.column();
    switch (cursorAction) {
    case MoveUp:
        row = std::max(1, row - 1);
        break;
    case MoveDown:
        row = std::min(lastRow, row + 1);
        break;
    case MoveLeft:
    case MovePrevious:
        col = std::max(1, col - 1);
        break;
    case MoveRight:
    case MoveNext:
        col = std::min(lastCol, col + 1);
        break;
    case MoveHome:
        col = 1;
        break;
    case MoveEnd:
        col = lastCol;
        break;
    case MovePageUp:
        row = 1;
        break;
    case MovePageDown:
        row = lastRow;
        break;
    }
    return model()->index(row, col);
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Past QTableView's own version: its focus event counts the cells with the hidden
    // headers, while screen readers see the grid as FlexGridAccessible lays it out.
    QAbstractItemView::currentChanged(current, previous);
    if (!isResultCell(current.row(), current.column()))
        return;
    cursorRow = current.row();
    cursorCol = current.column();
    if (hasFocus())
        announceCursor();
}

void FlexGrid::announceCursor()
{
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !isResultCell(current.row(), current.column()))
        return;
    // A keyboard user reads what a mouse user reads when pointing at the cell.
    const QRect cell = visualRect(current);
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), cellTip(current.row(), current.column()), viewport(),
                       cell);
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(FlexGridAccessible::childIndex(*this, current.row(), current.column()));
        QAccessible::updateAccessibility(&focus);
    }
}

bool FlexGrid::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal
        || event->type() == QEvent::Resize) {
        frameOverlay->setGeometry(rect());
        frameOverlay->setVisible(frameShape() != QFrame::NoFrame && hasFractionalScale(this));
        frameOverlay->raise();
    }
    return QTableWidget::event(event);
}

QColor FlexGrid::toQColor(std::uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    pressRow = index.isValid() ? index.row() : -1;
    pressCol = index.isValid() ? index.column() : -1;
    QTableWidget::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressRow || index.column() != pressCol)
        return;
    // A summary is no page: there is nothing to open or explain.
    if (isSummaryCell(index.row(), index.column()))
        return;
    lastMouseRow = index.row();
    lastMouseCol = index.column();
    emit gridClicked();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    // The first click of the pair has already acted; the release that ends the pair is no click.
    pressRow = -1;
    pressCol = -1;
}

QTableWidgetItem *FlexGrid::itemFor(int row, int col)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled);
        setItem(row, col, cell);
    }
    return cell;
}

void FlexGrid::styleFixedCell(QTableWidgetItem *cell) const
{
    cell->setBackground(palette().button());
    cell->setForeground(palette().buttonText());
}
