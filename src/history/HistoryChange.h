#pragma once

#include <QString>

// An engine's best in one run, as run_engines keeps it.
struct EngineBest {
    bool ran = false; // the engine was ticked for the run
    int place = 0;    // its best overall place; 0 when none is known
    int page = 0;     // its first page that held the address; 0 when none did
    bool found() const { return place > 0 || page > 0; }
};

// How an engine's best changed between the previous and the last run of a pair.
namespace HistoryChange {

// "▲ 3" (three places up), "▼ 1", "neu" (found now, not before), "verloren" (found before, not
// now), "–" (no change, or found in neither). When a place is known on one side only, the
// pages are compared: "▲ Seite" or "▼ Seite" when the page moved, "–" when it did not, as the
// places themselves are not known. An engine not asked in the previous run counts as not found
// there; one not asked in the last run has no change (empty).
QString between(const EngineBest &previous, const EngineBest &last);

// "Platz 4", "Seite 2" (found, place not known), "nicht gefunden"; empty when not asked.
QString shown(const EngineBest &best);

} // namespace HistoryChange
