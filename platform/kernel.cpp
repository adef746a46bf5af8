// Kernel services: the tick count and the per-thread last error.
#include <time.h>

#include "platform/user.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetTickCount() {
  timespec now{};
  // CLOCK_BOOTTIME counts from system start, suspended time included, like
  // the Win32 tick count; the value wraps at 2^32 milliseconds as there.
  clock_gettime(CLOCK_BOOTTIME, &now);
  const unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                                static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
  return static_cast<DWORD>(ms);
}

DWORD GetLastError() {
  return lastError;
}
void SetLastError(DWORD error) {
  lastError = error;
}
