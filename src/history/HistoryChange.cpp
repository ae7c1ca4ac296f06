#include "history/HistoryChange.h"

#include "history/HistoryWindowText.h"
#include "run/GridPainter.h"

namespace HistoryChange {

std::optional<Change> sincePrevious(const EngineBest &previous, const EnginePlace &place)
{
    const bool settled = place.kind == EnginePlace::Kind::Known || place.kind == EnginePlace::Kind::NotFound;
    if (!previous.ran || !settled)
        return std::nullopt;
    EngineBest now;
    now.ran = true;
    now.place = place.kind == EnginePlace::Kind::Known ? place.place : 0;
    now.page = place.page;
    return between(previous, now);
}

Change between(const EngineBest &previous, const EngineBest &last)
{
    if (!last.ran || last.unanswered)
        return {Kind::None};
    const bool before = previous.ran && !previous.unanswered && previous.found();
    if (!before && !last.found())
        return {Kind::Same};
    if (!before)
        return {Kind::New};
    if (!last.found())
        return {Kind::Lost};
    // Both runs found the address from here on. Places 7 then 4 give Up with 3; 4 then 7 give -3,
    // negated so that Down also carries a positive count.
    if (previous.place > 0 && last.place > 0) {
        // A smaller place is higher up the results.
        const int climbed = previous.place - last.place;
        if (climbed > 0)
            return {Kind::Up, climbed};
        if (climbed < 0)
            return {Kind::Down, -climbed};
        return {Kind::Same};
    }
    // At least one place is unknown here, so pages decide: page 3 then 1 is UpByPage. A page of 0
    // leaves nothing to compare and counts as unchanged.
    if (last.page == 0 || previous.page == 0)
        return {Kind::Same};
    if (last.page < previous.page)
        return {Kind::UpByPage};
    if (last.page > previous.page)
        return {Kind::DownByPage};
    return {Kind::Same};
}

QString shown(const Change &change)
{
    switch (change.kind) {
    case Kind::None:
        break;
    case Kind::Same:
        return HistoryWindowText::Same;
    case Kind::Up:
        return HistoryWindowText::up(change.places);
    case Kind::Down:
        return HistoryWindowText::down(change.places);
    case Kind::UpByPage:
        return HistoryWindowText::UpByPage;
    case Kind::DownByPage:
        return HistoryWindowText::DownByPage;
    case Kind::New:
        return HistoryWindowText::New;
    case Kind::Lost:
        return HistoryWindowText::Lost;
    }
    // None ends here, as a null string.
    return QString();
}

QString spoken(const Change &change)
{
    switch (change.kind) {
    case Kind::None:
        break;
    case Kind::Same:
        return HistoryWindowText::SpokenSame;
    case Kind::Up:
        return HistoryWindowText::spokenUp(change.places);
    case Kind::Down:
        return HistoryWindowText::spokenDown(change.places);
    case Kind::UpByPage:
        return HistoryWindowText::SpokenUpByPage;
    case Kind::DownByPage:
        return HistoryWindowText::SpokenDownByPage;
    case Kind::New:
        return HistoryWindowText::SpokenNew;
    case Kind::Lost:
        return HistoryWindowText::SpokenLost;
    }
    return QString();
}

// The place is tried before the page because it says more: place 14 on page 2 reads as the place
// alone.
QString shown(const EngineBest &best)
{
    if (!best.ran)
        return QString();
    if (best.unanswered)
        return HistoryWindowText::NoAnswer;
    if (best.place > 0)
        return HistoryWindowText::place(best.place);
    if (best.page > 0)
        return HistoryWindowText::page(best.page);
    return HistoryWindowText::NotFound;
}

} // namespace HistoryChange
