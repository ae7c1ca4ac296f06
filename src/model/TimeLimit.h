#pragma once

#include <cstdint>

// The time limit a run has before any setting is read, and whenever the file gives none:
// 60 seconds.
constexpr std::int32_t kDefaultSockTimeOut = 6000000;

// One pass of the run's waiting loops.
constexpr int kPassMilliseconds = 500;

// The length of a pass in force: kPassMilliseconds, unless a test runs shorter passes.
int passMilliseconds();

// SockTimeOut allows a busy slot SockTimeOut / 50000 passes, SockTimeOut / 100000 seconds:
// 10 s for the smallest stored value, 60 s for the default.
inline double timeoutPasses(std::int32_t sockTimeOut)
{
    return sockTimeOut / 50000.0;
}
