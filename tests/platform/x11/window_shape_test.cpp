// What windows keep for the skinned controls: their place and
// size, their region (shaped on the server), and pixels put on them from a
// memory device context while painting.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/win32.h"
#include "tests/support/x11/x11harness.h"

namespace {

LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A memory DC holding a 32-bit bitmap of one colour, painted by the child.
HDC Paint = 0;
LRESULT Painting(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  BitBlt(dc, 0, 0, r.right, r.bottom, Paint, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
  return 0;
}

class WindowShape : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    WNDCLASSA wc;
    wc.lpfnWndProc = Plain;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "ShapeParent";
    RegisterClassA(&wc);
    wc.lpfnWndProc = Painting;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = "ShapeChild";
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "ShapeParent", "shape", WS_POPUP | WS_VISIBLE, 120, 90, 200, 150,
                              0, 0, 0, nullptr);
    ASSERT_NE(parent_, 0u);
    native_ = x11harness::FindWindowByTitle("shape");
    ASSERT_NE(native_, 0u);
  }
  void TearDown() override { DestroyWindow(parent_); }

  // Dispatches messages until done() holds or ms have passed.
  static void PumpUntil(const std::function<bool()>& done, int ms) {
    x11harness::Sync();
    x11harness::WaitFor(done, ms, [] {
      MSG m;
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    });
  }

  HWND parent_ = 0;
  x11harness::WindowId native_ = 0;
};

TEST_F(WindowShape, MoveWindowPlacesAChildInItsParentsClientArea) {
  const HWND child = CreateWindowExA(0, "ShapeParent", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40,
                                     parent_, static_cast<HMENU>(5), 0, nullptr);
  RECT parent, self;
  ASSERT_TRUE(GetWindowRect(parent_, &parent));
  EXPECT_EQ(parent.left, 120);
  EXPECT_EQ(parent.top, 90);
  EXPECT_EQ(parent.right - parent.left, 200);
  ASSERT_TRUE(GetWindowRect(child, &self));
  EXPECT_EQ(self.left - parent.left, 10);
  EXPECT_EQ(self.top - parent.top, 20);
  EXPECT_TRUE(MoveWindow(child, 50, 60, 70, 80, FALSE));
  ASSERT_TRUE(GetWindowRect(child, &self));
  EXPECT_EQ(self.left - parent.left, 50);
  EXPECT_EQ(self.top - parent.top, 60);
  EXPECT_EQ(self.right - self.left, 70);
  EXPECT_EQ(self.bottom - self.top, 80);
  x11harness::Sync();
  const auto children = x11harness::ChildWindows(native_);
  ASSERT_EQ(children.size(), 1u);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(children[0], &g));
  EXPECT_EQ(g.x, 120 + 50);
  EXPECT_EQ(g.width, 70);
  EXPECT_FALSE(MoveWindow(0, 0, 0, 1, 1, TRUE));
  EXPECT_FALSE(GetWindowRect(0, &self));
}

TEST_F(WindowShape, AWindowRegionShapesWhatShowsAndWhatTakesInput) {
  const HWND child = CreateWindowExA(0, "ShapeChild", "", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40,
                                     parent_, 0, 0, nullptr);
  // Paint it green from a memory DC.
  BITMAPINFO info;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 60;
  info.bmiHeader.biHeight = 40;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP green = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  for (int i = 0; i < 60 * 40; ++i) static_cast<std::uint32_t*>(bits)[i] = 0x00C000;
  Paint = CreateCompatibleDC(0);
  SelectObject(Paint, green);

  // Two bands: the top-left 20 x 10 and the bottom row of 60.
  const HRGN region = CreateRectRgn(0, 0, 20, 10);
  const HRGN row = CreateRectRgn(0, 39, 60, 40);
  CombineRgn(region, region, row, RGN_OR);
  DeleteObject(row);
  ASSERT_NE(SetWindowRgn(child, region, TRUE), 0);
  EXPECT_FALSE(DeleteObject(region));  // the window's now, not the caller's
  const HRGN back = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(child, back), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(back, 59, 39));
  EXPECT_FALSE(PtInRegion(back, 30, 5));

  x11harness::Sync();
  const auto children = x11harness::ChildWindows(native_);
  ASSERT_EQ(children.size(), 1u);
  for (bool input : {false, true}) {
    const auto rects = x11harness::ShapeRectangles(children[0], input);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].width, 20);
    EXPECT_EQ(rects[0].height, 10);
    EXPECT_EQ(rects[1].y, 39);
    EXPECT_EQ(rects[1].width, 60);
  }
  x11harness::Image image;
  auto at = [&](int x, int y) { return image.rgb[static_cast<std::size_t>(y * image.width + x)]; };
  // Painting takes as long as the server is busy: pump until the child's
  // pixels are there (or long enough to say they never come).
  PumpUntil(
      [&] {
        return x11harness::ReadWindowPixels(native_, &image) && at(25, 25) == 0x00C000u &&
               at(20 + 59, 20 + 39) == 0x00C000u;
      },
      10000);
  ASSERT_TRUE(x11harness::ReadWindowPixels(native_, &image));
  EXPECT_EQ(at(25, 25), 0x00C000u);           // inside the region: the child's pixels
  EXPECT_EQ(at(20 + 30, 20 + 5), 0xFFFFFFu);  // cut away: the parent's background
  EXPECT_EQ(at(20 + 59, 20 + 39), 0x00C000u);

  // Region 0: rectangular again.
  ASSERT_NE(SetWindowRgn(child, 0, FALSE), 0);
  EXPECT_EQ(GetWindowRgn(child, back), ERROR);
  x11harness::Sync();
  const auto whole = x11harness::ShapeRectangles(children[0], true);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].width, 60);
  const HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(SetWindowRgn(child, brush, FALSE), 0);  // no region
  DeleteObject(brush);
  DeleteObject(back);
  DeleteDC(Paint);
  DeleteObject(green);
}

}  // namespace
