// Opens the framework's window and prints every message its window
// procedure receives, with the framework state that changes, until Escape or
// close. For checking input by hand:
//
//   messages [--fullscreen] [--status] [--freelook] [--cursor N] [--icon FILE]
//
// Drag with the left button to turn, with the right to move; the title bar
// shows the view angles and depth. The picture is a cleared background with
// a cross that follows the view.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glwindow/glwindow.h"
#include "modellib/version.h"

namespace {

// Returns the name of each listed message and null for any other, so the caller can print the
// number instead; every name is at most 17 characters, which fits the 18-wide column.
const char* MessageName(UINT msg) {
  switch (msg) {
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_SETTEXT:
      return "WM_SETTEXT";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_CONTEXTMENU:
      return "WM_CONTEXTMENU";
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return "WM_SYSKEYUP";
    case WM_SYSCHAR:
      return "WM_SYSCHAR";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_MOUSEMOVE:
      return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_RBUTTONDOWN:
      return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
      return "WM_RBUTTONUP";
    case WM_MBUTTONDOWN:
      return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
      return "WM_MBUTTONUP";
    case WM_MOUSEWHEEL:
      return "WM_MOUSEWHEEL";
    case WM_CAPTURECHANGED:
      return "WM_CAPTURECHANGED";
    default:
      return nullptr;
  }
}

// The framework's own window procedure, returned by the subclassing call in main; Printing
// forwards every message to it through CallWindowProcA.
WNDPROC framework = nullptr;

// Wraps the framework's procedure: print, then let it do its work.
LRESULT Printing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const char* name = MessageName(msg);
  std::printf("%-18s", name ? name : "");
  // Unnamed messages fill the same 18 columns: "0x" and four hex digits plus 12 spaces, so the
  // fields after line up either way.
  if (!name) std::printf("0x%04X            ", msg);
  std::printf(" hwnd=%08llX wParam=0x%llX lParam=0x%llX",
              static_cast<unsigned long long>(ValueFromHandle(hwnd)),
              static_cast<unsigned long long>(wParam),
              static_cast<unsigned long long>(static_cast<DWORD>(lParam)));
  // The mouse-move and button messages from WM_MOUSEMOVE to WM_MBUTTONUP form one contiguous range
  // whose lParam packs signed client coordinates; WM_MOUSEWHEEL lies above it and gets no
  // coordinates.
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP)
    std::printf(" (x=%d y=%d)", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  std::printf("\n");
  std::fflush(stdout);
  // The message line is printed and flushed before forwarding, so it is in the log even if
  // handling it ends the program; the line after shows the framework state as the handling left
  // it.
  const LRESULT result = CallWindowProcA(framework, hwnd, msg, wParam, lParam);
  std::printf("  -> %lld  Active=%d XRot=%.1f YRot=%.1f Depth=%.1f MouseFree=%d\n",
              static_cast<long long>(result), Active, XRot, YRot, Depth, MouseFree);
  std::fflush(stdout);
  return result;
}

// Goes to stdout with exit 0 for --help and to stderr with exit 2 for an unknown or incomplete
// option.
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: messages [--fullscreen] [--status] [--freelook] [--cursor N] [--icon FILE]\n"
               "  N: 1 arrow .. 16 help (7 needs --cursor-file FILE)\n"
               "  --help, --version: this text, the program's version\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool fullScreen = false;
  // Without options: arrow cursor, generic icon, empty file names; a later option overrides an
  // earlier one for the same setting.
  std::int32_t cursor = ARROW;
  std::int32_t icon = GENERIC;
  const char* cursorFile = "";
  const char* iconFile = "";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fullscreen") {
      fullScreen = true;
    } else if (arg == "--status") {
      // Turns on the framework's status bar with two items; the items are filled from index 1.
      ShowStatusBar = true;
      MaxStatusItem = 2;
      StatusItem[1] = 300;
      StatusItem[2] = -1;
    } else if (arg == "--freelook") {
      MouseFree = true;
    } else if (arg == "--cursor" && i + 1 < argc) {
      cursor = std::atoi(argv[++i]);
    } else if (arg == "--cursor-file" && i + 1 < argc) {
      cursor = FILECURSOR;
      cursorFile = argv[++i];
    } else if (arg == "--icon" && i + 1 < argc) {
      icon = FILEICON;
      iconFile = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("messages %s\n", CRISTALLO_VERSION);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }

  // The cursor and icon choices are handed over before the window is created.
  OGLWindowSetting(cursor, cursorFile, icon, iconFile);
  CreateOGLWindow("messages", 800, 600, 32, fullScreen);
  // The creation messages (WM_NCCREATE, WM_CREATE, WM_SIZE, ...) have been
  // handled by now; everything after goes through the printing wrapper.
  framework = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Printing)));
  std::printf("window %08llX, %dx%d, GL %s on %s\n",
              static_cast<unsigned long long>(ValueFromHandle(hWindow)), Width, Height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("Escape or close ends; keys, buttons and drags are printed.\n");
  MSpeed = 2;

  // Nothing in this loop clears Active; it ends when the framework's handling of a message does.
  while (Active) {
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SetGLMsg();
    glViewport(0, 0, Width, Height);
    // Both matrices start as identity, so the cross is drawn in clip coordinates: at scale 1 each
    // arm spans half of the view on its axis.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(XRot, 1, 0, 0);
    glRotatef(YRot, 0, 1, 0);
    // Depth of 0 or below gives scale 1; Depth 10 gives 0.5, Depth 30 gives 0.25.
    const float scale = 1.0f / (1.0f + std::max(0.0f, Depth) / 10.0f);
    glScalef(scale, scale, scale);
    glBegin(GL_LINES);
    glColor3f(1, 0.3f, 0.3f);
    glVertex3f(-0.5f, 0, 0);
    glVertex3f(0.5f, 0, 0);
    glColor3f(0.3f, 1, 0.3f);
    glVertex3f(0, -0.5f, 0);
    glVertex3f(0, 0.5f, 0);
    glColor3f(0.3f, 0.3f, 1);
    glVertex3f(0, 0, -0.5f);
    glVertex3f(0, 0, 0.5f);
    glEnd();
    SwapBuffers(DCWindow);
  }
  // Reached only after the loop, once Active is false.
  DeleteOGLWindow();
  return 0;
}
