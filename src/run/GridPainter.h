#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

#include "run/RunState.h"

class FlexGrid;

namespace CellColor {
constexpr std::uint32_t White = 16777215;
constexpr std::uint32_t Yellow = 65535;
constexpr std::uint32_t Red = 255;
constexpr std::uint32_t Green = 52224;
constexpr std::uint32_t Grey = 10066329;
} // namespace CellColor

// Colours every job's cell from its marker or from whether its answer contains the
// page address, and has each cell say in words what it shows. An answer whose status
// says the server or proxy failed is a failed download: red, with that status as the
// reason. Keeps each answer's status and verdict until the answer or the address
// changes, so repainting during a run does not rescan every page.
class GridPainter
{
public:
    void PaintGrid(const RunState &state, FlexGrid &grid, const QString &address);

private:
    // The colour job's cell gets.
    std::uint32_t colorFor(const RunState &state, int job, const QString &address);
    // What a cell of that colour says about job, after "<engine>, Seite <page>: ".
    QString whatFor(const RunState &state, int job, std::uint32_t color) const;

    struct Verdict {
        std::uint64_t version = 0;
        bool statusKnown = false;
        QString errorText; // "HTTP 502 Bad Gateway" for an error answer, else empty
        bool foundKnown = false;
        bool found = false;
    };

    // A cell's words are rebuilt only when something they depend on changed.
    struct Tip {
        bool valid = false;
        std::uint64_t version = 0;
        JobFailure failure = JobFailure::None;
        std::int32_t sockTimeOut = 0;
        std::uint32_t color = 0;
        int page = 0;
        QString engine;
        QString text;
    };
    const QString &tipFor(const RunState &state, int job, std::uint32_t color);

    void useAddress(const QString &address);

    QString lastAddress;
    QByteArray addressBytes;
    bool addressEncodable = true;
    bool addressKnown = false;
    std::array<Verdict, kJobSlots> verdicts{};
    std::array<Tip, kJobSlots> tips{};
};
