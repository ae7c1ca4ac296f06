#pragma once

#include <functional>

// Handles events until condition holds or timeoutMs passes; true when it holds. The one way
// tests wait for something asynchronous.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 10000);
