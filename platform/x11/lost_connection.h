// What happens when the X server goes away under a running program.
#pragma once

namespace platform::backend::x11 {

// From now on a broken display connection (ours or a dialog's) ends the
// process with a message of ours on standard error and exit code
// kLostConnectionExitCode, instead of Xlib's own fatal text.
void ReportLostConnection();

inline constexpr int kLostConnectionExitCode = 1;

}  // namespace platform::backend::x11
