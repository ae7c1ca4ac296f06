#pragma once

#include <functional>

// Hooks for tests and the benchmark only.
namespace RunDriverTesting {

// Told after each job handed out, with its slot and the pass (from 1) of the run.
using DispatchObserver = std::function<void(int job, int slot, int pass)>;
// Replaces the observer; returns the one it replaced.
DispatchObserver setDispatchObserver(DispatchObserver observer);

} // namespace RunDriverTesting
