#pragma once

#include <QColor>

#include <cstdint>

// The colours a user sees in the result grid, written out as numbers, so a
// test never takes its expected value from the code under test. Windows colour values:
// red in the lowest byte, green in the next, blue in the third.
namespace Drawn {
constexpr std::uint32_t White = 16777215;
constexpr std::uint32_t Yellow = 65535;
constexpr std::uint32_t Red = 255;
constexpr std::uint32_t Green = 52224;
constexpr std::uint32_t Grey = 10066329;

// The same colours as they appear on screen.
inline const QColor WhiteRgb{255, 255, 255};
inline const QColor YellowRgb{255, 255, 0};
inline const QColor RedRgb{255, 0, 0};
inline const QColor GreenRgb{0, 204, 0};
inline const QColor GreyRgb{153, 153, 153};
} // namespace Drawn
