// The framework's key table and mouse state fed with real input (keys,
// pointer motion, buttons) through the system's own input path. Written
// against the framework and the Win32 API alone, so the same tests run on
// our platform layer (Linux, X server) and on the real API (Windows; Wine in
// CI): where the two builds disagree, one of them is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "glwindow/glwindow.h"
#include "tests/support/real_input.h"
#include "tests/support/wait.h"

namespace {

constexpr int kLeft = 200, kTop = 150;  // where the tests put the window

// Dispatches what is queued, one message per SetGLMsg as the frame loop
// does; bounded, since a window system may keep some coming.
void Pump() {
  MSG msg;
  for (int i = 0; i < 200 && PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE); ++i) SetGLMsg();
}
bool PumpUntil(const std::function<bool()>& condition) {
  return WaitUntil(condition, 3000, Pump);
}
// Lets input already sent arrive when there is no state to wait for.
void Settle() {
  WaitUntil([] { return false; }, 150, Pump);
}

POINT Screen(int clientX, int clientY) {
  POINT p{clientX, clientY};
  ClientToScreen(hWindow, &p);
  return p;
}

// Puts the pointer on a client point and waits until the window has seen it
// there. The window may still be on its way to where it was moved, so the
// pointer is put there again (from a pixel away: an unmoved pointer reports
// nothing) until it is seen.
bool PointAt(int clientX, int clientY) {
  return WaitUntil([&] { return SetOMX == clientX && SetOMY == clientY; }, 3000, [&] {
    const POINT p = Screen(clientX, clientY);
    real_input::MoveTo(p.x + 1, p.y);
    real_input::MoveTo(p.x, p.y);
    Pump();
  });
}

int KeysDown() {
  return static_cast<int>(
      std::count_if(std::begin(SetKey), std::end(SetKey), [](LongBool b) { return bool(b); }));
}

class GLWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(real_input::Available());
    OGLWindowSetting(ARROW, "", GENERIC, "");
    ASSERT_TRUE(CreateOGLWindow("input", 400, 300, 32, false));
    MoveTo(kLeft, kTop);
    ASSERT_TRUE(real_input::BringToFront(hWindow, Pump));
    ASSERT_TRUE(PointAt(100, 100));
    MSpeed = 2;
  }
  void TearDown() override { DeleteOGLWindow(); }

  static void MoveTo(int left, int top) {
    RECT r{};
    GetWindowRect(hWindow, &r);
    MoveWindow(hWindow, left, top, r.right - r.left, r.bottom - r.top, FALSE);
  }
};

TEST_F(GLWindowInput, EscapeEndsTheRunWithoutTouchingTheKeyTable) {
  real_input::KeyTap(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([] { return !Active; }));
  EXPECT_FALSE(SetKey[VK_ESCAPE]);
  // Escape only sends WM_DESTROY; the window stays until DeleteOGLWindow.
  EXPECT_TRUE(IsWindow(hWindow));
}

TEST_F(GLWindowInput, AKeySetsItsOwnEntryWhileDownAndItsReleaseEndsFreeLook) {
  // A letter, a digit, an arrow and the modifiers, each under the code that
  // Win32 gives the key (both Shift keys are VK_SHIFT in key messages).
  const UINT keys[] = {'A', '7', VK_LEFT, VK_DOWN, VK_SHIFT, VK_CONTROL};
  for (const UINT vk : keys) {
    SCOPED_TRACE(testing::Message() << "virtual key " << vk);
    real_input::KeyDown(vk);
    ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(SetKey[vk]); }));
    EXPECT_EQ(SetKey[vk].Value, -1);  // all bits set
    EXPECT_EQ(KeysDown(), 1) << "no other entry is set";
    MouseFree = true;
    real_input::KeyUp(vk);
    ASSERT_TRUE(PumpUntil([&] { return !SetKey[vk]; }));
    EXPECT_FALSE(MouseFree);
    EXPECT_EQ(KeysDown(), 0);
  }
}

TEST_F(GLWindowInput, ButtonsCaptureWhileHeldAndDragsTurnAndMoveTheView) {
  struct Case {
    real_input::Button button;
    int dx, dy;
    float xRot, yRot, depth;
  };
  // With MSpeed 2: half a degree per pixel per unit, a tenth of a unit of
  // depth per pixel per unit.
  const Case cases[] = {
      {real_input::Button::Left, 10, 4, 4.0f, 10.0f, 0.0f},    // left drag right and down turns
      {real_input::Button::Right, 0, 25, 0.0f, 0.0f, -5.0f},   // right drag down brings nearer
      {real_input::Button::Right, 0, -30, 0.0f, 0.0f, 6.0f},   // and up moves away
  };
  for (const Case& c : cases) {
    const bool left = c.button == real_input::Button::Left;
    SCOPED_TRACE(testing::Message() << (left ? "left" : "right") << " drag by " << c.dx << ","
                                    << c.dy);
    ASSERT_TRUE(PointAt(100, 100));
    XRot = YRot = Depth = 0;
    // The second set follows the same drags from where it stands.
    XRot2 = 100, YRot2 = -100, Depth2 = 7;
    real_input::ButtonDown(c.button);
    ASSERT_TRUE(PumpUntil([&] { return left ? LeftMouseDown : RightMouseDown; }));
    EXPECT_TRUE(left ? LeftMouseDown2 : RightMouseDown2);
    EXPECT_FALSE(left ? RightMouseDown : LeftMouseDown);
    EXPECT_EQ(GetCapture(), hWindow);
    if (left) {
      EXPECT_EQ(SetMX, 100);
      EXPECT_EQ(SetMY, 100);
    } else {
      EXPECT_EQ(ZCoord, 100);
    }
    for (int step = 1; step <= 5; ++step) {
      const POINT p = Screen(100 + c.dx * step / 5, 100 + c.dy * step / 5);
      real_input::MoveTo(p.x, p.y);
    }
    ASSERT_TRUE(PumpUntil([&] { return SetOMX == 100 + c.dx && SetOMY == 100 + c.dy; }));
    real_input::ButtonUp(c.button);
    ASSERT_TRUE(PumpUntil([] { return !LeftMouseDown && !RightMouseDown; }));
    EXPECT_FALSE(left ? LeftMouseDown2 : RightMouseDown2);
    EXPECT_FLOAT_EQ(XRot, c.xRot);
    EXPECT_FLOAT_EQ(YRot, c.yRot);
    EXPECT_FLOAT_EQ(Depth, c.depth);
    EXPECT_FLOAT_EQ(XRot2, 100 + c.xRot);
    EXPECT_FLOAT_EQ(YRot2, -100 + c.yRot);
    EXPECT_FLOAT_EQ(Depth2, 7 + c.depth);
    EXPECT_EQ(GetCapture(), HWND{});
    // The left release forgets the press; the right one keeps its anchor.
    if (left) {
      EXPECT_EQ(SetMX, 0);
      EXPECT_EQ(XCoord, 0);
    } else {
      EXPECT_EQ(ZCoord, 100 + c.dy);
    }
  }
}

TEST_F(GLWindowInput, ADragLeavingTheWindowKeepsTheAnglesContinuous) {
  ASSERT_TRUE(PointAt(20, 20));
  XRot = YRot = 0;
  real_input::ButtonDown(real_input::Button::Left);
  // Only the capture taken for the press keeps the pointer's input once it
  // leaves the window: Win32 gives input to a window as it is made, so
  // motion sent before the press is handled goes to whatever lies below.
  ASSERT_TRUE(PumpUntil([] { return GetCapture() == hWindow; }));
  // From 20 pixels inside the left and top edges of the client area to 30
  // pixels outside them.
  for (int step = 1; step <= 5; ++step) {
    const POINT p = Screen(20 - 50 * step / 5, 20 - 50 * step / 5);
    real_input::MoveTo(p.x, p.y);
  }
  ASSERT_TRUE(PumpUntil([] { return SetOMX == -30 && SetOMY == -30; }));
  real_input::ButtonUp(real_input::Button::Left);
  ASSERT_TRUE(PumpUntil([] { return !LeftMouseDown; }));
  EXPECT_FLOAT_EQ(YRot, -50.0f);
  EXPECT_FLOAT_EQ(XRot, -50.0f);
}

TEST_F(GLWindowInput, FreeLookPullsTheCursorBackAndLimitsTheVerticalAngle) {
  // The centre is taken in screen coordinates from the window size; move
  // the window so that the centre lies inside it.
  MoveTo(0, 0);
  ASSERT_TRUE(PointAt(Width / 2, Height / 4));
  ASSERT_EQ(GetForegroundWindow(), hWindow);
  MouseFree = true;
  XRot = 0;
  YRot = 59.5f;
  XRot2 = 3;
  YRot2 = 59.75f;
  real_input::MoveTo(Width / 2, Height / 2 + 140);  // far down
  ASSERT_TRUE(PumpUntil([] { return YRot != 59.5f; }));
  Settle();
  EXPECT_EQ(YRot, 60.0f);
  EXPECT_FLOAT_EQ(XRot, 0.0f);
  EXPECT_EQ(YRot2, 60.0f);
  EXPECT_FLOAT_EQ(XRot2, 3.0f);
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, Width / 2);
  EXPECT_EQ(cursor.y, Height / 2);
}

TEST_F(GLWindowInput, FreeLookLimitsTheVerticalAngleBothWays) {
  // Each move is pulled back to the centre; looking up is limited as looking
  // down is, and a move that stays within the limits is taken whole.
  MoveTo(0, 0);
  ASSERT_TRUE(PointAt(Width / 2, Height / 4));
  ASSERT_EQ(GetForegroundWindow(), hWindow);
  struct Case {
    const char* Name;
    float Start;
    int Down;  // pixels below the centre (negative: above)
    float Expected;
  };
  const Case cases[] = {
      {"far up", -59.5f, -100, -60.0f},
      {"far down", 59.5f, 100, 60.0f},
      {"up within the limits", 10.0f, -100, 8.0f},
      {"down within the limits", -10.0f, 100, -8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MouseFree = true;
    YRot = YRot2 = c.Start;
    real_input::MoveTo(Width / 2, Height / 2 + c.Down);
    ASSERT_TRUE(PumpUntil([&] { return YRot != c.Start; }));
    Settle();
    EXPECT_EQ(YRot, c.Expected);
    EXPECT_EQ(YRot2, c.Expected);
  }
}

}  // namespace
