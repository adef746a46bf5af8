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

}  // namespace platform::internal
