// The class registry and the built-in control classes.
#pragma once

#include "platform/internal/objects.h"

namespace platform::internal {

// Class by name (case-insensitive) or by atom (MAKEINTATOM); nullptr if none.
// The built-in classes are registered on first use.
const WindowClass* FindClass(LPCSTR nameOrAtom);

// Window procedure of the status window (statusbar.cpp).
LRESULT StatusWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform::internal
