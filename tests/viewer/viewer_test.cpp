// The viewer program end to end, as a user meets it: the question, the
// window, the model drawn in the middle, drags that turn it and move it,
// Escape or close ending the run, and a model that fails to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/viewer/sample_model.h"
#include "tests/viewer/viewer_build.h"

namespace {

using viewersession::Describe;
using viewersession::Picture;
using viewersession::ViewerSession;

// A model whose face names a vertex beyond its vertex list.
std::string CorruptModel() {
  T3DSObjectDesc broken = Triangle3DS("Broken");
  broken.Faces = {{0, 1, 5}};
  T3DSFileDesc file;
  file.Objects = {broken};
  return Write3DS(file);
}

// Each TEST_P below runs once per Build listed at the end of the file; SetUp picks the program and
// the fixture owns the scratch folder and the session driving it.
class Viewer : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    // Must come before Start: for Wine it also sets the session's launcher and No key.
    FProgram = PrepareViewer(GetParam(), &FRun);
    // An empty program skips rather than fails, so a machine without the Windows viewer still
    // passes the Wine instances.
    if (FProgram.empty()) GTEST_SKIP() << "no Windows viewer to run under Wine";
    ASSERT_TRUE(std::filesystem::exists(FProgram)) << FProgram;
    // ViewerSampleModel returns empty on a read failure, so this reports a missing sample once,
    // before any test writes it into the folder.
    ASSERT_FALSE(ViewerSampleModel().empty()) << "cannot read viewer/cristallo1.3ds";
  }

  // Starts the viewer in the scratch folder and answers its question.
  void Open(bool fullScreen) {
    // Tests write cristallo1.3ds into the folder before calling Open; without it only the light's
    // point is drawn.
    ASSERT_TRUE(FRun.Start(FProgram, FFolder.Path().string()));
    // true answers Yes and gives the full-screen window; false answers No, which under Wine goes
    // through the "n" key.
    ASSERT_TRUE(FRun.Answer(fullScreen)) << "no \"Video!\" question, or it stayed";
    ASSERT_NE(FRun.WaitForWindow(), 0u) << "no window \"Caricamento di un modello 3DS\"";
  }

  // Returns Describe's summary of the screenshot, whose Lit count and Left, Right, Top and Bottom
  // bounds the tests check; the "wine_" prefix keeps the two builds' PNGs from overwriting each
  // other.
  Picture Shot(x11harness::Image* image, const std::string& name) {
    EXPECT_TRUE(FRun.Screenshot(image));
    // Kept for a person to look at when a test fails.
    x11harness::SavePng(
        *image,
        (std::filesystem::temp_directory_path() /
         ("viewer_test_" + std::string(GetParam() == Build::Wine ? "wine_" : "") + name + ".png"))
            .string());
    return Describe(*image);
  }

  void ExpectExitCode(int code) {
    // Waits up to 60000 ms; a timeout or a signal leaves exited false, and both are printed.
    const x11harness::ChildResult result = FRun.Wait(60000);
    EXPECT_TRUE(result.exited) << "timed out: " << result.timedOut << ", signal: " << result.signal;
    EXPECT_EQ(result.exitCode, code);
  }

  std::string FProgram;
  TScratchDir FFolder;
  ViewerSession FRun;
};

TEST_P(Viewer, NoOpensTheWindowWithTheCrystalThatDragsTurnAndMoveUntilEscape) {
  FFolder.Write("cristallo1.3ds", ViewerSampleModel());
  Open(false);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(FRun.Window(), &g));
  EXPECT_EQ(g.width, 800);
  EXPECT_EQ(g.height, 600);

  x11harness::Image first, turned, nearer;
  const Picture start = Shot(&first, "start");
  EXPECT_GT(start.Lit, 5000) << "the crystal covers a good part of the window";
  // Centre of the lit bounds: Left 300 and Right 500 give cx 400, inside the 80-pixel tolerance.
  const int cx = (start.Left + start.Right) / 2, cy = (start.Top + start.Bottom) / 2;
  EXPECT_NEAR(cx, 400, 80) << "centred horizontally";
  EXPECT_NEAR(cy, 300, 80) << "centred vertically";

  FRun.Drag(1, 80, 30);
  Shot(&turned, "turned");
  EXPECT_GT(viewersession::Difference(first, turned), 0.01) << "a left drag turns the model";

  // Dragging down lowers Depth: the model comes nearer and grows.
  const Picture before = Describe(turned);
  FRun.Drag(3, 0, 60);
  const Picture after = Shot(&nearer, "nearer");
  // A lit height of 200 must grow past 220.
  EXPECT_GT(after.Height(), before.Height() * 1.1) << "a right drag moves the model nearer";
  EXPECT_GT(after.Lit, before.Lit);

  FRun.PressEscape();
  ExpectExitCode(0);
}

TEST_P(Viewer, YesOpensAnUndecoratedWindowTheSizeOfTheScreen) {
  FFolder.Write("cristallo1.3ds", ViewerSampleModel());
  Open(true);
  const x11harness::Geometry screen = x11harness::ScreenGeometry();
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(FRun.Window(), &g));
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, screen.width);
  EXPECT_EQ(g.height, screen.height);
  // Motif hints are five longs: flags, functions, decorations, input mode and status; index 2 is
  // the decorations.
  const std::vector<long> motif = x11harness::GetLongProperty(FRun.Window(), "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[2], 0) << "no decorations";
  x11harness::Image image;
  EXPECT_GT(Shot(&image, "fullscreen").Lit, 5000);
  FRun.PressEscape();
  ExpectExitCode(0);
}

TEST_P(Viewer, WithoutTheModelOnlyTheLightsPointShowsAndClosingEndsTheRun) {
  Open(false);
  x11harness::Image image;
  const Picture empty = Shot(&image, "empty");
  EXPECT_GE(empty.Lit, 1) << "the light's point";
  EXPECT_LE(empty.Lit, 4);
  EXPECT_LT(empty.Right, 0) << "no surface drawn";
  // Closes as a window manager would, and expects the same exit code 0 as Escape.
  x11harness::SendDeleteWindow(FRun.Window());
  ExpectExitCode(0);
}

TEST_P(Viewer, AnErrorWhileLoadingIsReportedInTheErrorBoxWithExitCode217) {
  FFolder.Write("cristallo1.3ds", CorruptModel());
  ASSERT_TRUE(FRun.Start(FProgram, FFolder.Path().string()));
  ASSERT_TRUE(FRun.Answer(false));
  const x11harness::WindowId box = x11harness::FindWindowByTitle("Error", 30000);
  ASSERT_NE(box, 0u) << "no box captioned Error";
  // Focus and Return are repeated until the box is gone, since one key press may arrive before the
  // box has the focus.
  x11harness::WaitFor([&] { return !x11harness::Viewable(box); }, 10000,
                      [&] {
                        x11harness::Focus(box);
                        x11harness::KeyTap("Return");
                      });
  ExpectExitCode(217);
}

// The empty prefix and these names give instances such as NoOpens.../Linux and NoOpens.../Wine.
INSTANTIATE_TEST_SUITE_P(, Viewer, ::testing::Values(Build::Linux, Build::Wine),
                         [](const ::testing::TestParamInfo<Build>& info) {
                           return std::string(info.param == Build::Wine ? "Wine" : "Linux");
                         });

}  // namespace
