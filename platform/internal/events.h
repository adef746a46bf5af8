// What a backend reports upward (GLFW's _glfwInput* functions are the
// model): raw input and window-manager events in neutral terms. The Win32
// encoding of the messages (lParam bits, WM_SYSKEYDOWN, repeat flags, MK_*
// flags, packed client positions) is made here, once, for every backend.
#pragma once

#include "platform/types.h"

namespace platform::internal {

// Modifier keys and mouse buttons held, as the backend saw them just before
// the event (X reports it that way; the input functions make Win32's "state
// after the event" from it).
struct InputModifiers {
  bool leftButton = false;
  bool middleButton = false;
  bool rightButton = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// A key went down (a held key's auto-repeat is another press) or up.
// `vk` is the virtual-key code (0: the key has none, nothing is posted);
// `scanCode` names the physical key (it keys repeat detection and the
// character TranslateMessage makes); `character` is what the press types
// ('\0' for none); `extended` sets lParam bit 24.
struct KeyInput {
  UINT vk = 0;
  BYTE scanCode = 0;
  bool extended = false;
  bool press = false;
  char character = '\0';
  InputModifiers modifiers;
};
void InputKey(HWND hwnd, const KeyInput& key, POINT screen);

enum class MouseButton { Left, Middle, Right };
// A button went down or up at a client position (screen: the same point on
// the screen).
void InputMouseButton(HWND hwnd, MouseButton button, bool press, const InputModifiers& modifiers,
                      POINT client, POINT screen);
// The pointer moved to a client position.
void InputMouseMove(HWND hwnd, const InputModifiers& modifiers, POINT client, POINT screen);
// One wheel notch: away from the user (`forward`) or towards.
void InputMouseWheel(HWND hwnd, bool forward, const InputModifiers& modifiers, POINT screen);
// The window manager asks the window to close (its close box).
void InputCloseRequest(HWND hwnd);
// The display gave a top-level window the input focus or took it away.
// WM_ACTIVATE and WM_SETFOCUS/WM_KILLFOCUS follow only when the window's
// activation changes (window_state.cpp), however many focus events the
// display sends on the way (a window manager framing it, a native window
// replaced for a pixel format).
void InputFocusChanged(HWND hwnd, bool focused);
// The window manager minimised or restored a top-level window (or the
// backend did, with no window manager to do it): WM_SIZE with SIZE_MINIMIZED
// or SIZE_RESTORED when the state changes.
void InputMinimizedChanged(HWND hwnd, bool minimized);

// Marks part of a window's client area as needing WM_PAINT.
void InvalidateFromDisplay(HWND hwnd, const RECT& rect);
// The window manager or the server changed the window's size or position.
void NativeGeometryChanged(HWND hwnd, int width, int height);
// ShowWindow activated a top-level window: WM_ACTIVATE and WM_SETFOCUS go
// to it at once, as Win32 sends them while showing it.
void ActivateShownWindow(HWND hwnd);

}  // namespace platform::internal
