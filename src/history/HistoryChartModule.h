#pragma once

#include <QString>
#include <QStringList>

class HistoryChartMaker;

// The chart module, a library of its own that alone links Qt Charts. It is looked for only
// beside the executable (the build folder) and in the program's private library folder
// "../lib/zelvano-tavolin" from there (the package), never in the working folder nor through
// a variable of the environment, and stays loaded once it was.
namespace HistoryChartModule {

struct Loaded {
    HistoryChartMaker *maker = nullptr;
    // Why there is no maker, in the history window's words.
    QString failure;
};

// The files tried in turn, or the one a test has set (HistoryChartModuleTesting.h).
QStringList candidates();

// Loads the first of the candidates that exists; on the GUI thread, as its classes live there.
Loaded load();

} // namespace HistoryChartModule
