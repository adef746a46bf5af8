// The window procedure fed with real input: keys, drags, free look and the
// window manager's close request, sent through XTest to the framework's
// window.
#include <gtest/gtest.h>

#include "glwindow/glwindow.h"
#include "tests/support/x11/x11harness.h"

namespace {

constexpr const char* kTitle = "input";
constexpr int kLeft = 200, kTop = 150;  // where the tests put the window

class GLWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    OGLWindowSetting(ARROW, "", GENERIC, "");
    ASSERT_TRUE(CreateOGLWindow(kTitle, 400, 300, 32, false));
    window_ = x11harness::FindWindowByTitle(kTitle);
    ASSERT_NE(window_, 0u);
    x11harness::MoveWindow(window_, kLeft, kTop);
    ASSERT_TRUE(x11harness::WaitFor(
        [&] {
          x11harness::Geometry g;
          return x11harness::GetGeometry(window_, &g) && g.x == kLeft && g.y == kTop;
        },
        2000));
    Settle();
    MSpeed = 2;
  }
  void TearDown() override { DeleteOGLWindow(); }

  // Lets everything already sent reach the window procedure.
  static void Settle() {
    x11harness::Sync();
    x11harness::WaitFor([] { return false; }, 150, [] { SetGLMsg(); });
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) SetGLMsg();
  }
  static bool PumpUntil(const std::function<bool()>& condition) {
    return x11harness::WaitFor(condition, 3000, [] { SetGLMsg(); });
  }
  static int X(int clientX) { return kLeft + clientX; }
  static int Y(int clientY) { return kTop + clientY; }

  x11harness::WindowId window_ = 0;
};

TEST_F(GLWindowInput, EscapeEndsTheRunWithoutTouchingTheKeyTable) {
  x11harness::KeyTap("Escape");
  ASSERT_TRUE(PumpUntil([] { return !Active; }));
  EXPECT_FALSE(SetKey[VK_ESCAPE]);
  // Escape only sends WM_DESTROY; the window stays until DeleteOGLWindow.
  EXPECT_TRUE(IsWindow(hWindow));
}

TEST_F(GLWindowInput, KeysSetAndClearTheTableAndAReleaseEndsFreeLook) {
  x11harness::KeyDown("a");
  ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(SetKey['A']); }));
  EXPECT_EQ(SetKey['A'].Value, -1);  // all bits set
  MouseFree = true;
  x11harness::KeyUp("a");
  ASSERT_TRUE(PumpUntil([] { return !SetKey['A']; }));
  EXPECT_FALSE(MouseFree);
}

TEST_F(GLWindowInput, DragsTurnAndMoveTheView) {
  struct Case {
    int button;
    int dx, dy;
    float xRot, yRot, depth;
  };
  // With MSpeed 2: half a degree per pixel per unit, a tenth of a unit of
  // depth per pixel per unit.
  const Case cases[] = {
      {1, 10, 4, 4.0f, 10.0f, 0.0f},  // left drag right and down turns
      {3, 0, 25, 0.0f, 0.0f, -5.0f},  // right drag down brings nearer
      {3, 0, -30, 0.0f, 0.0f, 6.0f},  // and up moves away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " by " << c.dx << "," << c.dy);
    XRot = YRot = Depth = 0;
    // The second set follows the same drags from where it stands.
    XRot2 = 100, YRot2 = -100, Depth2 = 7;
    x11harness::Drag(c.button, X(100), Y(100), X(100 + c.dx), Y(100 + c.dy), 5);
    ASSERT_TRUE(PumpUntil([] { return !LeftMouseDown && !RightMouseDown; }));
    Settle();
    EXPECT_FLOAT_EQ(XRot, c.xRot);
    EXPECT_FLOAT_EQ(YRot, c.yRot);
    EXPECT_FLOAT_EQ(Depth, c.depth);
    EXPECT_FLOAT_EQ(XRot2, 100 + c.xRot);
    EXPECT_FLOAT_EQ(YRot2, -100 + c.yRot);
    EXPECT_FLOAT_EQ(Depth2, 7 + c.depth);
    EXPECT_EQ(GetCapture(), 0u);
  }
}

TEST_F(GLWindowInput, ADragLeavingTheWindowKeepsTheAnglesContinuous) {
  XRot = YRot = 0;
  // From 20 pixels inside the left edge to 30 pixels outside it, and from
  // 20 pixels below the top edge to 30 above it, while captured.
  x11harness::Drag(1, X(20), Y(20), X(-30), Y(-30), 5);
  ASSERT_TRUE(PumpUntil([] { return !LeftMouseDown; }));
  Settle();
  EXPECT_FLOAT_EQ(YRot, -50.0f);
  EXPECT_FLOAT_EQ(XRot, -50.0f);
}

TEST_F(GLWindowInput, TheLeftButtonTakesCaptureAndRecordsThePress) {
  x11harness::MoveTo(X(40), Y(30));
  x11harness::ButtonDown(1);
  ASSERT_TRUE(PumpUntil([] { return LeftMouseDown; }));
  EXPECT_EQ(SetMX, 40);
  EXPECT_EQ(SetMY, 30);
  EXPECT_EQ(GetCapture(), hWindow);
  x11harness::ButtonUp(1);
  ASSERT_TRUE(PumpUntil([] { return !LeftMouseDown; }));
  EXPECT_EQ(SetMX, 0);
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(GLWindowInput, FreeLookPullsTheCursorBackAndLimitsTheVerticalAngle) {
  ASSERT_EQ(GetForegroundWindow(), hWindow);
  // The centre is taken in screen coordinates from the window size; move
  // the window so that the centre lies inside it.
  x11harness::MoveWindow(window_, 0, 0);
  Settle();
  MouseFree = true;
  XRot = 0;
  YRot = 59.5f;
  XRot2 = 3;
  YRot2 = 59.75f;
  x11harness::MoveTo(Width / 2, Height / 2 + 140);  // far down
  ASSERT_TRUE(PumpUntil([] { return YRot != 59.5f; }));
  Settle();
  EXPECT_EQ(YRot, 60.0f);
  EXPECT_FLOAT_EQ(XRot, 0.0f);
  EXPECT_EQ(YRot2, 60.0f);
  EXPECT_FLOAT_EQ(XRot2, 3.0f);
  int x = 0, y = 0;
  x11harness::PointerPosition(&x, &y);
  EXPECT_EQ(x, Width / 2);
  EXPECT_EQ(y, Height / 2);
}

TEST_F(GLWindowInput, TheWindowManagersCloseRequestEndsTheRun) {
  x11harness::SendDeleteWindow(window_);
  ASSERT_TRUE(PumpUntil([] { return !Active; }));
  EXPECT_FALSE(IsWindow(hWindow));
  EXPECT_TRUE(x11harness::WaitFor([&] { return !x11harness::WindowExists(window_); }, 2000));
}

}  // namespace
