// What a test window procedure received: every message in the order it came,
// for tests that check which messages a window gets and when.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/win32.h"

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The messages recorded so far; a test clears it before it starts.
inline std::vector<Logged> logged;

// The message codes in `logged`, for one window or (hwnd 0) for all.
inline std::vector<UINT> Messages(HWND hwnd = 0) {
  std::vector<UINT> out;
  for (const Logged& l : logged)
    if (hwnd == 0 || l.hwnd == hwnd) out.push_back(l.msg);
  return out;
}

inline bool Contains(const std::vector<UINT>& v, UINT m) {
  return std::find(v.begin(), v.end(), m) != v.end();
}
