// Whether a window manager runs on the display.
#pragma once

#include <X11/Xlib.h>

namespace platform::backend::x11 {

// True when an EWMH window manager announces itself on the root window.
bool WindowManagerRunning(Display* display, ::Window root);

}  // namespace platform::backend::x11
