// The status window, cursors and icons, and message boxes answered from the
// keyboard like a user would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/x11/x11harness.h"

namespace {

// Window procedure that hands every message to default processing, so these windows show only what
// the backend draws for them.
LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Creates a visible 400 x 120 captioned window at (50, 50) with the given class cursor and icon,
// or returns 0 if the class does not register. The status test depends on these numbers: for
// example, the bar's top is expected at 120 minus StatusWindowHeight().
HWND PlainWindow(const char* title, HCURSOR cursor = 0, HICON icon = 0) {
  // Counter that gives each call its own class name (Plain1, Plain2, ...). A later call can
  // therefore register a new cursor and icon instead of clashing with a name already registered.
  static int serial = 0;
  const std::string name = "Plain" + std::to_string(++serial);
  WNDCLASSA wc;
  wc.lpfnWndProc = Plain;
  wc.hCursor = cursor;
  wc.hIcon = icon;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = name.c_str();
  // Callers test the 0 result with ASSERT_NE or EXPECT_NE.
  if (!RegisterClassA(&wc)) return 0;
  return CreateWindowExA(0, name.c_str(), title, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50, 400,
                         120, 0, 0, 0, nullptr);
}

// Dispatches queued messages for about ms milliseconds. The condition never holds, so the wait
// always runs its full length.
void Pump(int ms) {
  x11harness::Sync();
  x11harness::WaitFor([] { return false; }, ms,
                      [] {
                        // Runs on each wait step: takes every queued message for any window (hwnd
                        // 0) and dispatches it without translating keys.
                        MSG m;
                        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
                      });
}

TEST(StatusWindow, SitsAlongTheBottomAndShowsItsPartsAndText) {
  ASSERT_TRUE(x11harness::Available());
  // Without a parent handle the call returns 0.
  EXPECT_EQ(CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "x", 0, 1), 0u);  // needs a parent
  const HWND parent = PlainWindow("status");
  ASSERT_NE(parent, 0u);
  // The last argument becomes the control ID, which GetDlgCtrlID reads back below.
  const HWND status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "Percorso file", parent, 30482);
  ASSERT_NE(status, 0u);
  EXPECT_EQ(GetParent(status), parent);
  EXPECT_EQ(GetDlgCtrlID(status), 30482);
  RECT r;
  ASSERT_TRUE(GetClientRect(status, &r));
  // The bar's client area spans the full 400-pixel width that PlainWindow passed.
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, StatusWindowHeight());
  POINT origin{0, 0};
  ClientToScreen(status, &origin);
  POINT parentOrigin{0, 0};
  ClientToScreen(parent, &parentOrigin);
  EXPECT_EQ(origin.x, parentOrigin.x);
  // The bar's top lies StatusWindowHeight() above 120, so it ends at the bottom of the parent.
  EXPECT_EQ(origin.y - parentOrigin.y, 120 - StatusWindowHeight());

  // Two parts: the first ends at x = 150, and -1 makes the second run to the right edge.
  const int edges[] = {150, -1};
  EXPECT_TRUE(SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges)));
  int back[2] = {};
  // SB_GETPARTS returns the number of parts and copies their right edges back, -1 included.
  EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(back)), 2);
  EXPECT_EQ(back[0], 150);
  EXPECT_EQ(back[1], -1);
  char text[32];
  // 13 is the length of the creation text, which goes into part 0.
  EXPECT_EQ(SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text)), 13);
  EXPECT_STREQ(text, "Percorso file");
  // Sets part 1's text; Pump then gives the bar time to repaint before the pixels are read.
  SendMessageA(status, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("due"));
  Pump(300);

  // On screen: dark text in each part, the edge line at x = 149, the face
  // colour elsewhere.
  const auto native = x11harness::FindWindowByTitle("status");
  x11harness::Image image;
  ASSERT_TRUE(x11harness::ReadWindowPixels(native, &image));
  // First row of the bar in the window image, the same offset the ClientToScreen check found.
  const int top = 120 - StatusWindowHeight();
  // Reads a pixel from the row-major image at index y * width + x.
  auto at = [&](int x, int y) { return image.rgb[static_cast<std::size_t>(y * image.width + x)]; };
  // Counts pure black pixels in columns x0 to x1 - 1, over rows top + 2 to 117. This skips the
  // bar's top two rows and the last two rows of the 120.
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = top + 2; y < 118; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == 0x000000;
    return n;
  };
  EXPECT_GT(darkIn(0, 140), 20);   // "Percorso file"
  EXPECT_GT(darkIn(152, 200), 5);  // "due"
  // Columns 300 to 399 hold no text, because "due" is short.
  EXPECT_EQ(darkIn(300, 400), 0);
  // The part edge is drawn one pixel left of the 150 given to SB_SETPARTS.
  EXPECT_EQ(at(149, top + 6), 0xA0A0A0u);
  EXPECT_EQ(at(380, top + 6), 0xF0F0F0u);
  DestroyWindow(parent);
}

// A 2 x 2 32-bit cursor file with its hot spot at (1, 0).
std::vector<std::uint8_t> CursorFileBytes() {
  std::vector<std::uint8_t> b = {0,           0, 2, 0, 1,  0,        // cursor, one entry
                                 2,           2, 0, 0, 1,  0, 0, 0,  // 2x2, hot spot (1, 0)
                                 40 + 16 + 8, 0, 0, 0, 22, 0, 0, 0,  // size, offset
                                 40,          0, 0, 0, 2,  0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
  b.resize(b.size() + 24, 0);
  // Four pixels of four bytes each. The icon test later reads the first one back as 0xFFFF0000.
  for (int i = 0; i < 4; ++i) b.insert(b.end(), {0x00, 0x00, 0xFF, 0xFF});  // opaque red
  b.resize(b.size() + 8, 0);                                                // AND mask
  return b;
}

// Writes the bytes to name under gtest's temp directory and returns the full path for the loaders.
std::string WriteTemp(const std::vector<std::uint8_t>& bytes, const char* name) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST(Cursors, SystemCursorsAreSharedAndFilesAreLoadedOrRefused) {
  ASSERT_TRUE(x11harness::Available());
  const int ids[] = {32512, 32513, 32514, 32515, 32516, 32640, 32642, 32643,
                     32644, 32645, 32646, 32648, 32649, 32650, 32651};
  // For each id, a second load must return the very same handle, and a class using that cursor
  // must still produce a window.
  for (int id : ids) {
    SCOPED_TRACE(id);
    const HCURSOR c = LoadCursorA(0, MAKEINTRESOURCEA(static_cast<WORD>(id)));
    EXPECT_NE(c, 0u);
    EXPECT_EQ(LoadCursorA(0, MAKEINTRESOURCEA(static_cast<WORD>(id))), c);
    const HWND w = PlainWindow("cursor", c);  // each becomes a real X cursor
    EXPECT_NE(w, 0u);
    DestroyWindow(w);
  }
  // A numeric id outside the list and a string name both give 0.
  EXPECT_EQ(LoadCursorA(0, MAKEINTRESOURCEA(1)), 0u);
  EXPECT_EQ(LoadCursorA(0, "named"), 0u);
  EXPECT_NE(LoadIconA(0, IDI_APPLICATION), 0u);

  EXPECT_EQ(LoadCursorFromFileA("/nonexistent/cursor.cur"), 0u);
  // Three bytes of junk are refused just as a missing path is.
  EXPECT_EQ(LoadCursorFromFileA(WriteTemp({1, 2, 3}, "garbage.cur").c_str()), 0u);
  const HCURSOR fromFile = LoadCursorFromFileA(WriteTemp(CursorFileBytes(), "red.cur").c_str());
  ASSERT_NE(fromFile, 0u);

  // A file cursor and a file icon on a window: the icon is the window's.
  const HWND w = PlainWindow("file cursor", fromFile, fromFile);
  ASSERT_NE(w, 0u);
  const auto native = x11harness::FindWindowByTitle("file cursor");
  const std::vector<long> icon = x11harness::GetLongProperty(native, "_NET_WM_ICON");
  // _NET_WM_ICON holds width, height, then width * height pixels: 2 + 2 * 2 = 6 values.
  ASSERT_EQ(icon.size(), 2u + 4u);
  EXPECT_EQ(icon[0], 2);
  EXPECT_EQ(icon[1], 2);
  // The property values come back as long, so the pixel is compared as 32 bits.
  EXPECT_EQ(static_cast<std::uint32_t>(icon[2]), 0xFFFF0000u);  // opaque red
  DestroyWindow(w);
  EXPECT_TRUE(DestroyCursor(fromFile));
  // A second destroy of the same handle returns FALSE, so a handle can be destroyed only once.
  EXPECT_FALSE(DestroyCursor(fromFile));
}

// Centres of a dialog's `count` push buttons in window coordinates, found
// the way an eye does: the lowest row of the box holding `count` long runs
// of pixels unlike the box's background is the buttons' bottom edge.
std::vector<std::pair<int, int>> DialogButtons(x11harness::WindowId box, std::size_t count) {
  x11harness::Image image;
  if (!x11harness::ReadWindowPixels(box, &image)) return {};
  // The background is the colour at pixel (2, 2), near the box's top-left corner.
  const std::uint32_t background = image.rgb[static_cast<std::size_t>(2 * image.width + 2)];
  // Scans upward from the bottom row and stops before the middle. Only the lower half is searched,
  // and the first row that matches is the lowest.
  for (int y = image.height - 1; y > image.height / 2; --y) {
    std::vector<std::pair<int, int>> runs;  // [begin, end)
    int begin = -1;
    // Goes one step past the last column; that step counts as background, so it closes a run that
    // touches the right edge.
    for (int x = 0; x <= image.width; ++x) {
      const bool differs =
          x < image.width && image.rgb[static_cast<std::size_t>(y * image.width + x)] != background;
      if (differs && begin < 0) begin = x;
      if (!differs && begin >= 0) {
        // Keeps runs of at least 30 pixels and shorter than half the width, which leaves out text
        // strokes and full-width edges. For example, a width of 300 keeps runs of 30 to 149
        // pixels.
        if (x - begin >= 30 && x - begin < image.width / 2) runs.emplace_back(begin, x);
        begin = -1;
      }
    }
    // A row with a different number of runs is skipped, and the scan moves one row up.
    if (runs.size() != count) continue;
    std::vector<std::pair<int, int>> centres;
    // The centre x is the middle of the run; y is 8 rows above the edge, inside the button. For
    // example, run [40, 120) on row 100 gives (80, 92).
    for (const auto& [from, to] : runs) centres.emplace_back((from + to) / 2, y - 8);
    return centres;
  }
  // Returns empty when no row in the lower half matched. The caller then keeps waiting, since the
  // box may not be drawn yet.
  return {};
}

TEST(MessageBox, ClicksOnItsButtonsAndTheWindowManagersCloseAnswerIt) {
  ASSERT_TRUE(x11harness::Available());
  // -1: close the box through the window manager instead of clicking.
  struct Case {
    UINT type;
    // Index into the buttons from left to right, or -1 as above.
    int button;
    // The exit code expected from the child process.
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, 0, IDYES},
      {MB_YESNO | MB_ICONQUESTION, 1, IDNO},
      {MB_YESNO | MB_ICONQUESTION, -1, IDNO},
      {MB_OK, 0, IDOK},
      {MB_OK, -1, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " button " << c.button);
    // The box runs in a child process that exits with MessageBoxA's return value, so WaitChild
    // reads the answer from the exit code.
    const int pid = x11harness::StartChild(
        [&] { std::exit(MessageBoxA(0, "Settare lo schermo intero?  ", "Video!", c.type)); });
    // Waits up to 10000 ms for a window with this title.
    const auto box = x11harness::FindWindowByTitle("Video!", 10000);
    ASSERT_NE(box, 0u);
    if (c.button < 0) {
      x11harness::SendDeleteWindow(box);
    } else {
      std::vector<std::pair<int, int>> buttons;
      // The low four bits of the type select the button set: MB_YESNO gives two buttons, the other
      // types here give one.
      const std::size_t count = (c.type & 0xF) == MB_YESNO ? 2 : 1;
      // The box may need a moment to draw itself.
      EXPECT_TRUE(x11harness::WaitFor(
          [&] { return (buttons = DialogButtons(box, count)).size() == count; }, 5000));
      x11harness::Geometry g;
      if (buttons.size() == count && x11harness::GetGeometry(box, &g)) {
        // Buttons come in run order, left to right, so index 0 is the leftmost.
        const auto [x, y] = buttons[static_cast<std::size_t>(c.button)];
        // Adding the box's geometry to the window coordinates gives the screen point for the
        // pointer.
        x11harness::MoveTo(g.x + x, g.y + y);
        x11harness::ButtonDown(1);
        x11harness::ButtonUp(1);
      }
    }
    const auto result = x11harness::WaitChild(pid, 10000);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, c.answer);
    // Waits until the box is gone so that the next case's title search cannot find this one.
    x11harness::WaitFor([&] { return !x11harness::WindowExists(box); }, 2000);
  }
}

TEST(MessageBox, ReturnPicksTheDefaultAndEscapeTheOther) {
  ASSERT_TRUE(x11harness::Available());
  struct Case {
    UINT type;
    const char* key;
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
      {MB_YESNO | MB_ICONQUESTION, "Escape", IDNO},
      {MB_OK | MB_ICONERROR, "Return", IDOK},
      {MB_OK, "Escape", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int pid = x11harness::StartChild(
        [&] { std::exit(MessageBoxA(0, "Settare lo schermo intero?  ", "Video!", c.type)); });
    const auto box = x11harness::FindWindowByTitle("Video!", 10000);
    EXPECT_NE(box, 0u);
    // AnswerBox sends the named key to the box; the expected answer is the child's exit code.
    if (box != 0) x11harness::AnswerBox(box, c.key);
    const auto result = x11harness::WaitChild(pid, 10000);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, c.answer);
    x11harness::WaitFor([&] { return !x11harness::WindowExists(box); }, 2000);
  }
}

}  // namespace
