// Bounded waiting for tests: something that happens asynchronously (a
// server's answer, input reaching a window) is waited for with a deadline,
// never by sleeping a fixed time and assuming it has happened.
#pragma once

#include <functional>

// Calls `step` (if any) and tests `condition` until it holds or `timeoutMs`
// passes; returns the last value of the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs,
               const std::function<void()>& step = {});
