// Window-manager state of top-level windows (window_state.cpp).
#pragma once

#include <X11/Xlib.h>

namespace platform::backend::x11 {

// A property of one of our windows changed; WM_STATE tells minimised from
// restored.
void WindowStateChanged(XPropertyEvent& event);

}  // namespace platform::backend::x11
