// State of the X11 backend. Only files under platform/x11/ include this (and
// with it the X11 headers).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"

// X11 after our own headers: its macros (None, Bool, Status, ...) would
// otherwise leak into them.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::backend {

struct NativeWindow {
  ::Window window = 0;
  Visual* visual = nullptr;
  VisualID visualId = 0;
  int depth = 0;
  Colormap colormap = 0;
  bool ownColormap = false;
  GC gc = nullptr;
  bool mapped = false;
  internal::Cursor* cursor = nullptr;  // re-applied when the window is recreated
};

struct NativeCursor {
  ::Cursor cursor = 0;
};

struct NativeContext {
  GLXContext context = nullptr;
};

namespace x11 {

struct Atoms {
  Atom wmProtocols, wmDeleteWindow, netWmPing, netWmPid, netWmName, netWmIconName, utf8String,
      netWmState, netWmStateFullscreen, netWmWindowType, netWmWindowTypeNormal, netWmIcon,
      netActiveWindow, netSupportingWmCheck, motifWmHints;
};

struct State {
  Display* display = nullptr;
  int screen = 0;
  ::Window root = 0;
  Atoms atoms{};
  bool openFailed = false;
  std::unordered_map<::Window, HWND> windows;  // native window -> handle
  ::Window grabWindow = 0;
  ::Window currentDrawable = 0;
  GLXContext currentContext = nullptr;
  XFontStruct* font = nullptr;
  std::vector<GLXFBConfig> configs;  // pixel format n is configs[n - 1]
  std::vector<PixelFormatInfo> formats;
  bool formatsRead = false;
  int lastErrorCode = 0;
};

// The display connection, opened at first use and kept; nullptr when there
// is no display.
State* Open();
State& Get();  // after a successful Open()
// Puts the backend's X error handler back after a library (SDL's dialog)
// replaced it.
void RestoreErrorHandler();

HWND HandleOf(::Window window);
NativeWindow* NativeOf(internal::Window& window);

void RegisterNative(State& s, HWND hwnd, ::Window window);
// Replaces the window's native window by one of another visual, keeping
// children, properties and mapping (window.cpp).
bool Recreate(State& s, internal::Window& window, Visual* visual, int depth);

// Turns one event into messages (events.cpp).
void Translate(XEvent& event);

}  // namespace x11
}  // namespace platform::backend
