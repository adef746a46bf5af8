// Activation, focus and the minimised state of top-level windows, kept as
// Win32 reports them: a window learns it is active once, when it is shown,
// and afterwards only when that changes, however many focus events the
// display sends on the way (a window manager framing it, a native window
// replaced for a pixel format).
#include "platform/internal/classes.h"
#include "platform/internal/events.h"

namespace platform::internal {
namespace {

// The window of this process that was last told it is active, if any.
HWND ActiveWindow() {
  HWND found = 0;
  Windows().ForEach([&](HWND h, const Window& w) {
    if (w.active) found = h;
  });
  return found;
}

}  // namespace

void ActivateShownWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (!w || w->active) return;
  const HWND previous = ActiveWindow();
  if (Window* p = FindWindow(previous)) {
    p->active = false;
    SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd));
    SendMessageA(previous, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  }
  if (!(w = FindWindow(hwnd))) return;
  w->active = true;
  SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(previous));
  if (FindWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
}

void InputFocusChanged(HWND hwnd, bool focused) {
  Window* w = FindWindow(hwnd);
  if (!w || w->active == focused) return;
  if (focused) {
    if (Window* p = FindWindow(ActiveWindow())) {
      p->active = false;
      PostMessageA(p->handle, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hwnd));
      PostMessageA(p->handle, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    }
  }
  w->active = focused;
  PostMessageA(hwnd, WM_ACTIVATE, focused ? WA_ACTIVE : WA_INACTIVE, 0);
  PostMessageA(hwnd, focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void InputMinimizedChanged(HWND hwnd, bool minimized) {
  Window* w = FindWindow(hwnd);
  if (!w || w->minimized == minimized) return;
  w->minimized = minimized;
  // A minimised window's client area is empty.
  const LPARAM size =
      minimized ? 0 : MAKELPARAM(static_cast<WORD>(w->width), static_cast<WORD>(w->height));
  PostMessageA(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, size);
}

}  // namespace platform::internal

BOOL IsIconic(HWND hwnd) {
  const platform::internal::Window* w = platform::internal::FindWindow(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}
