#pragma once

#include "system/ByteSearch.h"

// For tests only: which of the search's ways a test runs, so that each is tested on a machine
// that would pick the widest.
namespace ByteSearchTesting {

enum class Width {
    Widest,   // the widest the processor has: 32 places at once with AVX2, else 16
    Sixteen,  // SSE2, which every x86-64 processor has
    OneByOne, // no vector instructions
};

// Returns the width it replaces. Widths the processor lacks fall back to the widest it has.
Width setWidth(Width width);

} // namespace ByteSearchTesting
