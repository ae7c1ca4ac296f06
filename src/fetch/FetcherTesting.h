#pragma once

#include <functional>

// Hooks for tests and the benchmark only.
namespace FetcherTesting {

// Told after a slot has been freed of its job, with everything given back.
using SlotFreedObserver = std::function<void(int slot, int job)>;
// Replaces the observer; returns the one it replaced.
SlotFreedObserver setSlotFreedObserver(SlotFreedObserver observer);

} // namespace FetcherTesting
