/*
 * Holds the pass length in force in one process-wide variable that the getter reads and the setter
 * swaps.
 */
#include "model/TimeLimit.h"

#include "model/TimeLimitTesting.h"

#include <utility>

namespace {

int passLength = kPassMilliseconds;

} // namespace

int passMilliseconds()
{
    return passLength;
}

int setPassMilliseconds(int milliseconds)
{
    return std::exchange(passLength, milliseconds > 0 ? milliseconds : kPassMilliseconds);
}
