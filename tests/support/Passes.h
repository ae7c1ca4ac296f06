#pragma once

#include "run/TimeLimit.h"

// The pass length the tests' runs use (support/Seams.h sets it): a tenth of a real pass, so
// that a run takes a tenth of its time while every limit still falls after the same number
// of passes. A local server's quick answer still comes within the pass it comes in with real
// passes, even on a busy machine.
constexpr int kTestPassMs = 50;

// n passes of the length in force, in milliseconds: for delays and waits that must fall into
// the same pass whatever the pass length.
inline int passesMs(double n)
{
    return int(n * passMilliseconds());
}
