// Win32-level behaviour that the framework relies on, written against the
// Win32 API alone so that the same test runs on our platform layer (Linux)
// and on the real API (Windows; Wine in CI). Where the two disagree, one of
// them is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/support/message_log.h"
#include "tests/support/real_input.h"
#include "tests/support/wait.h"

namespace {


LRESULT Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  logged.push_back({hwnd, msg, wParam, lParam});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Position of the first `msg` in the log, -1 when absent.
int IndexOf(UINT msg) {
  const auto it =
      std::find_if(logged.begin(), logged.end(), [&](const Logged& l) { return l.msg == msg; });
  return it == logged.end() ? -1 : static_cast<int>(it - logged.begin());
}
const Logged* First(UINT msg) {
  const int i = IndexOf(msg);
  return i < 0 ? nullptr : &logged[static_cast<size_t>(i)];
}

// Dispatches what arrives for a while: window managers and servers answer
// some requests (showing, focus) asynchronously.
void Pump(int ms = 300) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class Win32Behaviour : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Record;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = "Win32Behaviour";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    // Their windows take the focus and the pointer: one test of windows or
    // real input at a time.
    ASSERT_TRUE(real_input::Available());
    logged.clear();
  }
  // The framework's windowed style.
  static HWND Create(DWORD extra = 0) {
    return CreateWindowExA(0, "Win32Behaviour", "behaviour",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | extra, 50, 50,
                           320, 240, 0, 0, GetModuleHandleA(nullptr), nullptr);
  }
};

TEST_F(Win32Behaviour, CreationSendsNcCreateThenCreateAndAVisibleWindowIsSizedAndActivated) {
  const HWND hwnd = Create(WS_VISIBLE);
  ASSERT_NE(hwnd, HWND{});
  Pump();
  const int ncCreate = IndexOf(WM_NCCREATE), create = IndexOf(WM_CREATE);
  const int show = IndexOf(WM_SHOWWINDOW), activate = IndexOf(WM_ACTIVATE),
            size = IndexOf(WM_SIZE);
  ASSERT_GE(ncCreate, 0);
  EXPECT_LT(ncCreate, create);
  ASSERT_GE(show, 0);
  EXPECT_LT(create, show);
  ASSERT_GE(activate, 0) << "a shown top-level window is activated";
  EXPECT_LT(show, activate);
  ASSERT_GE(size, 0);
  EXPECT_LT(create, size);
  EXPECT_EQ(LOWORD(First(WM_ACTIVATE)->wParam), WA_ACTIVE);
  RECT client{};
  GetClientRect(hwnd, &client);
  const Logged* sized = nullptr;
  for (const Logged& l : logged)
    if (l.msg == WM_SIZE) sized = &l;  // the last one says the size now
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sized->lParam)), client.right);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sized->lParam)), client.bottom);
  DestroyWindow(hwnd);
}

TEST_F(Win32Behaviour, AWindowSizedByAdjustWindowRectExHasTheClientSizeAskedFor) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT bounds{0, 0, 320, 240};
  ASSERT_TRUE(AdjustWindowRectEx(&bounds, style, FALSE, 0));
  const HWND hwnd = CreateWindowExA(0, "Win32Behaviour", "adjusted", style, 50, 50,
                                    bounds.right - bounds.left, bounds.bottom - bounds.top, 0, 0,
                                    GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(hwnd, HWND{});
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  DestroyWindow(hwnd);
}

TEST_F(Win32Behaviour, CloseDestroysThroughDefaultProcessing) {
  const HWND hwnd = Create(WS_VISIBLE);
  Pump();
  logged.clear();
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  const int close = IndexOf(WM_CLOSE), destroy = IndexOf(WM_DESTROY),
            ncDestroy = IndexOf(WM_NCDESTROY);
  ASSERT_GE(close, 0);
  EXPECT_LT(close, destroy);
  EXPECT_LT(destroy, ncDestroy);
  EXPECT_EQ(static_cast<int>(logged.size()) - 1, ncDestroy) << "WM_NCDESTROY comes last";
}

TEST_F(Win32Behaviour, CaptureMovesWithNoticeAndEndsWithTheWindow) {
  const HWND a = Create(WS_VISIBLE), b = Create(WS_VISIBLE);
  Pump();
  EXPECT_EQ(SetCapture(a), HWND{});
  EXPECT_EQ(GetCapture(), a);
  logged.clear();
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_NE(First(WM_CAPTURECHANGED), nullptr);
  EXPECT_EQ(First(WM_CAPTURECHANGED)->hwnd, a);
  EXPECT_EQ(static_cast<std::uintptr_t>(First(WM_CAPTURECHANGED)->lParam), ValueFromHandle(b));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), HWND{});
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), HWND{});
  DestroyWindow(b);
}

// Mouse input goes to the window under the pointer unless a window has
// captured the mouse; pressing a button captures nothing by itself (X's
// automatic grab on a press has no Win32 counterpart).
TEST_F(Win32Behaviour, WithoutCaptureAPressedButtonsMovesAndReleaseGoWhereThePointerIs) {
  const HWND a = Create(WS_VISIBLE), b = Create(WS_VISIBLE);
  // Side by side, away from where the other tests' windows appear.
  RECT r{};
  GetWindowRect(a, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  MoveWindow(a, 900, 600, width, height, FALSE);
  MoveWindow(b, 900 + width + 40, 600, width, height, FALSE);
  const auto centre = [](HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT p{r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd, &p);
    return p;
  };
  const auto dispatch = [] {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  const auto got = [](HWND hwnd, UINT msg) {
    return std::any_of(logged.begin(), logged.end(),
                       [&](const Logged& l) { return l.hwnd == hwnd && l.msg == msg; });
  };
  // The windows may still be on their way to where they were put: the
  // pointer is put on each again, from a pixel away, until it is seen there.
  const auto pointAt = [&](HWND hwnd) {
    return WaitUntil([&] { return got(hwnd, WM_MOUSEMOVE); }, 3000, [&] {
      const POINT p = centre(hwnd);
      real_input::MoveTo(p.x + 1, p.y);
      real_input::MoveTo(p.x, p.y);
      dispatch();
    });
  };
  ASSERT_TRUE(pointAt(a));
  real_input::ButtonDown(real_input::Button::Left);
  ASSERT_TRUE(WaitUntil([&] { return got(a, WM_LBUTTONDOWN); }, 3000, dispatch));
  logged.clear();
  ASSERT_TRUE(pointAt(b)) << "the move over the other window reaches it";
  real_input::ButtonUp(real_input::Button::Left);
  EXPECT_TRUE(WaitUntil([&] { return got(b, WM_LBUTTONUP); }, 3000, dispatch));
  EXPECT_FALSE(got(a, WM_MOUSEMOVE));
  EXPECT_FALSE(got(a, WM_LBUTTONUP));
  EXPECT_EQ(GetCapture(), HWND{});
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Win32Behaviour, RegionsAreUnionsOfRectangles) {
  const HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 20, 20);
  const HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(both, 15, 15));
  EXPECT_FALSE(PtInRegion(both, 15, 2));
  EXPECT_FALSE(PtInRegion(both, 20, 20)) << "right and bottom edges are outside";
  RECT box{};
  EXPECT_EQ(GetRgnBox(both, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(both, a, a, RGN_DIFF), NULLREGION);
  const DWORD bytes = GetRegionData(a, 0, nullptr);
  EXPECT_EQ(bytes, sizeof(RGNDATAHEADER) + sizeof(RECT));
  // A window takes a region over; an empty one is refused nowhere.
  const HWND hwnd = Create();
  EXPECT_NE(SetWindowRgn(hwnd, b, FALSE), 0);
  const HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(hwnd, copy), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(copy, 19, 19));
  DestroyWindow(hwnd);
  for (HRGN r : {a, both, copy}) EXPECT_TRUE(DeleteObject(r));
}

TEST_F(Win32Behaviour, DibSectionsDescribeThemselves) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  ASSERT_NE(bitmap, HBITMAP{});
  ASSERT_NE(bits, nullptr);
  DIBSECTION dib{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 3);
  EXPECT_EQ(dib.dsBm.bmHeight, 2);
  EXPECT_EQ(dib.dsBm.bmWidthBytes, 12) << "rows padded to four bytes";
  EXPECT_EQ(dib.dsBm.bmBits, bits);
  BITMAP plain{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof plain, &plain), static_cast<int>(sizeof plain));
  const HDC dc = CreateCompatibleDC(0);
  static_cast<unsigned char*>(bits)[0] = 0x30;  // blue
  static_cast<unsigned char*>(bits)[2] = 0x10;  // red
  SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), MakeColorRef(0x10, 0, 0x30));
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace
