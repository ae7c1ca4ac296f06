#pragma once

#include <functional>

// Hooks for tests and the benchmark only.
namespace RunDriverTesting {

// Told after each job handed out, with its slot and the pass (from 1) of the run.
using DispatchObserver = std::function<void(int job, int slot, int pass)>;
// Replaces the observer; returns the one it replaced.
DispatchObserver setDispatchObserver(DispatchObserver observer);

} // namespace RunDriverTesting

namespace RunDriverTesting {

// Told each time the result links of a job's answer have been read and kept.
using LinksObserver = std::function<void(int job)>;
// Replaces the observer; returns the one it replaced.
LinksObserver setLinksObserver(LinksObserver observer);

// Told on the links' own thread before it reads the links of a job's large answer; the reading
// waits until it returns, so a test can hold it while the GUI thread goes on.
using LinksReadingHold = std::function<void(int job)>;
// Replaces the hold; returns the one it replaced. Set only while no large answer is being read.
LinksReadingHold setLinksReadingHold(LinksReadingHold hold);

} // namespace RunDriverTesting
