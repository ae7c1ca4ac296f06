#pragma once

#include "history/HistoryChange.h"
#include "run/GridPainter.h"

#include <QString>

#include <optional>

// What a run started by the timer tells the desktop: an engine's best place moved by at least
// threshold places against the pair's previous answered run, or it was lost (had a place, now
// every page answered without the address). A new place, a move by pages alone and an engine
// that did not answer tell nothing.
namespace PlaceNotice {

inline constexpr int DefaultThreshold = 3;

// "gartenmöbel test: Google.de von Platz 14 auf 4", "gartenmöbel test: Google.de Platz 14
// verloren"; nothing when the change is not worth a notice.
std::optional<QString> text(const QString &term, const QString &engine, const EngineBest &previous,
                            const EnginePlace &now, int threshold);

} // namespace PlaceNotice
