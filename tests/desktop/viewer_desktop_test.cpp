// The viewer as a person meets it on a desktop: under openbox, on a screen
// of two monitors, without a display, and losing its display mid-run. Every
// test starts its own X server (and window manager) before anything opens a
// display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/support/x11/own_server.h"
#include "tests/viewer/sample_model.h"

namespace {

using viewersession::Describe;
using viewersession::ViewerSession;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class ViewerDesktop : public ::testing::Test {
 protected:
  // Starts the viewer on the test's server (started before) and answers its
  // question.
  void Open(bool fullScreen) {
    ASSERT_TRUE(x11harness::Available());
    FFolder.Write("cristallo1.3ds", ViewerSampleModel());
    ASSERT_TRUE(FRun.Start(VIEWER_PROGRAM, FFolder.Path().string(), {}, ErrorPath().string()));
    ASSERT_TRUE(FRun.Answer(fullScreen)) << ReadFile(ErrorPath());
    ASSERT_NE(FRun.WaitForWindow(), 0u) << ReadFile(ErrorPath());
  }

  std::filesystem::path ErrorPath() const { return FFolder.Path() / "stderr.txt"; }

  // The window's picture, kept for a person to look at.
  viewersession::Picture Shot(const std::string& name) {
    x11harness::Image image;
    EXPECT_TRUE(FRun.Screenshot(&image));
    x11harness::SavePng(image, (std::filesystem::temp_directory_path() /
                                ("viewer_desktop_" + name + ".png"))
                                   .string());
    return Describe(image);
  }

  void ExpectExitCode(int code) {
    const x11harness::ChildResult result = FRun.Wait(60000);
    EXPECT_TRUE(result.exited) << "timed out: " << result.timedOut << ", signal: " << result.signal;
    EXPECT_EQ(result.exitCode, code) << ReadFile(ErrorPath());
  }

  x11harness::WindowId ActiveWindow() {
    const std::vector<long> active =
        x11harness::GetLongProperty(x11harness::RootWindowId(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : static_cast<x11harness::WindowId>(active[0]);
  }

  TScratchDir FFolder;
  ViewerSession FRun;
};

x11harness::ServerOptions WithOpenbox() {
  x11harness::ServerOptions options;
  options.windowManager = true;
  return options;
}

TEST_F(ViewerDesktop, UnderOpenboxTheFramedWindowHasTheFocusKeepsItsSizeAndAltF4EndsIt) {
  ASSERT_TRUE(x11harness::UseOwnServer(WithOpenbox()));
  Open(false);
  const x11harness::WindowId window = FRun.Window();
  // Framed by the window manager: a title bar above the client area.
  const std::vector<long> frame = x11harness::GetLongProperty(window, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_GT(frame[2], 10) << "a title bar";
  // The question gone, the window has the focus without anyone giving it.
  EXPECT_TRUE(x11harness::WaitFor([&] { return ActiveWindow() == window; }, 5000));

  // Maximise and resize requests leave the 800 x 600 client area alone.
  x11harness::SendRootMessage(window, "_NET_WM_STATE",
                              {1, x11harness::AtomNamed("_NET_WM_STATE_MAXIMIZED_VERT"),
                               x11harness::AtomNamed("_NET_WM_STATE_MAXIMIZED_HORZ"), 1});
  x11harness::ResizeWindow(window, 1000, 700);
  Pause(500);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(window, &g));
  EXPECT_EQ(g.width, 800);
  EXPECT_EQ(g.height, 600);
  EXPECT_GT(Shot("openbox").Lit, 5000) << "the crystal";

  x11harness::KeyDown("Alt_L");
  x11harness::KeyTap("F4");
  x11harness::KeyUp("Alt_L");
  ExpectExitCode(0);
}

TEST_F(ViewerDesktop, UnderOpenboxMinimiseAndRestoreKeepDrawingAndTheCloseButtonEndsIt) {
  ASSERT_TRUE(x11harness::UseOwnServer(WithOpenbox()));
  Open(false);
  const x11harness::WindowId window = FRun.Window();
  const viewersession::Picture before = Shot("before_minimise");
  EXPECT_GT(before.Lit, 5000);

  constexpr long kIconicState = 3;
  x11harness::SendRootMessage(window, "WM_CHANGE_STATE", {kIconicState});
  EXPECT_TRUE(x11harness::WaitFor([&] { return !x11harness::Viewable(window); }, 5000))
      << "minimised";
  Pause(500);
  // A taskbar's click restores it.
  x11harness::SendRootMessage(window, "_NET_ACTIVE_WINDOW", {2, 0, 0});
  ASSERT_TRUE(x11harness::WaitFor([&] { return x11harness::Viewable(window); }, 5000))
      << "restored";
  // Still drawing: a drag turns the crystal.
  x11harness::Image restored, turned;
  ASSERT_TRUE(FRun.Screenshot(&restored));
  EXPECT_GT(Describe(restored).Lit, 5000);
  FRun.Drag(1, 80, 30);
  ASSERT_TRUE(FRun.Screenshot(&turned));
  EXPECT_GT(viewersession::Difference(restored, turned), 0.01) << "drawing after the restore";

  // openbox's close button is the title bar's right-most one.
  const std::vector<long> frame = x11harness::GetLongProperty(window, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(frame.size(), 4u);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(window, &g));
  const int titleHeight = static_cast<int>(frame[2]);
  x11harness::MoveTo(g.x + g.width + static_cast<int>(frame[1]) - titleHeight / 2 - 2,
                     g.y - titleHeight / 2);
  x11harness::ButtonDown(1);
  x11harness::ButtonUp(1);
  ExpectExitCode(0);
}

TEST_F(ViewerDesktop, FullScreenCoversTheMonitorHoldingThePointerOfTwo) {
  x11harness::ServerOptions server = WithOpenbox();
  server.width = 2560;
  server.height = 720;
  server.monitors = {{"left", 0, 0, 1280, 720}, {"right", 1280, 0, 1280, 720}};
  ASSERT_TRUE(x11harness::UseOwnServer(server));
  ASSERT_TRUE(x11harness::Available());
  x11harness::MoveTo(1900, 360);
  Open(true);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(FRun.Window(), &g));
  EXPECT_EQ(g.x, 1280);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 1280);
  EXPECT_EQ(g.height, 720);
  EXPECT_TRUE(x11harness::WaitFor([&] { return ActiveWindow() == FRun.Window(); }, 5000))
      << "focused";
  const viewersession::Picture picture = Shot("two_monitors");
  EXPECT_GT(picture.Lit, 5000);
  EXPECT_NEAR((picture.Left + picture.Right) / 2, 640, 100) << "centred on its monitor";
  FRun.PressEscape();
  ExpectExitCode(0);
}

TEST_F(ViewerDesktop, LosingTheDisplayEndsTheRunWithAMessageOfOursAndExitCode1) {
  ASSERT_TRUE(x11harness::UseOwnServer(x11harness::ServerOptions{}));
  Open(false);
  Pause(500);
  // No harness call after this: its own connection is gone too.
  x11harness::KillOwnServer();
  ExpectExitCode(1);
  const std::string printed = ReadFile(ErrorPath());
  EXPECT_NE(printed.find("lost the connection to the X server"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("XIO"), std::string::npos) << printed;
}

TEST(ViewerWithoutDisplay, SaysWhyAndExits1WithoutGoingFullScreen) {
  // Unset, then naming a server that is not there.
  for (const char* display : {"", ":987"}) {
    SCOPED_TRACE(display);
    if (*display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    const TProgramRun run = RunProgram(VIEWER_PROGRAM, {}, 30000);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find(*display ? "cannot open display \":987\"" : "DISPLAY is not set"),
              std::string::npos)
        << run.Err;
    // Both boxes' texts reach the user: the question and the failure.
    EXPECT_NE(run.Err.find("Settare lo schermo intero?"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Impossibile creare la finestra"), std::string::npos) << run.Err;
  }
}

}  // namespace
