#pragma once

// How many of the run's cells the grid showed in each state at its last repaint.
struct CellTally {
    int found = 0;
    int notFound = 0;
    int failed = 0;
    int loading = 0;
    int notRequested = 0;

    // Jobs with their result: found, not found or failed.
    int done() const { return found + notFound + failed; }
};
