// What the backend reports upward: input and window-manager events turned
// into messages, exposure turned into invalid areas.
#pragma once

#include "platform/types.h"

namespace platform::internal {

// Queues a message for the window's thread, stamped with the event's time
// (milliseconds, GetTickCount clock) and pointer position (screen).
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt);
// Marks part of a window's client area as needing WM_PAINT.
void InvalidateFromDisplay(HWND hwnd, const RECT& rect);
// Remembers the character a key produced, for TranslateMessage.
void RememberKeyCharacter(BYTE scanCode, char character);
// The window manager or the server changed the window's size or position.
void NativeGeometryChanged(HWND hwnd, int width, int height);
// The display gave a top-level window the input focus or took it away;
// reported to the window only when its activation changes (window_state.cpp).
void NativeFocusChanged(HWND hwnd, bool focused);
// The window manager minimised or restored a top-level window.
void NativeMinimizedChanged(HWND hwnd, bool minimized);
// ShowWindow activated a top-level window: WM_ACTIVATE and WM_SETFOCUS go
// to it at once, as Win32 sends them while showing it.
void ActivateShownWindow(HWND hwnd);

}  // namespace platform::internal
