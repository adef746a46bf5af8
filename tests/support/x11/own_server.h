// X servers of a test's own: a fresh Xvfb (optionally with only the fonts
// built into every X server, with monitors defined through RandR, with a
// real window manager), started for one test process and ended with it.
#pragma once

#include <string>
#include <vector>

namespace x11harness {

struct MonitorSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

struct ServerOptions {
  int width = 1920;
  int height = 1080;
  // Only the fonts compiled into the server ("fixed", "cursor"), as on a
  // machine without font packages.
  bool builtinFontsOnly = false;
  // RandR 1.5 monitors replacing the screen's one.
  std::vector<MonitorSpec> monitors;
  // Runs openbox on the server and waits until it manages the screen.
  bool windowManager = false;
};

// Starts the server and points DISPLAY at it for this process and the
// programs it starts. Call it before anything opens a display. The
// environment variable CRISTALLO_TEST_SERVER=builtin-fonts turns
// builtinFontsOnly on for every server a test asks for (and makes the first
// display use of a test that asks for none start one). False, with the reason
// on standard error, when the server or its set-up failed.
bool UseOwnServer(const ServerOptions& options);

// Called by the harness before it opens its display: starts the server that
// CRISTALLO_TEST_SERVER asks for when no server was started yet.
void UseServerFromEnvironment();

// Ends the test's server at once (the "lost display" case); its window
// manager goes with it.
void KillOwnServer();

}  // namespace x11harness
