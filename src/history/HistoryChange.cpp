#include "history/HistoryChange.h"

#include "history/HistoryWindowText.h"

namespace HistoryChange {

QString between(const EngineBest &previous, const EngineBest &last)
{
    if (!last.ran)
        return QString();
    const bool before = previous.ran && previous.found();
    if (!before && !last.found())
        return HistoryWindowText::Same;
    if (!before)
        return HistoryWindowText::New;
    if (!last.found())
        return HistoryWindowText::Lost;
    if (previous.place > 0 && last.place > 0) {
        // A smaller place is higher up the results.
        const int climbed = previous.place - last.place;
        if (climbed > 0)
            return HistoryWindowText::up(climbed);
        if (climbed < 0)
            return HistoryWindowText::down(-climbed);
        return HistoryWindowText::Same;
    }
    if (previous.page > 0 && last.page > 0) {
        if (last.page < previous.page)
            return HistoryWindowText::UpByPage;
        if (last.page > previous.page)
            return HistoryWindowText::DownByPage;
    }
    return HistoryWindowText::Same;
}

QString shown(const EngineBest &best)
{
    if (!best.ran)
        return QString();
    if (best.place > 0)
        return HistoryWindowText::place(best.place);
    if (best.page > 0)
        return HistoryWindowText::page(best.page);
    return HistoryWindowText::NotFound;
}

} // namespace HistoryChange
