// Minimising and restoring top-level windows. A window manager minimises by
// unmapping the window and recording IconicState in its WM_STATE property;
// without one nobody would, so the window is unmapped here and reported
// minimised at once.
#include "platform/internal/events.h"
#include "platform/x11/internal.h"
#include "platform/x11/wm_check.h"
#include "platform/x11/window_state.h"

namespace platform::backend {
namespace x11 {
namespace {

Atom WmState(Display* display) {
  static const Atom atom = XInternAtom(display, "WM_STATE", False);
  return atom;
}

}  // namespace

void WindowStateChanged(XPropertyEvent& e) {
  State& s = Get();
  if (e.atom != WmState(s.display)) return;
  const HWND hwnd = HandleOf(e.window);
  if (!hwnd) return;
  if (e.state == PropertyDelete) return;  // withdrawn: hidden, not minimised
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(s.display, e.window, e.atom, 0, 2, False, e.atom, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count >= 1) {
    const long state = *reinterpret_cast<long*>(data);
    if (state == IconicState || state == NormalState)
      internal::InputMinimizedChanged(hwnd, state == IconicState);
  }
  if (data) XFree(data);
}

}  // namespace x11

void MinimizeNativeWindow(internal::Window& w) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display || (w.style & WS_CHILD)) return;
  if (x11::WindowManagerRunning(s.display, s.root)) {
    XIconifyWindow(s.display, w.native->window, s.screen);
  } else {
    XUnmapWindow(s.display, w.native->window);
    internal::InputMinimizedChanged(w.handle, true);
  }
  XFlush(s.display);
}

void RestoreNativeWindow(internal::Window& w) {
  x11::State& s = x11::Get();
  if (!w.native || !s.display || (w.style & WS_CHILD)) return;
  // Mapping an iconic window asks the window manager to restore it.
  XMapRaised(s.display, w.native->window);
  if (!x11::WindowManagerRunning(s.display, s.root))
    internal::InputMinimizedChanged(w.handle, false);
  XFlush(s.display);
}

}  // namespace platform::backend
