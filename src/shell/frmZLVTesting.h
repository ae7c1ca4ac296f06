#pragma once

#include "shell/frmZLV.h"

// For tests and the benchmark only: the main window's run state, run driver and history writer.
struct frmZLVTesting {
    static RunState &runState(frmZLV &window) { return window.state; }
    static RunDriver &runDriver(frmZLV &window) { return window.driver; }
    static Fetcher &fetcher(frmZLV &window) { return window.driver.fetch; }
    static HistoryWriter &history(frmZLV &window) { return window.history; }
};
