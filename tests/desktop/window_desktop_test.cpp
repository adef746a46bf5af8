// The platform's top-level windows on desktops of their own: activation and
// focus messages, minimising and restoring, with a window manager (openbox)
// and without; the screen metrics and full screen on a screen of two monitors.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tests/support/x11/own_server.h"
#include "tests/support/x11/x11harness.h"

namespace {

// Messages that Recorder saw, in arrival order, as (message, wParam) pairs; shared by every test
// and cleared in SetUp.
std::vector<std::pair<UINT, WPARAM>> received;

// Records only activation, focus and size messages and passes every message on to DefWindowProcA,
// so windows behave as usual.
LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATE || msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_SIZE)
    received.emplace_back(msg, wParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Counts the entries where both the message and its wParam match, e.g. Count(WM_SIZE,
// SIZE_MINIMIZED).
int Count(UINT msg, WPARAM wParam) {
  int n = 0;
  for (const auto& [m, w] : received) n += m == msg && w == wParam;
  return n;
}

// Dispatches queued messages while waiting up to ms, stopping early once until returns true; the
// default never does, so Pump(1500) runs its full time.
void Pump(int ms, const std::function<bool()>& until = [] { return false; }) {
  x11harness::WaitFor(until, ms, [] {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  });
}

// Registration repeats on every call and its result is ignored; each window is created from the
// class registered under this name.
HWND CreateRecorded(const char* title, DWORD style, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = "DesktopTest";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "DesktopTest", title, style, CW_USEDEFAULT, CW_USEDEFAULT, width,
                         height, 0, 0, GetModuleHandleA(nullptr), nullptr);
}

// The viewer's window: captioned, fixed size, close and minimise boxes.
constexpr DWORD kFramed = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                          WS_MINIMIZEBOX;

class DesktopWindow : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter decides whether the server runs a window manager; clearing received makes every
  // test's counts start at zero.
  void SetUp() override {
    x11harness::ServerOptions server;
    server.windowManager = GetParam();
    ASSERT_TRUE(x11harness::UseOwnServer(server));
    ASSERT_TRUE(x11harness::Available());
    received.clear();
  }
};

TEST_P(DesktopWindow, ShowingActivatesOnceEvenThroughThePixelFormatsNewWindow) {
  const HWND w = CreateRecorded("activation", kFramed, 320, 200);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Count(WM_ACTIVATE, WA_ACTIVE), 0) << "not before it is shown";
  ShowWindow(w, SW_SHOWDEFAULT);
  // Sent while showing, as on Win32: not left for the display's focus events.
  EXPECT_EQ(Count(WM_ACTIVATE, WA_ACTIVE), 1);
  EXPECT_EQ(Count(WM_SETFOCUS, 0), 1);

  // The framework's pixel format, which takes another visual and so a new
  // native window.
  const HDC dc = GetDC(w);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  pfd.cColorBits = pfd.cAlphaBits = pfd.cDepthBits = pfd.cStencilBits = 32;
  EXPECT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
  // Pumping lets any activation or focus events from the new native window arrive before counting,
  // and the counts must still be one each.
  Pump(1500);
  EXPECT_EQ(Count(WM_ACTIVATE, WA_ACTIVE), 1);
  EXPECT_EQ(Count(WM_SETFOCUS, 0), 1);
  EXPECT_EQ(Count(WM_ACTIVATE, WA_INACTIVE), 0);
  EXPECT_EQ(Count(WM_KILLFOCUS, 0), 0);
  EXPECT_EQ(GetForegroundWindow(), w);
  ReleaseDC(w, dc);
  DestroyWindow(w);
}

TEST_P(DesktopWindow, MinimiseAndRestoreSendTheirSizesAndIsIconicFollows) {
  const HWND w = CreateRecorded("minimise", kFramed | WS_VISIBLE, 320, 200);
  ASSERT_NE(w, 0u);
  const x11harness::WindowId native = x11harness::FindWindowByTitle("minimise");
  ASSERT_NE(native, 0u);
  Pump(300);
  EXPECT_FALSE(IsIconic(w));
  received.clear();  // creation's own WM_SIZE is SIZE_RESTORED too

  ShowWindow(w, SW_MINIMIZE);
  Pump(3000, [&] { return IsIconic(w) != FALSE; });
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(Count(WM_SIZE, SIZE_MINIMIZED), 1);
  EXPECT_TRUE(x11harness::WaitFor([&] { return !x11harness::Viewable(native); }, 3000));

  ShowWindow(w, SW_RESTORE);
  Pump(3000, [&] { return !IsIconic(w); });
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(Count(WM_SIZE, SIZE_RESTORED), 1);
  EXPECT_TRUE(x11harness::WaitFor([&] { return x11harness::Viewable(native); }, 3000));
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);

  // Only with a window manager: WM_CHANGE_STATE and _NET_ACTIVE_WINDOW sent to the root window are
  // requests for the manager to carry out.
  if (GetParam()) {
    // The user minimises it through the window manager and a taskbar brings
    // it back.
    constexpr long kIconicState = 3;
    x11harness::SendRootMessage(native, "WM_CHANGE_STATE", {kIconicState});
    Pump(3000, [&] { return IsIconic(w) != FALSE; });
    EXPECT_TRUE(IsIconic(w));
    // Counts carry on from the first minimise and restore, hence 2.
    EXPECT_EQ(Count(WM_SIZE, SIZE_MINIMIZED), 2);
    x11harness::SendRootMessage(native, "_NET_ACTIVE_WINDOW", {2, 0, 0});
    Pump(3000, [&] { return !IsIconic(w); });
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(Count(WM_SIZE, SIZE_RESTORED), 2);
  }
  DestroyWindow(w);
}

// Instances are named Openbox when the parameter is true and Bare when it is false.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, DesktopWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "Bare"; });

TEST(DesktopMonitors, TheScreenIsTheMonitorHoldingThePointerAndFullScreenCoversIt) {
  x11harness::ServerOptions server;
  server.width = 2560;
  server.height = 720;
  server.monitors = {{"left", 0, 0, 1280, 720}, {"right", 1280, 0, 1280, 720}};
  ASSERT_TRUE(x11harness::UseOwnServer(server));
  ASSERT_TRUE(x11harness::Available());
  // The pointer goes on each monitor in turn: x = 300 on the left one, x = 1900 on the right one.
  for (const int pointerX : {300, 1900}) {
    SCOPED_TRACE(pointerX);
    x11harness::MoveTo(pointerX, 360);
    // The metrics give the pointer's monitor, 1280 x 720, not the whole 2560-wide screen.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    const HWND w = CreateRecorded("full screen", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_SYSMENU,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ASSERT_NE(w, 0u);
    const x11harness::WindowId native = x11harness::FindWindowByTitle("full screen");
    x11harness::Geometry g;
    ASSERT_TRUE(x11harness::GetGeometry(native, &g));
    EXPECT_EQ(g.x, pointerX < 1280 ? 0 : 1280);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 720);
    DestroyWindow(w);
    // Waits until the native window is gone, since the next round looks its successor up by the
    // same title.
    x11harness::WaitFor([&] { return !x11harness::WindowExists(native); }, 2000);
  }
}

}  // namespace
