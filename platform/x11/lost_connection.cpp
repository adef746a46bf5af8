#include "platform/x11/lost_connection.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform::backend::x11 {
namespace {

// Xlib ends the process when this returns, and no Xlib call may be made
// from here: say what happened and leave without running exit handlers
// (they would talk to the server again).
int ConnectionLost(Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "%s: lost the connection to the X server \"%s\"; exiting\n",
               program_invocation_short_name, name ? name : "");
  std::fflush(stderr);
  _exit(kLostConnectionExitCode);
}

}  // namespace

void ReportLostConnection() {
  XSetIOErrorHandler(ConnectionLost);
}

}  // namespace platform::backend::x11
