#pragma once

#include "history/HistoryChartModule.h"

// For tests only: the chart module looked for in one file of the test's choice.
namespace HistoryChartModule {

// An empty text restores the default places. Returns the file it replaces, so that a guard
// can put that one back.
QString setFileOverride(const QString &file);

} // namespace HistoryChartModule
