// The display connection, atoms and error handling.
#include <X11/XKBlib.h>

#include <cstdio>

#include "platform/x11/internal.h"
#include "platform/x11/lost_connection.h"
#include "platform/x11/monitors.h"

namespace platform::backend {
namespace x11 {
namespace {

// Allocated once and never destroyed, so it outlives static destructors.
State& TheState() {
  static auto* state = new State;
  return *state;
}

// Errors from requests on windows that the server has already forgotten
// (a window destroyed while its events were in flight) are expected; we
// record the last one and go on instead of ending the process as Xlib would.
int RecordError(Display*, XErrorEvent* event) {
  TheState().lastErrorCode = event->error_code;
  return 0;
}

}  // namespace

// Opens the display named by the DISPLAY environment variable on the first call. A failure is
// remembered, so later calls return nullptr without trying again.
State* Open() {
  State& s = TheState();
  if (s.display) return &s;
  if (s.openFailed) return nullptr;
  s.display = XOpenDisplay(nullptr);
  if (!s.display) {
    s.openFailed = true;
    return nullptr;
  }
  XSetErrorHandler(RecordError);
  ReportLostConnection();
  s.screen = DefaultScreen(s.display);
  s.root = RootWindow(s.display, s.screen);
  Bool supported = False;
  // Held keys then repeat as presses only, as on Win32.
  XkbSetDetectableAutoRepeat(s.display, True, &supported);

  // names and out are paired by index and must keep the same order and length. All atoms are
  // interned in one request, and are created when missing because only_if_exists is False.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_PING",
                         "_NET_WM_PID",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON_NAME",
                         "UTF8_STRING",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_ICON",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_MOTIF_WM_HINTS"};
  Atom atoms[std::size(names)];
  XInternAtoms(s.display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
               atoms);
  Atoms& a = s.atoms;
  Atom* out[] = {&a.wmProtocols,
                 &a.wmDeleteWindow,
                 &a.netWmPing,
                 &a.netWmPid,
                 &a.netWmName,
                 &a.netWmIconName,
                 &a.utf8String,
                 &a.netWmState,
                 &a.netWmStateFullscreen,
                 &a.netWmWindowType,
                 &a.netWmWindowTypeNormal,
                 &a.netWmIcon,
                 &a.netActiveWindow,
                 &a.netSupportingWmCheck,
                 &a.motifWmHints};
  for (std::size_t i = 0; i < std::size(names); ++i) *out[i] = atoms[i];
  return &s;
}

State& Get() {
  return TheState();
}

// Reinstalls RecordError only once a display has been opened.
void RestoreErrorHandler() {
  if (TheState().display) XSetErrorHandler(RecordError);
  ReportLostConnection();
}

// X windows not in the map give 0.
HWND HandleOf(::Window window) {
  const auto& map = TheState().windows;
  const auto it = map.find(window);
  return it == map.end() ? 0 : it->second;
}

NativeWindow* NativeOf(internal::Window& window) {
  return window.native;
}

}  // namespace x11

bool DisplayAvailable() {
  return x11::Open() != nullptr;
}

SIZE ScreenSize() {
  x11::State* s = x11::Open();
  if (!s) return SIZE{};
  const x11::MonitorArea monitor = x11::ChooseMonitor(s->display, s->screen);
  return SIZE{monitor.width, monitor.height};
}

// Handles only events already pending and never blocks; before the display is opened it does
// nothing, since it uses Get rather than Open.
void PollEvents() {
  x11::State& s = x11::Get();
  if (!s.display) return;
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    x11::Translate(event);
  }
}

}  // namespace platform::backend
