#pragma once

#include <functional>

// Hooks for tests only.
namespace ListRunnerTesting {

// Told in place of the pause's timer with its length; the list goes on when resume is called.
using PauseHold = std::function<void(int seconds, std::function<void()> resume)>;
// Replaces the hold; returns the one it replaced.
PauseHold setPauseHold(PauseHold hold);

} // namespace ListRunnerTesting
