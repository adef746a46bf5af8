// Which viewer a test drives: ours, or the Windows build's under Wine. Wine
// windows are X windows too, so the same tests drive both; the Windows run
// needs CRISTALLO_WINDOWS_VIEWER (the .exe) and CRISTALLO_WINE (Wine's
// launcher), which the Windows test stage sets.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/viewer_session.h"

enum class Build { Linux, Wine };

inline void PrintTo(Build build, std::ostream* os) {
  *os << (build == Build::Wine ? "Wine" : "Linux");
}

inline std::string BuildName(Build build) {
  return build == Build::Wine ? "Wine" : "Linux";
}

inline std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The viewer program of the build, with the session set up to run it;
// empty when the build has none here (no Windows viewer outside the stage).
inline std::string PrepareViewer(Build build, viewersession::ViewerSession* run) {
  if (build == Build::Linux) return EnvironmentValue("CRISTALLO_BINARY_DIR") + "/viewer/viewer";
  const std::string program = EnvironmentValue("CRISTALLO_WINDOWS_VIEWER");
  if (program.empty() || EnvironmentValue("CRISTALLO_WINE").empty()) return "";
  run->SetLauncher({EnvironmentValue("CRISTALLO_WINE")});
  // Wine's Yes/No box takes Escape for Cancel, which the viewer reads as
  // Yes; the No button's mnemonic answers No.
  run->SetNoKey("n");
  return program;
}
