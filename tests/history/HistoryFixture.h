#pragma once

#include "support/HistoryRows.h"

#include <QString>

// A verlauf.sqlite of three pairs, as the history tests read it:
//  www.kunde.de / "gartenmöbel", three runs of Google.de (slot 2) and Excite.de (slot 5), two pages:
//    2026-12-01 10:00 UTC: Google.de place 7 on page 1, Excite.de not found
//    2026-12-08 10:00 UTC: Google.de place 4 on page 1, Excite.de place 3 on page 2 (13 overall)
//    2026-12-15 10:00 UTC: Google.de place 1 on page 2 (11 overall), Excite.de place 2 on page 1
//  www.anders.de / "gartenmöbel", 2026-12-12 10:00 UTC: Excite.de alone, not found, page 1 failed
//  www.kunde.de / "sofa; \"rot\"", 2026-12-10 10:00 UTC: Google.de alone, place 3 on page 1
// Returns the ids of the runs in that order.
struct HistoryIds {
    qint64 first = 0, second = 0, third = 0, anders = 0, sofa = 0;
};
HistoryIds fillThreePairs(const QString &path);

inline const QString kGarden = QStringLiteral("gartenmöbel");
inline const QString kSofa = QStringLiteral("sofa; \"rot\"");
