// Runs the viewer once on the current display the way a person would try it:
// answers the full-screen question with No, lets it draw, turns the model with
// a short left drag, saves a screenshot of the window as PNG, presses Escape
// and reports the exit code. The exit status is the viewer's.
//
//   viewer_driver VIEWER FOLDER OUT.png [--draw-ms N] [--check]
//                 [--launcher PROGRAM] [--no-key KEYSYM] [-- VIEWER-ARGS...]
//   viewer_driver VIEWER FOLDER --expect-error [--launcher PROGRAM] [--no-key KEYSYM]
//   viewer_driver --probe      exits 0 when the display can be opened
//
// --check also requires an 800 x 600 window showing the model near its
// centre and a picture that the drag changes (exit 1 otherwise).
// --expect-error requires the "Error" box after the question (the model
// does not load), answers it with Return and exits with the viewer's code.
// --launcher runs the viewer through another program (Wine's launcher for
// the Windows viewer); --no-key is the key that answers No (Escape by
// default; "n" for Wine, whose Yes/No box takes Escape for Cancel).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/viewer_session.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: viewer_driver VIEWER FOLDER OUT.png [--draw-ms N] [--check]\n"
               "                     [--launcher PROGRAM] [--no-key KEYSYM] [-- VIEWER-ARGS...]\n"
               "       viewer_driver VIEWER FOLDER --expect-error [--launcher PROGRAM]\n"
               "                     [--no-key KEYSYM]\n"
               "       viewer_driver --probe\n"
               "Runs VIEWER in FOLDER on $DISPLAY, answers No, drags, saves OUT.png,\n"
               "presses Escape; exits with the viewer's exit code.\n");
  return 2;
}

// What --check asks of the first picture and of the one after the drag.
bool Checked(const x11harness::Image& first, const x11harness::Image& turned) {
  bool ok = true;
  const auto fail = [&](const std::string& what) {
    std::printf("check failed: %s\n", what.c_str());
    ok = false;
  };
  if (first.width != 800 || first.height != 600)
    fail("the client area is " + std::to_string(first.width) + " x " +
         std::to_string(first.height) + ", not 800 x 600");
  const viewersession::Picture p = viewersession::Describe(first);
  std::printf("picture: %d lit pixels, box (%d, %d) - (%d, %d)\n", p.Lit, p.Left, p.Top, p.Right,
              p.Bottom);
  if (p.Lit <= 5000) fail("the model covers too little of the window");
  const int cx = (p.Left + p.Right) / 2, cy = (p.Top + p.Bottom) / 2;
  if (std::abs(cx - first.width / 2) > 80 || std::abs(cy - first.height / 2) > 80)
    fail("the model is not near the centre");
  const double changed = viewersession::Difference(first, turned);
  std::printf("the drag changed %.1f%% of the pixels\n", 100 * changed);
  if (changed <= 0.01) fail("the left drag did not turn the model");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--probe") return x11harness::Available() ? 0 : 1;
  if (argc < 4) return Usage();
  const std::string viewer = argv[1], folder = argv[2];
  std::string out;
  int drawMs = 3000;
  bool check = false, expectError = false;
  viewersession::ViewerSession run;
  std::vector<std::string> viewerArgs;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--") {
      viewerArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--draw-ms" && hasValue)
      drawMs = std::atoi(argv[++i]);
    else if (arg == "--launcher" && hasValue)
      run.SetLauncher({argv[++i]});
    else if (arg == "--no-key" && hasValue)
      run.SetNoKey(argv[++i]);
    else if (arg == "--check")
      check = true;
    else if (arg == "--expect-error")
      expectError = true;
    else if (i == 3 && arg.rfind("--", 0) != 0)
      out = arg;
    else
      return Usage();
  }
  if (out.empty() == !expectError) return Usage();
  if (!x11harness::Available()) {
    std::fprintf(stderr, "viewer_driver: cannot open the display\n");
    return 1;
  }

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

  if (expectError) {
    const x11harness::WindowId box = x11harness::FindWindowByTitle("Error", 30000);
    if (box == 0) return fail("no box captioned \"Error\" appeared");
    std::printf("viewer: the \"Error\" box appeared\n");
    if (!x11harness::AnswerBox(box, "Return")) return fail("the \"Error\" box stayed");
  } else {
    if (!run.WaitForWindow()) return fail("the viewer's window did not appear");
    std::printf("viewer: window shown, drawing for %d ms\n", drawMs);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(drawMs));

    x11harness::Image first, turned;
    if (check && !run.Screenshot(&first)) return fail("cannot read the window's pixels");
    run.Drag(1, 60, 25);
    if (!run.Screenshot(&turned)) return fail("cannot read the window's pixels");
    if (!x11harness::SavePng(turned, out)) return fail("cannot write the screenshot");
    std::printf("screenshot: %s\n", out.c_str());
    std::fflush(stdout);
    if (check && !Checked(first, turned)) {
      run.PressEscape();
      run.Wait(30000);
      return 1;
    }
    run.PressEscape();
  }
  const x11harness::ChildResult result = run.Wait(30000);
  if (!result.exited) {
    std::printf("viewer did not exit by itself (%s)\n",
                result.timedOut ? "killed after 30 s" : "ended by a signal");
    return 1;
  }
  std::printf("viewer exit code: %d\n", result.exitCode);
  return result.exitCode;
}
