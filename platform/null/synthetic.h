// The null backend's own interface: what a test does instead of a user and
// a display server. Events queued here reach the program as a display's
// would, through the shared input functions, at the next PeekMessage,
// GetMessage or UpdateWindow; what the program asked of its native windows
// can be read back.
//
// Only programs linked with platform_null may use this header.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/internal/events.h"

namespace platform::null {

// ---- Input and window-manager events (queued, delivered in order) ----
void QueueKey(HWND hwnd, const internal::KeyInput& key);
// Positions are client positions; the screen position follows from where
// the window is. Pointer events also move the pointer.
void QueueMouseButton(HWND hwnd, internal::MouseButton button, bool press,
                      const internal::InputModifiers& modifiers, POINT client);
void QueueMouseMove(HWND hwnd, const internal::InputModifiers& modifiers, POINT client);
void QueueMouseWheel(HWND hwnd, bool forward, const internal::InputModifiers& modifiers);
void QueueCloseRequest(HWND hwnd);
void QueueFocus(HWND hwnd, bool focused);
// The window manager minimised (or restored) a top-level window.
void QueueMinimized(HWND hwnd, bool minimized);
// Part of the client area needs repainting (as after being uncovered).
void QueueExpose(HWND hwnd, const RECT& rect);
// The window manager resized a top-level window's client area.
void QueueResize(HWND hwnd, int width, int height);

// ---- The screen and the user ----
void SetScreenSize(SIZE size);  // 1920 x 1080 until set
// The answer the next message boxes get: a button's answer, or -1 for
// closing the box without one. Until set, every box is closed that way.
void SetMessageBoxAnswer(int answer);
// Every box shown so far, oldest first.
const std::vector<backend::MessageBoxRequest>& MessageBoxesShown();

// ---- What the program asked of its native windows ----
bool HasNativeWindow(HWND hwnd);
bool IsMapped(HWND hwnd);
std::string NativeTitle(HWND hwnd);  // Windows-1252, as last set
// The window's shape as last applied: empty for a rectangular window.
std::vector<RECT> NativeShape(HWND hwnd);
// The window holding the pointer grab (SetCapture), 0 for none.
HWND PointerGrabWindow();

}  // namespace platform::null
