// The hover image button on a real X server, driven by real pointer events
// (XTest): faces read back from the screen, the WM_COMMAND it posts, capture,
// and clicks on its cut-away parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "glwindow/controls/bitmapregion.h"
#include "glwindow/controls/hoverbutton.h"
#include "tests/controls/regions.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x11/x11harness.h"

namespace {

// The parent is a borderless popup, so its client area starts at this screen point. MoveTo adds
// these offsets to parent coordinates.
constexpr int kLeft = 100, kTop = 100;  // the parent's client area on the screen
constexpr int kParentWidth = 300, kParentHeight = 200;
// This must match the brush the parent class is given below. Shows compares against it wherever
// the parent shows through.
constexpr std::uint32_t kBackground = 0xC8C8C8;  // the parent's, 0x00RRGGBB
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Faces of type "a": an ellipse 40 x 30 at 24 bits per pixel.
constexpr int kAWidth = 40, kAHeight = 30;
// Each face has its own colour, so reading one pixel tells which face is drawn.
constexpr std::uint32_t kANormal = 0x1E5AC8, kAHover = 0xE6A014, kAPressed = 0xC81E1E;
// Faces of type "b": a diamond 50 x 50 at 8 bits per pixel with a palette.
constexpr int kBWidth = 50, kBHeight = 50;
constexpr std::uint32_t kBNormal = 0x14A03C, kBHover = 0x3CDCDC, kBPressed = 0x5A285A;

// This tests the pixel's centre against the ellipse inscribed in w x h. For the 40 x 30 face,
// pixel (1, 1) gives dx = -0.925 and dy = -0.9, whose squares sum to about 1.67. That is outside,
// which makes it a cut-away corner.
bool InEllipse(int x, int y, int w, int h) {
  const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
  return dx * dx + dy * dy <= 1.0;
}
// The inscribed diamond: the normalised distances from the centre along x and along y must sum to
// at most 1.
bool InDiamond(int x, int y, int w, int h) {
  return std::abs(x + 0.5 - w / 2.0) / (w / 2.0) + std::abs(y + 0.5 - h / 2.0) / (h / 2.0) <= 1.0;
}

// At 8 bits or fewer the values are palette indices: 0 for outside and 1 for inside. They match
// the table passed last to Make, magenta then the colour. Deeper faces store the colours
// themselves.
std::string Face(int w, int h, bool (*inside)(int, int, int, int), std::uint32_t colour, int bpp) {
  bmpwriter::Format f;
  f.bitsPerPixel = bpp;
  const bmpwriter::Picture p =
      bmpwriter::Make(w, h,
                      [&](int x, int y) -> std::uint32_t {
                        const bool in = inside(x, y, w, h);
                        return bpp <= 8 ? (in ? 1 : 0) : (in ? colour : kMagenta);
                      },
                      {kMagenta, colour});
  return bmpwriter::Encode(p, f);
}

// What the parent saw.
std::vector<MSG>& ParentMessages() {
  // A function-local static, because ParentProc is a plain window procedure with no state of its
  // own. SetUp clears it for each test.
  static std::vector<MSG> messages;
  return messages;
}

// Only commands and left-button presses and releases are recorded. Every message still goes on to
// the default procedure.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
    ParentMessages().push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class HoverButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    // The pointer starts away from every button, so none begins in hover.
    x11harness::MoveTo(5, 5);  // away from everything
    // Button gives only the type's path. The tests show that "a" loads these aN, aH and aP files
    // for its normal, hover and pressed faces.
    dir_.Write("aN.BMP", Face(kAWidth, kAHeight, InEllipse, kANormal, 24));
    dir_.Write("aH.BMP", Face(kAWidth, kAHeight, InEllipse, kAHover, 24));
    dir_.Write("aP.BMP", Face(kAWidth, kAHeight, InEllipse, kAPressed, 24));
    dir_.Write("bN.BMP", Face(kBWidth, kBHeight, InDiamond, kBNormal, 8));
    dir_.Write("bH.BMP", Face(kBWidth, kBHeight, InDiamond, kBHover, 8));
    dir_.Write("bP.BMP", Face(kBWidth, kBHeight, InDiamond, kBPressed, 8));

    WindowRegister();  // registers szHoverClass
    WNDCLASSA wc;
    wc.lpfnWndProc = ParentProc;
    // This is kBackground as a colour reference.
    wc.hbrBackground = CreateSolidBrush(MakeColorRef(0xC8, 0xC8, 0xC8));
    wc.lpszClassName = "HoverParent";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // WS_POPUP has no frame, so the client area is the whole 300 x 200 window at (kLeft, kTop).
    parent_ = CreateWindowExA(0, "HoverParent", "hover", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                              kParentWidth, kParentHeight, 0, 0, 0, nullptr);
    ASSERT_NE(parent_, 0u);
    // This is the X window whose pixels Pixel reads and whose children carry the buttons' shapes.
    native_ = x11harness::FindWindowByTitle("hover");
    ASSERT_NE(native_, 0u);
    // This drops anything recorded while the parent was being created.
    ParentMessages().clear();
  }
  void TearDown() override {
    // Destroying the parent also destroys its button children.
    if (IsWindow(parent_)) DestroyWindow(parent_);
  }

  HWND Button(const std::string& type, int id, int x, int y, int w = 10, int h = 10) {
    // BMPType is read while the button is created, so it must be set before CreateWindowExA. The
    // id passed as the menu handle comes back as WM_COMMAND's wParam. The 10 x 10 size is replaced
    // by the face's size when the normal face loads.
    BMPType = dir_.File(type);
    return CreateWindowExA(0, szHoverClass, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent_,
                           static_cast<HMENU>(id), 0, nullptr);
  }

  static void Dispatch() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  static bool PumpUntil(const std::function<bool()>& condition) {
    // Sync sends the queued X requests first. WaitFor then polls for up to 3 s, running Dispatch
    // so the windows handle their messages meanwhile.
    x11harness::Sync();
    return x11harness::WaitFor(condition, 3000, Dispatch);
  }
  // Lets everything sent so far be handled.
  static void Settle() {
    x11harness::Sync();
    // The condition never holds, so this only pumps for 200 ms. Tests use it to show that nothing
    // more arrives, such as a second command.
    x11harness::WaitFor([] { return false; }, 200, Dispatch);
  }

  // The colour on screen at a point of the parent's client area.
  std::uint32_t Pixel(int x, int y) {
    x11harness::Image image;
    // 0xFFFFFFFF never equals a 24-bit colour, so a failed read never matches. The pixels are
    // stored row-major.
    if (!x11harness::ReadWindowPixels(native_, &image)) return 0xFFFFFFFF;
    return image.rgb[static_cast<std::size_t>(y * image.width + x)];
  }
  bool Shows(int x, int y, std::uint32_t colour) {
    // Painting comes some time after a change of mode, so the colour is polled rather than read
    // once.
    return PumpUntil([&] { return Pixel(x, y) == colour; });
  }

  // The tests read 1 as normal, 2 as hover and 3 as pressed.
  static HANDLE Mode(HWND button) { return GetPropA(button, HoverMode); }
  static int Commands() {
    int n = 0;
    for (const MSG& m : ParentMessages()) n += m.message == WM_COMMAND;
    return n;
  }
  static void MoveTo(int x, int y) { x11harness::MoveTo(kLeft + x, kTop + y); }

  TScratchDir dir_;
  HWND parent_ = 0;
  x11harness::WindowId native_ = 0;
};

// Button "a" at (20, 30): its centre and a cut-away corner, in parent
// coordinates.
constexpr int kAX = 20, kAY = 30;
// The centre is (40, 45) in parent coordinates. The corner (21, 31) is face pixel (1, 1), which
// lies outside the ellipse.
constexpr int kACentreX = kAX + kAWidth / 2, kACentreY = kAY + kAHeight / 2;
constexpr int kACornerX = kAX + 1, kACornerY = kAY + 1;

TEST_F(HoverButtonTest, TakesTheFaceSizeKeepsItsPlaceAndIsCutToTheFace) {
  const HWND button = Button("a", 77, kAX, kAY);
  ASSERT_NE(button, 0u);
  RECT client, self, parent;
  ASSERT_TRUE(GetClientRect(button, &client));
  EXPECT_EQ(client.right, kAWidth);
  EXPECT_EQ(client.bottom, kAHeight);
  ASSERT_TRUE(GetWindowRect(button, &self));
  ASSERT_TRUE(GetWindowRect(parent_, &parent));
  EXPECT_EQ(self.left - parent.left, kAX);
  EXPECT_EQ(self.top - parent.top, kAY);
  // A new button starts in the normal mode. Each face property holds a memory device context.
  EXPECT_EQ(Mode(button), 1u);
  for (const char* face : {NormalBmp, HoverBmp, PressBmp})
    EXPECT_EQ(GetObjectType(GetPropA(button, face)), OBJ_MEMDC) << face;

  // The hit-test region and the window's own are both the face's shape.
  const HRGN shape = BitmapToRegion(dir_.File("aN.BMP"), MakeColorRef(255, 0, 255), 1);
  // This empty region only receives a copy of the window's region.
  const HRGN windowRegion = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(button, windowRegion), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(windowRegion, shape));
  EXPECT_TRUE(EqualRgn(static_cast<HRGN>(GetPropA(button, ButtonRgn)), shape));
  // The server shapes both what shows and what takes input.
  const auto children = x11harness::ChildWindows(native_);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(x11harness::ShapeRectangles(children[0], false).size(),
            controls_test::Rects(shape).size());
  EXPECT_EQ(x11harness::ShapeRectangles(children[0], true).size(),
            controls_test::Rects(shape).size());
  DeleteObject(shape);
  DeleteObject(windowRegion);

  EXPECT_TRUE(Shows(kACentreX, kACentreY, kANormal));
  EXPECT_TRUE(Shows(kACornerX, kACornerY, kBackground));  // the parent shows through
}

TEST_F(HoverButtonTest, HoverFaceWhileThePointerIsOverTheShape) {
  const HWND button = Button("a", 77, kAX, kAY);
  ASSERT_TRUE(Shows(kACentreX, kACentreY, kANormal));
  MoveTo(kACentreX, kACentreY);
  // Mode changes are polled, since they follow the pointer events only once those are dispatched.
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 2u; }));
  EXPECT_EQ(GetCapture(), button);  // to see the pointer leave
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kAHover));
  // Still inside the button's rectangle, but off the shape.
  MoveTo(kACornerX, kACornerY);
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 1u; }));
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kANormal));
  // Hovering alone posts no command.
  EXPECT_EQ(Commands(), 0);
}

TEST_F(HoverButtonTest, AClickPostsExactlyOneCommandToTheParent) {
  const HWND button = Button("a", 77, kAX, kAY);
  MoveTo(kACentreX, kACentreY);
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 2u; }));
  x11harness::ButtonDown(1);
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 3u; }));
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kAPressed));
  EXPECT_EQ(Commands(), 0);  // not on the press
  x11harness::ButtonUp(1);
  // Waiting for the first command and then settling shows that exactly one arrives.
  ASSERT_TRUE(PumpUntil([] { return Commands() > 0; }));
  Settle();
  ASSERT_EQ(Commands(), 1);
  const MSG& command = ParentMessages().back();
  EXPECT_EQ(command.hwnd, parent_);
  // The command carries the button's id in wParam and zero in lParam.
  EXPECT_EQ(command.wParam, 77u);
  EXPECT_EQ(command.lParam, 0);
  // After the click: the normal face until the pointer moves again.
  EXPECT_EQ(Mode(button), 1u);
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kANormal));
}

TEST_F(HoverButtonTest, PressingMovingOutAndReleasingPostsNothing) {
  const HWND button = Button("a", 77, kAX, kAY);
  MoveTo(kACentreX, kACentreY);
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 2u; }));
  x11harness::ButtonDown(1);
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 3u; }));
  // Dragging off the shape while held drops back to normal and gives up the capture. The later
  // release then has no button to notify.
  MoveTo(200, 150);  // over the parent, away from the button
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 1u; }));
  EXPECT_EQ(GetCapture(), 0u);
  x11harness::ButtonUp(1);
  Settle();
  EXPECT_EQ(Commands(), 0);
  EXPECT_EQ(Mode(button), 1u);
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kANormal));
}

TEST_F(HoverButtonTest, RightButtonHeldOnEntryShowsPressedWithoutNotifying) {
  const HWND button = Button("a", 77, kAX, kAY);
  MoveTo(200, 150);
  x11harness::ButtonDown(3);
  MoveTo(kACentreX, kACentreY);
  // Entering with the right button held goes straight to pressed, without a left press.
  ASSERT_TRUE(PumpUntil([&] { return Mode(button) == 3u; }));
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kAPressed));
  x11harness::ButtonUp(3);
  Settle();
  EXPECT_EQ(Commands(), 0);
  // Releasing the right button neither notifies nor leaves the pressed mode.
  EXPECT_EQ(Mode(button), 3u);
  // Only a left button released in the pressed mode notifies.
  x11harness::ButtonDown(1);
  x11harness::ButtonUp(1);
  ASSERT_TRUE(PumpUntil([] { return Commands() > 0; }));
  Settle();
  EXPECT_EQ(Commands(), 1);
}

TEST_F(HoverButtonTest, ClicksOnTheCutAwayPartsReachTheParent) {
  const HWND button = Button("a", 77, kAX, kAY);
  ASSERT_TRUE(Shows(kACentreX, kACentreY, kANormal));
  MoveTo(kACornerX, kACornerY);
  x11harness::ButtonDown(1);
  x11harness::ButtonUp(1);
  // The corner is outside the window region, so the press and release go to the parent. Their
  // coordinates are in the parent's client area.
  ASSERT_TRUE(PumpUntil([] { return ParentMessages().size() >= 2; }));
  Settle();
  EXPECT_EQ(Commands(), 0);
  EXPECT_EQ(Mode(button), 1u);
  const MSG& down = ParentMessages().front();
  EXPECT_EQ(down.message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(GET_X_LPARAM(down.lParam), kACornerX);
  EXPECT_EQ(GET_Y_LPARAM(down.lParam), kACornerY);
}

TEST_F(HoverButtonTest, EachFaceTypeHasItsOwnFilesAndShape) {
  const HWND a = Button("a", 1, kAX, kAY);
  // The b button's size comes from its own 50 x 50 face.
  const HWND b = Button("b", 2, 150, 30);
  const HWND a2 = Button("a", 3, 20, 120);
  RECT rb;
  GetClientRect(b, &rb);
  EXPECT_EQ(rb.right, kBWidth);
  const HRGN ra = CreateRectRgn(0, 0, 0, 0), rb2 = CreateRectRgn(0, 0, 0, 0),
             ra2 = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(a, ra);
  GetWindowRgn(b, rb2);
  GetWindowRgn(a2, ra2);
  EXPECT_FALSE(EqualRgn(ra, rb2));
  // Two buttons of one type load the same files and get equal shapes.
  EXPECT_TRUE(EqualRgn(ra, ra2));  // the same files
  DeleteObject(ra);
  DeleteObject(rb2);
  DeleteObject(ra2);

  const int bx = 150 + kBWidth / 2, by = 30 + kBHeight / 2;
  EXPECT_TRUE(Shows(kACentreX, kACentreY, kANormal));
  EXPECT_TRUE(Shows(bx, by, kBNormal));
  EXPECT_TRUE(Shows(20 + kAWidth / 2, 120 + kAHeight / 2, kANormal));
  MoveTo(bx, by);
  ASSERT_TRUE(PumpUntil([&] { return Mode(b) == 2u; }));
  EXPECT_TRUE(Shows(bx, by, kBHover));
  EXPECT_EQ(Mode(a), 1u);
  x11harness::ButtonDown(1);
  // Shows polls, so the pressed face is waited for rather than the mode.
  EXPECT_TRUE(Shows(bx, by, kBPressed));
  x11harness::ButtonUp(1);
  ASSERT_TRUE(PumpUntil([] { return Commands() > 0; }));
  EXPECT_EQ(ParentMessages().back().wParam, 2u);
}

TEST_F(HoverButtonTest, WithoutANormalFaceTheButtonKeepsItsSizeAndOnlyClicks) {
  const HWND button = Button("missing", 9, 60, 60, 50, 20);
  ASSERT_NE(button, 0u);
  RECT r;
  GetClientRect(button, &r);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 20);
  // With no normal file there is no region, neither as a property nor as the window's own.
  EXPECT_EQ(GetPropA(button, ButtonRgn), 0u);
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(button, region), ERROR);
  DeleteObject(region);
  EXPECT_NE(GetPropA(button, NormalBmp), 0u);  // an empty face
  MoveTo(70, 70);
  Settle();
  EXPECT_EQ(Mode(button), 1u);  // no shape, no hover
  x11harness::ButtonDown(1);
  x11harness::ButtonUp(1);
  // The click still notifies with the button's id, even though hover never happens.
  ASSERT_TRUE(PumpUntil([] { return Commands() > 0; }));
  EXPECT_EQ(ParentMessages().back().wParam, 9u);
}

TEST_F(HoverButtonTest, DestroyingAButtonReleasesItsFacesPalettesAndRegion) {
  const HWND button = Button("b", 5, 150, 30);
  std::vector<HGDIOBJ> objects;
  std::vector<HDC> faces;
  for (const char* face : {NormalBmp, HoverBmp, PressBmp}) {
    // The 8-bit faces hold palettes. Each face's device context, bitmap and palette are collected,
    // along with the region, to check afterwards that all of them are gone.
    const HDC dc = GetPropA(button, face);
    faces.push_back(dc);
    objects.push_back(GetCurrentObject(dc, OBJ_BITMAP));
    objects.push_back(GetCurrentObject(dc, OBJ_PAL));
  }
  objects.push_back(GetPropA(button, ButtonRgn));
  for (HGDIOBJ o : objects) ASSERT_NE(GetObjectType(o), 0u);
  // Move over it so that it holds the capture as it goes.
  MoveTo(150 + kBWidth / 2, 30 + kBHeight / 2);
  // Destroying the button while it holds the capture must release the capture too.
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == button; }));
  EXPECT_TRUE(DestroyWindow(button));
  EXPECT_EQ(GetCapture(), 0u);
  for (HDC dc : faces) EXPECT_EQ(GetObjectType(dc), 0u);
  for (HGDIOBJ o : objects) EXPECT_EQ(GetObjectType(o), 0u) << o;
  // The stock palette must outlive the button.
  EXPECT_NE(GetObjectType(GetStockObject(DEFAULT_PALETTE)), 0u);
}

}  // namespace
