// A message box that any X server can show: drawn with the core font every
// server has built in ("fixed"), for when the system dialog cannot be shown
// (a server with no font files, as a bare Xvfb or a minimal desktop has).
#pragma once

#include <functional>
#include <string>

#include "platform/backend.h"

namespace platform::backend::x11 {

// Shows the box on a display connection of its own (the caller's is left
// alone) and waits for the answer: the chosen button's answer (the box's
// escapeAnswer when the window manager closes it), or 0 with `why` saying
// what kept it from showing. Return picks the button marked for it (else the
// first), and the arrow and Tab keys move that choice. `shown` runs once the
// box is on screen.
int ShowFallbackDialog(const MessageBoxRequest& request, std::string* why,
                       const std::function<void()>& shown = {});

// What the backend does once the system dialog has failed for `reason`:
// shows the fallback dialog, saying why on standard error (once per process),
// and when that cannot show either, writes the box's text to standard error
// and answers 0.
int FallbackMessageBox(const char* reason, const MessageBoxRequest& request);

}  // namespace platform::backend::x11
