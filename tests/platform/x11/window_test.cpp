// What the X11 backend shows on a real X server: titles in both encodings,
// exposure and painting, real keys and mouse buttons through XTest, the
// pointer and the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/message_log.h"
#include "tests/support/x11/x11harness.h"

namespace {

// What CALLBACK_Record returns for WM_CREATE; SetUp resets it to 0 for each test.
LRESULT createResult = 0;

// Appends every message to logged before answering. WM_CREATE returns createResult, WM_USER
// returns twice wParam, and everything else goes to default processing.
LRESULT CALLBACK_Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  logged.push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_CREATE) return createResult;
  if (msg == WM_USER) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class X11Window : public ::testing::Test {
 protected:
  // Clears the log and registers "Recorder" with the cross cursor and the button-face background;
  // registration must succeed.
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    logged.clear();
    createResult = 0;
    WNDCLASSA wc;
    wc.lpfnWndProc = CALLBACK_Record;
    wc.hCursor = LoadCursorA(0, IDC_CROSS);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "Recorder";
    atom_ = RegisterClassA(&wc);
    ASSERT_NE(atom_, 0);
  }
  // The default style lacks WS_VISIBLE, so windows start hidden at (100, 100) until a test calls
  // ShowWindow.
  HWND TopLevel(const char* title, DWORD style = WS_CAPTION | WS_SYSMENU, int w = 300,
                int h = 200) {
    return CreateWindowExA(0, "Recorder", title, style, 100, 100, w, h, 0, 0, 0, nullptr);
  }
  // Pumps for a fixed 100 ms with no early exit, then dispatches whatever is still queued.
  static void Drain() {
    MSG msg;
    x11harness::Sync();
    x11harness::WaitFor([] { return false; }, 100,
                        [] {
                          MSG m;
                          while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
                        });
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Unlike Drain, this translates key messages so that WM_CHAR gets posted. It returns whether the
  // condition held within 3000 ms.
  static bool PumpUntil(const std::function<bool()>& condition) {
    return x11harness::WaitFor(condition, 3000, [] {
      MSG m;
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    });
  }
  ATOM atom_ = 0;
};

TEST_F(X11Window, DefaultProcessingClosesAndKeepsTheText) {
  const HWND hwnd = TopLevel("Titolo \xE8");
  ASSERT_NE(hwnd, 0u);
  ShowWindow(hwnd, SW_SHOW);
  const auto native = x11harness::FindWindowByTitle("Titolo \xC3\xA8");
  ASSERT_NE(native, 0u);
  EXPECT_EQ(x11harness::GetTextProperty(native, "WM_NAME"), "Titolo \xE8");

  EXPECT_TRUE(SetWindowTextA(hwnd, "Nuovo"));
  char buffer[4];
  // A 4-byte buffer takes three characters plus the terminator, and the return counts only the
  // three copied.
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "Nuo");
  x11harness::Sync();
  EXPECT_TRUE(x11harness::WaitFor(
      [&] { return x11harness::GetTextProperty(native, "_NET_WM_NAME") == "Nuovo"; }, 2000));

  // The close box: SC_CLOSE -> WM_CLOSE -> DestroyWindow -> WM_DESTROY.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  // After SC_CLOSE, default processing has destroyed the window by the time SendMessageA returns.
  EXPECT_FALSE(IsWindow(hwnd));
  const auto messages = Messages(hwnd);
  EXPECT_TRUE(Contains(messages, WM_CLOSE));
  EXPECT_TRUE(Contains(messages, WM_DESTROY));
}

TEST_F(X11Window, ShownWindowsArePaintedWhenAskedAndNoMore) {
  const HWND hwnd = TopLevel("paint");
  // ShowWindow returns the earlier visibility: FALSE the first time, TRUE the second.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));  // was visible already
  EXPECT_TRUE(IsWindowVisible(hwnd));
  logged.clear();
  EXPECT_TRUE(UpdateWindow(hwnd));
  // UpdateWindow delivers exactly WM_PAINT and then WM_ERASEBKGND to the window, in that order,
  // before it returns.
  EXPECT_EQ(Messages(hwnd), std::vector<UINT>({WM_PAINT, WM_ERASEBKGND}));
  Drain();
  MSG msg;
  // Once the paint is done, no WM_PAINT is left pending; InvalidateRect then makes one pending
  // again.
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  InvalidateRect(hwnd, nullptr, FALSE);
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_FALSE(UpdateWindow(0));
  DestroyWindow(hwnd);
}

TEST_F(X11Window, RealKeysBecomeKeyMessagesWithCharactersAndRepeats) {
  const HWND hwnd = TopLevel("keys");
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_EQ(GetForegroundWindow(), hwnd);
  Drain();
  logged.clear();
  x11harness::KeyDown("a");
  // Held past the server's auto-repeat delay: presses repeat, no release.
  x11harness::WaitFor([] { return false; }, 900);
  x11harness::KeyUp("a");
  ASSERT_TRUE(PumpUntil([&] { return Contains(Messages(hwnd), WM_KEYUP); }));

  std::vector<Logged> downs, ups, chars;
  for (const Logged& l : logged) {
    if (l.msg == WM_KEYDOWN) downs.push_back(l);
    if (l.msg == WM_KEYUP) ups.push_back(l);
    if (l.msg == WM_CHAR) chars.push_back(l);
  }
  ASSERT_GE(downs.size(), 2u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
  // Bit 30 of lParam is the previous key state: 0 on the first press, 1 on repeats.
  EXPECT_EQ(downs[0].lParam & (1 << 30), 0);  // first press
  EXPECT_NE(downs[1].lParam & (1 << 30), 0);  // a repeat
  EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>('A'));
  // On a release both top bits are set (previous state down and transition), so shifting by 30
  // gives 3.
  EXPECT_EQ(static_cast<DWORD>(ups[0].lParam) >> 30, 3u);
  ASSERT_FALSE(chars.empty());
  // With no shift held, the translated character is lower-case 'a'.
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  DestroyWindow(hwnd);
}

TEST_F(X11Window, MouseMessagesCarryClientPositionsAndRightClicksAskForAMenu) {
  const HWND hwnd = TopLevel("mouse");
  ShowWindow(hwnd, SW_SHOW);
  const auto native = x11harness::FindWindowByTitle("mouse");
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(native, &g));
  Drain();
  logged.clear();
  x11harness::MoveTo(g.x + 30, g.y + 40);
  x11harness::ButtonDown(3);
  x11harness::ButtonUp(3);
  ASSERT_TRUE(PumpUntil([&] { return Contains(Messages(hwnd), WM_CONTEXTMENU); }));
  for (const Logged& l : logged) {
    if (l.msg == WM_RBUTTONDOWN) {
      // The pointer at screen (g.x + 30, g.y + 40) arrives as (30, 40) in the window.
      EXPECT_EQ(GET_X_LPARAM(l.lParam), 30);
      EXPECT_EQ(GET_Y_LPARAM(l.lParam), 40);
      EXPECT_EQ(l.wParam & MK_RBUTTON, MK_RBUTTON);
    }
    if (l.msg == WM_CONTEXTMENU) {
      // wParam of WM_CONTEXTMENU is the window that was right-clicked.
      EXPECT_EQ(l.wParam, hwnd);
      EXPECT_EQ(GET_X_LPARAM(l.lParam), g.x + 30);  // screen position
      EXPECT_EQ(GET_Y_LPARAM(l.lParam), g.y + 40);
    }
  }
  DestroyWindow(hwnd);
}

TEST_F(X11Window, CursorPositionAndScreenSizeComeFromTheServer) {
  const x11harness::Geometry screen = x11harness::ScreenGeometry();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height);
  EXPECT_TRUE(SetCursorPos(123, 45));
  POINT pt;
  ASSERT_TRUE(GetCursorPos(&pt));
  EXPECT_EQ(pt.x, 123);
  EXPECT_EQ(pt.y, 45);
  int x = 0, y = 0;
  x11harness::PointerPosition(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  const DWORD t0 = GetTickCount();
  x11harness::WaitFor([] { return false; }, 30);
  // 25 ms leaves 5 ms of slack under the 30 ms wait.
  EXPECT_GE(GetTickCount() - t0, 25u);
}

}  // namespace
