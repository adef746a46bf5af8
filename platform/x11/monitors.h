// The monitor that a full-screen window covers and that the screen metrics
// describe, as Win32 answers for its primary monitor.
#pragma once

#include <X11/Xlib.h>

namespace platform::backend::x11 {

struct MonitorArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The primary monitor, or else the one holding the pointer, from the RandR
// 1.5 monitor list; the whole screen when the server has no such list.
// Monitors that merely enclose other monitors (an output's automatic monitor
// under monitors defined by hand) are passed over.
MonitorArea ChooseMonitor(Display* display, int screen);

}  // namespace platform::backend::x11
