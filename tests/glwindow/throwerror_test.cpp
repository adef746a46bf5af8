// Fatal errors: the box captioned "Error" appears, is answered like a user
// would, and the process ends with exit code 0.
#include <gtest/gtest.h>

#include "glwindow/glwindow.h"
#include "tests/support/x11/x11harness.h"

namespace {

x11harness::ChildResult AnswerErrorBox(const std::function<void()>& body) {
  EXPECT_TRUE(x11harness::Available());
  const int pid = x11harness::StartChild(body);
  const auto box = x11harness::FindWindowByTitle("Error", 10000);
  if (box != 0) x11harness::AnswerBox(box, "Return");
  x11harness::ChildResult result = x11harness::WaitChild(pid, 10000);
  EXPECT_NE(box, 0u) << "no box captioned Error appeared";
  return result;
}

TEST(GLWindowThrowError, ShowsTheBoxAndExitsWithCodeZero) {
  const auto result = AnswerErrorBox([] { ThrowError(kInitError); });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(GLWindowThrowError, ARegistrationFailureEndsCreateOGLWindowThroughIt) {
  const auto result = AnswerErrorBox([] {
    WNDCLASSA taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "GLWindow";
    RegisterClassA(&taken);
    CreateOGLWindow("never", 320, 200, 32, false);
    std::exit(3);  // not reached: the failure ends the process with 0
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
