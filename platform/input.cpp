// Capture, focus and pointer position, and the screen metrics.
#include "platform/backend.h"

using namespace platform;
using namespace platform::internal;

namespace {
// Capture is per thread, as each thread has its own input state on Win32.
thread_local HWND captureWindow = 0;
}  // namespace

HWND SetCapture(HWND hwnd) {
  const HWND previous = FindWindow(captureWindow) ? captureWindow : 0;
  Window* w = FindWindow(hwnd);
  if (!w) return previous;
  // The grab may be refused (another client holds one, or the window is not
  // viewable yet); the button press's own implicit grab still routes the drag
  // to the window, so the bookkeeping stands either way.
  backend::GrabPointer(*w);
  captureWindow = hwnd;
  if (previous && previous != hwnd)
    SendMessageA(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return previous;
}

BOOL ReleaseCapture() {
  const HWND previous = captureWindow;
  if (!previous) return TRUE;
  captureWindow = 0;
  backend::UngrabPointer();
  if (FindWindow(previous)) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  return FindWindow(captureWindow) ? captureWindow : 0;
}

HWND GetForegroundWindow() {
  return TopLevelOf(backend::FocusWindow());
}

HWND GetFocus() {
  const HWND focus = backend::FocusWindow();
  Window* w = FindWindow(focus);
  return w && w->thread == std::this_thread::get_id() ? focus : 0;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  return backend::QueryPointer(*pt) ? TRUE : FALSE;
}

BOOL SetCursorPos(int x, int y) {
  return backend::WarpPointer(x, y) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return backend::ScreenSize().cx;
    case SM_CYSCREEN:
      return backend::ScreenSize().cy;
    default:
      return 0;
  }
}
