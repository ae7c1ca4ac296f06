#pragma once

#include <QString>

#include <cstdint>

// What the run's painter needs of a grid: pick a cell, give it a colour (a Windows colour
// value, red in the lowest byte), a mark and the words that say what it shows. Free of widgets, so
// the painting rules build without them; the grid control implements it.
class GridCells
{
public:
    virtual ~GridCells() = default;

    virtual void setCol(std::int32_t col) = 0;
    virtual void setRow(std::int32_t row) = 0;
    virtual void setCellBackColor(std::uint32_t color) = 0;
    // The current cell's tool tip and the text screen readers read.
    virtual void setCellTip(const QString &text) = 0;
    // A short mark drawn over the current cell's colour, so that colour is not its only sign.
    virtual void setCellSymbol(const QString &symbol) = 0;
    // Colour, mark and words of the current cell at once; a grid that redraws a cell for each
    // change does it once here. beside is drawn after the mark where the cell has room for both
    // ("✓ 4"); a grid without the room shows the mark alone.
    virtual void setCell(std::uint32_t color, const QString &symbol, const QString &tip,
                         const QString &beside = QString())
    {
        Q_UNUSED(beside);
        setCellBackColor(color);
        setCellSymbol(symbol);
        setCellTip(tip);
    }
    // A cell that is no result: text on the grid's own background, and the words screen readers
    // read for it; it opens nothing.
    virtual void setCellText(const QString &shown, const QString &spoken) = 0;
};
