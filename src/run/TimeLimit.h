#pragma once

#include <cstdint>

// One pass of the run's waiting loops.
constexpr int kPassMilliseconds = 500;

// SockTimeOut allows a busy slot SockTimeOut / 50000 passes, SockTimeOut / 100000 seconds:
// 10 s for the smallest stored value, 60 s for the default.
inline double TimeoutPasses(std::int32_t sockTimeOut)
{
    return sockTimeOut / 50000.0;
}
