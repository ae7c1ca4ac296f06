#pragma once

#include <QString>

#include <optional>

struct EnginePlace;

// An engine's best in one run, as run_engines keeps it.
struct EngineBest {
    bool ran = false; // the engine was ticked for the run
    int place = 0;    // its best overall place; 0 when none is known
    int page = 0;     // its first page that held the address; 0 when none did
    // Asked, but every job of it failed or stayed unfinished: the run says nothing of it.
    bool unanswered = false;
    bool found() const { return place > 0 || page > 0; }
};

// How an engine's best changed between the previous and the last run of a pair.
namespace HistoryChange {

// Up and Down count places; UpByPage and DownByPage say only that the page moved, when a place
// is known on one side alone. Same: no change, or found in neither run. None: not asked in the
// last run, or no answer in it. An engine not asked in the previous run, or not answered there,
// counts as not found there; the queries compare with the last run that answered instead.
enum class Kind { None, Same, Up, Down, UpByPage, DownByPage, New, Lost };
struct Change {
    Kind kind = Kind::None;
    int places = 0; // for Up and Down
};
Change between(const EngineBest &previous, const EngineBest &last);

// The change from previous to the engine's place in the run under way, once that place is
// settled (found or not found); nothing before, or where previous did not run.
std::optional<Change> sincePrevious(const EngineBest &previous, const EnginePlace &place);

// "▲ 3" (three places up), "▼ 1", "▲ Seite", "▼ Seite", "neu" (found now, not before),
// "verloren" (found before, not now), "–"; empty for None.
QString shown(const Change &change);
// The same in words for screen readers: "um 3 Plätze gestiegen", "nicht mehr gefunden", ...
QString spoken(const Change &change);

// "Platz 4", "Seite 2" (found, place not known), "nicht gefunden", "keine Antwort" (every job
// failed or stayed unfinished); empty when not asked.
QString shown(const EngineBest &best);

} // namespace HistoryChange
