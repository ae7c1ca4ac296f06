#pragma once

#include "model/TimeLimit.h"

// The pass length the tests' runs use (support/Seams.h sets it): a tenth of a real pass, so
// that a run takes a tenth of its time while every limit still falls after the same number
// of passes. Long enough that a local server's quick answer still arrives within a pass or
// two on a busy machine; answers that take real time (tens of megabytes, many paced chunks)
// belong in tests that keep real passes.
constexpr int kTestPassMs = 50;

// n passes of the length in force, in milliseconds: for delays and waits that must fall into
// the same pass whatever the pass length.
inline int passesMs(double n)
{
    return int(n * passMilliseconds());
}
