// A message box that any X server can show: drawn with the core font every
// server has built in ("fixed"), for when the system dialog cannot be shown
// (a server with no font files, as a bare Xvfb or a minimal desktop has).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::backend::x11 {

struct DialogButton {
  int id = 0;
  std::string label;
};

// Texts are Windows-1252.
struct DialogRequest {
  std::string title;
  std::string text;
  std::vector<DialogButton> buttons;  // left to right
  int defaultButton = 0;              // index of the button Return picks
  int cancelId = 0;                   // Escape's and the window manager's close answer
};

// Shows the dialog on a display connection of its own (the caller's is left
// alone) and waits for the answer: the chosen button's id, or 0 with `why`
// saying what kept it from showing. `shown` runs once the box is on screen.
int ShowFallbackDialog(const DialogRequest& request, std::string* why,
                       const std::function<void()>& shown = {});

// What MessageBoxA does once the system dialog has failed for `reason`:
// shows the fallback dialog, saying why on standard error (once per process),
// and when that cannot show either, writes the box's text to standard error
// and answers 0, as Win32 does when no box can be shown.
int FallbackMessageBox(const char* reason, const DialogRequest& request);

}  // namespace platform::backend::x11
