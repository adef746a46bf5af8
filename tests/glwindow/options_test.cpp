// The framework's options: cursor and icon choices, the status bar and the
// menu hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "glwindow/glwindow.h"
#include "tests/support/x11/x11harness.h"

namespace {

TEST(GLWindowOptions, CursorAndIconChoicesPickTheClassCursorAndIcon) {
  ASSERT_TRUE(x11harness::Available());
  // For cursor choice v the loop reads entry v - 1; the null entry is the seventh.
  const LPCSTR table[] = {IDC_ARROW,    IDC_IBEAM,  IDC_WAIT,        IDC_CROSS,
                          IDC_UPARROW,  IDC_SIZE,   nullptr,         IDC_SIZENWSE,
                          IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS,      IDC_SIZEALL,
                          IDC_NO,       IDC_HAND,   IDC_APPSTARTING, IDC_HELP};
  struct Case {
    std::int32_t cursor, icon;
    const char* file;
    HCURSOR expectedCursor;
    HICON expectedIcon;
  };
  std::vector<Case> cases;
  // Every cursor choice except the file one is paired with GENERIC, which should give the standard
  // application icon.
  for (std::int32_t v = ARROW; v <= HELP; ++v)
    if (v != FILECURSOR)
      cases.push_back(
          {v, GENERIC, "", LoadCursorA(0, table[v - 1]), LoadIconA(0, IDI_APPLICATION)});
  // A missing file gives no cursor or icon, and registration still succeeds;
  // choices outside the tables give none either.
  cases.push_back({FILECURSOR, FILEICON, "/nonexistent/file.cur", 0, 0});
  // Choice 0 and the out-of-range choices 17 and 3 also give no cursor or icon.
  cases.push_back({0, 0, "", 0, 0});
  cases.push_back({17, 3, "", 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    // The settings take effect when the class is registered, so each case registers again and
    // unregisters at the end.
    OGLWindowSetting(c.cursor, c.file, c.icon, c.file);
    ASSERT_TRUE(WindowRegister());
    WNDCLASSEXA info;
    ASSERT_NE(GetClassInfoExA(0, "GLWindow", &info), 0);
    EXPECT_EQ(info.hCursor, c.expectedCursor);
    EXPECT_EQ(info.hIcon, c.expectedIcon);
    EXPECT_EQ(info.lpfnWndProc, GLWndProc);
    EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
    // Unregistering the class lets the next case register it afresh with its own settings.
    ASSERT_TRUE(UnregisterClassA("GLWindow", 0));
  }
  // The image-button class is registered once, with its own procedure.
  WNDCLASSEXA button;
  // The earlier WindowRegister calls registered this class, and the loop never unregisters it.
  ASSERT_NE(GetClassInfoExA(0, "IMAGEBUTTON", &button), 0);
  EXPECT_EQ(button.lpfnWndProc, HoverButtonHandler);
  EXPECT_EQ(button.hbrBackground, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
}

TEST(GLWindowOptions, TheStatusBarGetsItsTextAndParts) {
  ASSERT_TRUE(x11harness::Available());
  // These globals have to be set before CreateOGLWindow, which builds the status bar from them.
  // The first part's right edge is at 200, and -1 makes the last part reach the window's right
  // edge.
  ShowStatusBar = true;
  MaxStatusItem = 2;
  StatusItem[1] = 200;
  StatusItem[2] = -1;
  ASSERT_TRUE(CreateOGLWindow("status", 400, 300, 32, false));
  ASSERT_NE(hStatus, 0u);
  EXPECT_EQ(hStatus, aWnd);
  EXPECT_EQ(GetParent(hStatus), hWindow);
  EXPECT_STREQ(FileName, "Percorso file");
  EXPECT_EQ(Edges[1], 200);
  int parts[2] = {};
  // SB_GETPARTS returns the number of parts and fills in each part's right edge.
  EXPECT_EQ(SendMessageA(hStatus, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(parts)), 2);
  EXPECT_EQ(parts[0], 200);
  EXPECT_EQ(parts[1], -1);
  char text[32];
  SendMessageA(hStatus, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Percorso file");
  DeleteOGLWindow();
  EXPECT_FALSE(IsWindow(hStatus));  // destroyed with its parent
}

// These counters are shared by the hook tests and never reset, so the values of 1 in the enabled
// test depend on the quiet test adding nothing.
int menuBars = 0, mouseMenus = 0;
std::vector<WPARAM> commands;

// The class registers once per process, so each case is its own test.
void InstallHooks(bool enabled) {
  ShowMenuBar = enabled;
  CreateMenuBar = [] { ++menuBars; };
  CreateMouseMenu = [] { ++mouseMenus; };
  // The hook returns 1, but the tests expect the WM_COMMAND sent to the window to return 0.
  GetInputCommand = [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
    commands.push_back(wParam);
    return 1;
  };
}

TEST(GLWindowOptions, MenuHooksStayQuietByDefault) {
  ASSERT_TRUE(x11harness::Available());
  InstallHooks(false);
  ASSERT_TRUE(CreateOGLWindow("hooks", 320, 200, 32, false));
  // WM_CONTEXTMENU carries the window the click happened in as wParam, here the GL window itself.
  SendMessageA(hWindow, WM_CONTEXTMENU, hWindow, 0);
  EXPECT_EQ(SendMessageA(hWindow, WM_COMMAND, 5, 0), 0);
  EXPECT_EQ(menuBars + mouseMenus, 0);
  EXPECT_TRUE(commands.empty());
  DeleteOGLWindow();
}

TEST(GLWindowOptions, MenuHooksRunWhenEnabled) {
  ASSERT_TRUE(x11harness::Available());
  InstallHooks(true);
  ASSERT_TRUE(CreateOGLWindow("hooks", 320, 200, 32, false));
  EXPECT_EQ(menuBars, 1);
  SendMessageA(hWindow, WM_CONTEXTMENU, hWindow, 0);
  EXPECT_EQ(mouseMenus, 1);
  EXPECT_EQ(SendMessageA(hWindow, WM_COMMAND, 5, 0), 0);  // the hook's result is dropped
  EXPECT_EQ(commands, std::vector<WPARAM>{5});
  DeleteOGLWindow();
}

}  // namespace
