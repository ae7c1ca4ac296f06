#pragma once

#include "model/TimeLimit.h"

// For tests only: passes of another length, counted exactly like the real ones, so that a
// time limit of twenty passes ends after twenty short passes. 0 or less restores
// kPassMilliseconds. Returns the length it replaces, so that a guard can put that one back.
int setPassMilliseconds(int milliseconds);
