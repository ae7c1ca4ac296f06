#pragma once

#include "shell/frmZLV.h"

// For tests and the benchmark only: the main window's run state, run driver, history writer and
// the reader of the fields' completion (none before the window's first paint).
struct frmZLVTesting {
    static RunState &runState(frmZLV &window) { return window.state; }
    static RunDriver &runDriver(frmZLV &window) { return window.driver; }
    static Fetcher &fetcher(frmZLV &window) { return window.driver.fetch; }
    static HistoryWriter &history(frmZLV &window) { return window.history; }
    // The history has answered which run the change column of the run under way compares with.
    static bool changesRead(const frmZLV &window) { return window.previousBests.has_value(); }
    // The history is read from the first paint on.
    static bool readsHistory(const frmZLV &window) { return window.historyReader != nullptr; }
    static HistoryQueries::Reader *completionReader(frmZLV &window) { return window.historyReader; }
    // Runs a list as "Liste starten" does; listRunning says whether it is under way.
    static void startList(frmZLV &window, const TermList &list) { window.startList(list); }
    static bool listRunning(const frmZLV &window) { return window.termList.running(); }
    static QStringList rivals(const frmZLV &window) { return window.rivals; }
};
