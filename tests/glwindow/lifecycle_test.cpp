// The framework's window and GL context on a real X server: creation in both
// forms as the server sees it, the pump, and the tear-down.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>

#include "glwindow/glwindow.h"
#include "platform/pixelformat.h"
#include "tests/support/x11/x11harness.h"

namespace {

// The tests find the window on the server by this title.
constexpr const char* kTitle = "Caricamento di un modello 3DS";

// _MOTIF_WM_HINTS fields and bits as window managers read them.
constexpr long kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32,
               kFuncResize = 2;
constexpr long kDecorTitle = 8, kDecorMaximize = 64, kDecorResize = 4;

// The condition is never true, so this keeps calling SetGLMsg for the full ms milliseconds.
void Pump(int ms) {
  x11harness::WaitFor([] { return false; }, ms, [] { SetGLMsg(); });
}

TEST(GLWindowLifecycle, WindowedIsACaptionedFixedSizeWindowWithCloseAndMinimise) {
  ASSERT_TRUE(x11harness::Available());
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 800, 600, 32, false));
  EXPECT_TRUE(Active);
  EXPECT_EQ(Width, 800);
  EXPECT_EQ(Height, 600);
  // With no status bar requested, no status window handle is set.
  EXPECT_EQ(hStatus, 0u);

  const auto window = x11harness::FindWindowByTitle(kTitle);
  ASSERT_NE(window, 0u);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(window, &g));
  EXPECT_EQ(g.width, 800);  // the client area, the frame being outside it
  EXPECT_EQ(g.height, 600);

  x11harness::SizeHints hints;
  ASSERT_TRUE(x11harness::GetSizeHints(window, &hints));
  // Equal minimum and maximum sizes are what make the window fixed-size for the window manager.
  EXPECT_TRUE(hints.minSize && hints.maxSize);
  EXPECT_EQ(hints.minWidth, 800);
  EXPECT_EQ(hints.maxWidth, 800);
  EXPECT_EQ(hints.minHeight, 600);
  EXPECT_EQ(hints.maxHeight, 600);

  const std::vector<long> motif = x11harness::GetLongProperty(window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  // Move, minimise and close give 4 | 8 | 32 = 44, with no resize and no maximise bits.
  EXPECT_EQ(motif[1], kFuncMove | kFuncMinimize | kFuncClose);
  EXPECT_NE(motif[2] & kDecorTitle, 0);
  EXPECT_EQ(motif[2] & (kDecorMaximize | kDecorResize), 0);
  EXPECT_EQ(motif[1] & (kFuncMaximize | kFuncResize), 0);
  // The window takes part in WM_DELETE_WINDOW, so the close button sends it a message instead of
  // the window manager killing the client.
  EXPECT_TRUE(x11harness::AcceptsDeleteWindow(window));
  // No state atoms means the window is neither fullscreen nor maximised.
  EXPECT_TRUE(x11harness::GetAtomProperty(window, "_NET_WM_STATE").empty());
  EXPECT_EQ(x11harness::GetTextProperty(window, "_NET_WM_NAME"), kTitle);
  EXPECT_FALSE(x11harness::GetLongProperty(window, "_NET_WM_ICON").empty());

  // The context is current: GL answers.
  ASSERT_NE(glGetString(GL_RENDERER), nullptr);
  ASSERT_NE(glGetString(GL_VERSION), nullptr);
  EXPECT_NE(wglGetCurrentContext(), 0u);
  DeleteOGLWindow();
}

TEST(GLWindowLifecycle, FullScreenCoversTheScreenUndecoratedWithoutModeChange) {
  ASSERT_TRUE(x11harness::Available());
  // The screen size is taken before creation so the test can later confirm that the display mode
  // did not change.
  const x11harness::Geometry screen = x11harness::ScreenGeometry();
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 800, 600, 32, true));
  // The requested 800x600 is replaced by the screen's size.
  EXPECT_EQ(Width, screen.width);
  EXPECT_EQ(Height, screen.height);

  const auto window = x11harness::FindWindowByTitle(kTitle);
  ASSERT_NE(window, 0u);
  x11harness::Geometry g;
  ASSERT_TRUE(x11harness::GetGeometry(window, &g));
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, screen.width);
  EXPECT_EQ(g.height, screen.height);
  const std::vector<long> motif = x11harness::GetLongProperty(window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[2], 0);  // no decorations at all
  // Fullscreen is asked of the window manager through this state atom rather than by changing the
  // display mode.
  EXPECT_EQ(x11harness::GetAtomProperty(window, "_NET_WM_STATE"),
            std::vector<std::string>{"_NET_WM_STATE_FULLSCREEN"});
  // The display mode is left alone.
  const x11harness::Geometry after = x11harness::ScreenGeometry();
  EXPECT_EQ(after.width, screen.width);
  EXPECT_EQ(after.height, screen.height);
  DeleteOGLWindow();
}

TEST(GLWindowLifecycle, ThirtyTwoBitsGetsTheClosestFormat) {
  ASSERT_TRUE(x11harness::Available());
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 320, 200, 32, false));
  const int format = GetPixelFormat(DCWindow);
  ASSERT_GT(format, 0);

  // The same request scored over every format the display offers.
  std::vector<platform::PixelFormatInfo> formats;
  // With a null descriptor, DescribePixelFormat only returns the number of formats.
  const int count = DescribePixelFormat(DCWindow, 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr);
  ASSERT_GT(count, 0);
  PIXELFORMATDESCRIPTOR want;
  want.nSize = sizeof want;
  want.nVersion = 1;
  // The test requires that the format the window received equals ChoosePixelFormat's pick for this
  // request, where every bit count is 32.
  want.dwFlags = 0x1067;
  want.cColorBits = want.cAlphaBits = want.cAccumBits = want.cDepthBits = want.cStencilBits =
      want.cAuxBuffers = 32;
  EXPECT_EQ(format, ChoosePixelFormat(DCWindow, &want));

  PIXELFORMATDESCRIPTOR got;
  // With a real descriptor the call fills it in and again returns the format count.
  ASSERT_EQ(DescribePixelFormat(DCWindow, format, sizeof got, &got), count);
  EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_GE(got.cDepthBits, 24);
  EXPECT_GT(got.cStencilBits, 0);
  EXPECT_EQ(got.cColorBits, 32);

  // What GL reports matches the format.
  GLint depth = 0, stencil = 0;
  // GL's own depth and stencil sizes must agree with the descriptor of the chosen format.
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(depth, got.cDepthBits);
  EXPECT_EQ(stencil, got.cStencilBits);
  DeleteOGLWindow();
}

TEST(GLWindowLifecycle, DeleteReleasesContextDeviceContextAndWindow) {
  ASSERT_TRUE(x11harness::Available());
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 320, 200, 24, false));
  const auto window = x11harness::FindWindowByTitle(kTitle);
  ASSERT_NE(window, 0u);
  // The handles are saved first so they can be tested after DeleteOGLWindow.
  const HWND hwnd = hWindow;
  const HDC dc = DCWindow;
  const HGLRC rc = RCWindow;

  DeleteOGLWindow();
  EXPECT_FALSE(Active);
  EXPECT_EQ(wglGetCurrentContext(), 0u);
  EXPECT_FALSE(IsWindow(hwnd));
  // Deleting the context a second time must fail, because DeleteOGLWindow has already deleted it.
  EXPECT_FALSE(wglDeleteContext(rc));  // already gone
  EXPECT_EQ(ReleaseDC(hwnd, dc), 0);   // already gone
  // The global handle variables keep their old values and are not zeroed.
  EXPECT_EQ(hWindow, hwnd);            // the handles keep their values
  // Flushes the requests so the server handles the window's destruction before the wait below
  // starts.
  x11harness::Sync();
  EXPECT_TRUE(x11harness::WaitFor([&] { return !x11harness::WindowExists(window); }, 2000));
}

TEST(GLWindowPump, HandlesExactlyOneMessagePerCallAndNeverBlocks) {
  ASSERT_TRUE(x11harness::Available());
  OGLWindowSetting(ARROW, "", GENERIC, "");
  ASSERT_TRUE(CreateOGLWindow(kTitle, 320, 200, 32, false));
  // The new window's own messages are drained first so that only the posted keys remain queued.
  Pump(200);  // whatever the server had to say about the new window
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) SetGLMsg();

  const auto start = std::chrono::steady_clock::now();
  // A hundred calls on an empty queue must take less than half a second, so SetGLMsg returns at
  // once instead of waiting for a message.
  for (int i = 0; i < 100; ++i) SetGLMsg();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

  PostMessageA(hWindow, WM_KEYDOWN, 'A', 0);
  PostMessageA(hWindow, WM_KEYDOWN, 'B', 0);
  PostMessageA(hWindow, WM_KEYDOWN, 'C', 0);
  // Three keys are queued, and each call handles only the first one still waiting.
  SetGLMsg();
  EXPECT_TRUE(SetKey['A']);
  EXPECT_FALSE(SetKey['B']);
  SetGLMsg();
  EXPECT_TRUE(SetKey['B']);
  EXPECT_FALSE(SetKey['C']);
  SetGLMsg();
  EXPECT_TRUE(SetKey['C']);
  DeleteOGLWindow();
}

}  // namespace
