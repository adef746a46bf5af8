/*
 * Decides whether a window manager runs by reading the root window's _NET_SUPPORTING_WM_CHECK
 * property as one window ID; a missing or empty property, or a failed read, counts as none
 * running.
 */
#include "platform/x11/wm_check.h"

#include <X11/Xatom.h>

namespace platform::backend::x11 {

bool WindowManagerRunning(Display* display, ::Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const bool running = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
  if (data) XFree(data);
  return running;
}

}  // namespace platform::backend::x11
