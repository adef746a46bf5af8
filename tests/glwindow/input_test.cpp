// The window manager's close request reaching the framework's window: an X
// message with no Win32 counterpart to send. Keys and the mouse are fed to
// the framework in tests/glwindow_input, which runs on both builds.
#include <gtest/gtest.h>

#include "glwindow/glwindow.h"
#include "tests/support/x11/x11harness.h"

namespace {

constexpr const char* kTitle = "input";

TEST(GLWindowInput, TheWindowManagersCloseRequestEndsTheRun) {
  ASSERT_TRUE(x11harness::Available());
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 400, 300, 32, false));
  const x11harness::WindowId window = x11harness::FindWindowByTitle(kTitle);
  ASSERT_NE(window, 0u);
  x11harness::SendDeleteWindow(window);
  ASSERT_TRUE(x11harness::WaitFor([] { return !Active; }, 3000, [] { SetGLMsg(); }));
  EXPECT_FALSE(IsWindow(hWindow));
  EXPECT_TRUE(x11harness::WaitFor([&] { return !x11harness::WindowExists(window); }, 2000));
  DeleteOGLWindow();
}

}  // namespace
