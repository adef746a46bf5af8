// Runs the viewer once on the current display the way a person would try it:
// answers the full-screen question with No, lets it draw, turns the model with
// a short left drag, saves a screenshot of the window as PNG, presses Escape
// and reports the exit code. The exit status is the viewer's.
//
//   viewer_driver VIEWER FOLDER OUT.png [--draw-ms N] [-- VIEWER-ARGS...]
//   viewer_driver --probe      exits 0 when the display can be opened
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/viewer_session.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: viewer_driver VIEWER FOLDER OUT.png [--draw-ms N] [-- VIEWER-ARGS...]\n"
               "       viewer_driver --probe\n"
               "Runs VIEWER in FOLDER on $DISPLAY, answers No, drags, saves OUT.png,\n"
               "presses Escape; exits with the viewer's exit code.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--probe") return x11harness::Available() ? 0 : 1;
  if (argc < 4) return Usage();
  const std::string viewer = argv[1], folder = argv[2], out = argv[3];
  int drawMs = 3000;
  std::vector<std::string> viewerArgs;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      viewerArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--draw-ms" && i + 1 < argc)
      drawMs = std::atoi(argv[++i]);
    else
      return Usage();
  }
  if (!x11harness::Available()) {
    std::fprintf(stderr, "viewer_driver: cannot open the display\n");
    return 1;
  }

  viewersession::ViewerSession run;
  if (!run.Start(viewer, folder, viewerArgs)) {
    std::fprintf(stderr, "viewer_driver: cannot start %s\n", viewer.c_str());
    return 1;
  }
  const auto fail = [&](const char* what) {
    std::fprintf(stderr, "viewer_driver: %s\n", what);
    const x11harness::ChildResult r = run.Wait(1000);
    if (r.exited) std::fprintf(stderr, "viewer exit code: %d\n", r.exitCode);
    return 1;
  };
  if (!run.Answer(false)) return fail("the question \"Video!\" did not appear or stay answered");
  if (!run.WaitForWindow()) return fail("the viewer's window did not appear");
  std::printf("viewer: window shown, drawing for %d ms\n", drawMs);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(drawMs));

  run.Drag(1, 60, 25);
  x11harness::Image image;
  if (!run.Screenshot(&image)) return fail("cannot read the window's pixels");
  if (!x11harness::SavePng(image, out)) return fail("cannot write the screenshot");
  std::printf("screenshot: %s\n", out.c_str());
  std::fflush(stdout);

  run.PressEscape();
  const x11harness::ChildResult result = run.Wait(30000);
  if (!result.exited) {
    std::printf("viewer did not exit by itself (%s)\n",
                result.timedOut ? "killed after 30 s" : "ended by a signal");
    return 1;
  }
  std::printf("viewer exit code: %d\n", result.exitCode);
  return result.exitCode;
}
