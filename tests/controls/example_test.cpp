// The buttons example run as a program on the test's X server: both buttons
// shaped, one lit by the pointer, a click printed as WM_COMMAND, Escape
// ending it with exit code 0. With CRISTALLO_SCREENSHOT_DIR set, the hovered
// window is saved there as buttons.png (buttons_wine.png).
//
// The Wine variant drives the Windows build of the same program under Wine
// (its windows are X windows too); it needs CRISTALLO_WINDOWS_BUTTONS (the
// .exe) and CRISTALLO_WINE (Wine's launcher), which the Windows test stage
// sets. Wine makes no X window of a child window, so there the shapes are
// seen in the pixels only. Nor does Wine show what child windows draw with
// GDI inside a window that has an OpenGL pixel format (Wine 8: the buttons'
// device contexts draw nothing and read back CLR_INVALID, while the same
// buttons over a window without a pixel format paint their faces), although
// Win32 allows child windows over OpenGL (WS_CLIPCHILDREN). There the
// buttons show as blank shapes, and which face each shows is read from the
// program's own report of its buttons' modes instead of the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ios>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x11/x11harness.h"

#ifdef BUTTONS_PROGRAM

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

enum class Build { Linux, Wine };
void PrintTo(Build build, std::ostream* os) {
  *os << (build == Build::Wine ? "Wine" : "Linux");
}

class ButtonsExample : public ::testing::TestWithParam<Build> {};

TEST_P(ButtonsExample, ShowsTwoShapedButtonsAndPrintsTheirClicks) {
  const bool wine = GetParam() == Build::Wine;
  if (wine && (Env("CRISTALLO_WINDOWS_BUTTONS").empty() || Env("CRISTALLO_WINE").empty()))
    GTEST_SKIP() << "no Windows buttons example to run under Wine";
  ASSERT_TRUE(x11harness::Available());
  x11harness::MoveTo(5, 5);
  TScratchDir dir;
  const std::string output = dir.File("output.txt");
  const int pid = wine ? StartProgram(Env("CRISTALLO_WINE"), {Env("CRISTALLO_WINDOWS_BUTTONS")},
                                      output)
                       : StartProgram(BUTTONS_PROGRAM, {}, output);
  ASSERT_GT(pid, 0);
  // The program says when its window and buttons are made (the window may
  // be made anew for its pixel format before that).
  ASSERT_TRUE(x11harness::WaitFor(
      [&] { return ReadFile(output).find("Escape ends") != std::string::npos; }, 30000))
      << ReadFile(output);
  const x11harness::WindowId window = x11harness::FindWindowByTitle("buttons");
  ASSERT_NE(window, 0u);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(window, &g));
  auto pixel = [&](int x, int y) {
    x11harness::Image image;
    if (!x11harness::ReadWindowPixels(window, &image)) return 0xFFFFFFFFu;
    return image.rgb[static_cast<std::size_t>(y * image.width + x)];
  };
  auto waitFor = [&](const std::function<bool()>& condition) {
    return x11harness::WaitFor(condition, 5000);
  };

  // Both buttons are cut to their shapes: the disc at (60, 80), 96 across;
  // the star at (230, 70), 110 across.
  if (!wine) {
    const auto children = x11harness::ChildWindows(window);
    ASSERT_EQ(children.size(), 2u);
    for (auto child : children) {
      EXPECT_GT(x11harness::ShapeRectangles(child, false).size(), 10u);
      EXPECT_GT(x11harness::ShapeRectangles(child, true).size(), 10u);
    }
  }
  const int discX = 60 + 48, discY = 80 + 20;  // on the disc, off its highlight
  // The GL picture is a plain clear colour, (0.16, 0.18, 0.22); until the
  // first frame shows, the window may hold anything (Wine's is light grey).
  const auto cleared = [](std::uint32_t rgb) {
    const int expected[3] = {41, 46, 56};
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF) - expected[c]) > 2) return false;
    return true;
  };
  ASSERT_TRUE(waitFor([&] { return cleared(pixel(10, 10)); })) << std::hex << pixel(10, 10);
  const std::uint32_t background = pixel(10, 10);
  ASSERT_TRUE(waitFor([&] { return pixel(discX, discY) != background; }));
  const std::uint32_t normal = pixel(discX, discY);
  EXPECT_TRUE(waitFor([&] { return pixel(61, 81) == background; }));  // a cut-away corner
  const std::uint32_t starNormal = pixel(230 + 55, 70 + 60);
  EXPECT_NE(starNormal, background);
  EXPECT_EQ(pixel(231, 71), background);  // the star's cut-away corner

  x11harness::MoveTo(g.x + discX, g.y + discY);
  ASSERT_TRUE(waitFor([&] { return ReadFile(output).find("disc: hover") != std::string::npos; }))
      << ReadFile(output);
  if (!wine) {
    ASSERT_TRUE(waitFor([&] { return pixel(discX, discY) != normal; }));
    EXPECT_EQ(pixel(230 + 55, 70 + 60), starNormal);
  }
  if (const char* shots = std::getenv("CRISTALLO_SCREENSHOT_DIR")) {
    x11harness::Image image;
    ASSERT_TRUE(x11harness::ReadWindowPixels(window, &image));
    EXPECT_TRUE(x11harness::SavePng(
        image, std::string(shots) + (wine ? "/buttons_wine.png" : "/buttons.png")));
  }

  // Leaving the shape is seen through the capture taken on entering it.
  const auto count = [&](const std::string& what) {
    const std::string printed = ReadFile(output);
    int n = 0;
    for (auto at = printed.find(what); at != std::string::npos; at = printed.find(what, at + 1)) ++n;
    return n;
  };
  x11harness::MoveTo(g.x + 10, g.y + 10);
  ASSERT_TRUE(waitFor([&] { return count("disc: normal") == 2; })) << ReadFile(output);
  if (!wine) {
    EXPECT_TRUE(waitFor([&] { return pixel(discX, discY) == normal; }));
  }
  x11harness::MoveTo(g.x + discX, g.y + discY);
  ASSERT_TRUE(waitFor([&] { return count("disc: hover") == 2; })) << ReadFile(output);

  // Held down, the disc shows its pressed face, inside the same outline: no
  // cut-away magenta anywhere along its edge.
  const std::uint32_t hovered = pixel(discX, discY);
  x11harness::ButtonDown(1);
  ASSERT_TRUE(waitFor([&] { return ReadFile(output).find("disc: pressed") != std::string::npos; }));
  if (!wine) {
    ASSERT_TRUE(waitFor([&] { return pixel(discX, discY) != hovered; }));
    x11harness::Image pressed;
    ASSERT_TRUE(x11harness::ReadWindowPixels(window, &pressed));
    int magenta = 0;
    for (int y = 80; y < 80 + 96; ++y)
      for (int x = 60; x < 60 + 96; ++x)
        magenta += pressed.rgb[static_cast<std::size_t>(y * pressed.width + x)] == 0xFF00FFu;
    EXPECT_EQ(magenta, 0) << "the pressed face shows the cut-away colour";
  }
  x11harness::ButtonUp(1);
  ASSERT_TRUE(waitFor([&] { return ReadFile(output).find("WM_COMMAND") != std::string::npos; }));
  // A click on the disc's corner reaches the window, not the button.
  x11harness::MoveTo(g.x + 61, g.y + 81);
  x11harness::ButtonDown(1);
  x11harness::ButtonUp(1);
  x11harness::Focus(window);
  x11harness::KeyTap("Escape");
  const x11harness::ChildResult result = x11harness::WaitChild(pid, 10000);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  const std::string printed = ReadFile(output);
  EXPECT_NE(printed.find("WM_COMMAND hwnd="), std::string::npos) << printed;
  EXPECT_NE(printed.find("wParam=101 lParam=0 (disc)"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("WM_COMMAND"), printed.rfind("WM_COMMAND")) << printed;  // one only
  // The star saw none of it.
  EXPECT_NE(printed.find("star: normal"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("star: hover"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("star: pressed"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(, ButtonsExample, ::testing::Values(Build::Linux, Build::Wine),
                         [](const ::testing::TestParamInfo<Build>& info) {
                           return std::string(info.param == Build::Wine ? "Wine" : "Linux");
                         });

}  // namespace

#endif
