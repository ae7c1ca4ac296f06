#pragma once

#include "system/Memory.h"

#include <QtGlobal>

#include <functional>

// For tests only: where and when the large blocks of releaseLater go back to the system.
namespace Memory {

// Runs on the thread that frees a large block of releaseLater, just before it frees it, with
// the block's capacity in bytes; a test sees there which thread that is, and can make the
// release take longer. Returns the observer it replaces; once it has returned, the replaced one
// is no longer running and will not be called again.
using ReleaseObserver = std::function<void(qsizetype capacity)>;
ReleaseObserver setReleaseObserver(ReleaseObserver observer);

} // namespace Memory
