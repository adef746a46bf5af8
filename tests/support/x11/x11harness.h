// Test helpers that drive a real X server: find windows, read what the
// server knows about them, send real input through the XTest extension,
// read pixels back, and run code in a child process with a timeout.
//
// The harness has its own display connection (opened at first use, kept for
// the process), separate from the platform layer's, exactly as another
// client would be. Its first use also takes a lock on the display that is
// held until the process ends: tests that show windows or send input call
// Available() first, so that under ctest -j they run one at a time and never
// see each other's input, focus changes or windows. No X11 header leaks out of this file: windows
// are plain numbers and keys are keysym names ("Escape", "Return", "a", "F1").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace x11harness {

using WindowId = unsigned long;

// True when the display named by $DISPLAY can be opened.
bool Available();
// Waits until the server has handled every request sent so far.
void Sync();

// The top-level window whose _NET_WM_NAME (UTF-8) or WM_NAME equals `title`,
// waiting up to `timeoutMs` for it to appear and be viewable; 0 if none.
WindowId FindWindowByTitle(const std::string& title, int timeoutMs = 5000);
bool WindowExists(WindowId window);
bool Viewable(WindowId window);

struct Geometry {
  int x = 0;  // position of the window's client origin on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};
bool GetGeometry(WindowId window, Geometry* geometry);
WindowId RootWindowId();
// The screen (root window) size.
Geometry ScreenGeometry();

// Format-32 property values (CARDINAL, INTEGER, _MOTIF_WM_HINTS, ...).
std::vector<long> GetLongProperty(WindowId window, const std::string& property);
// Names of the atoms in an ATOM-typed property.
std::vector<std::string> GetAtomProperty(WindowId window, const std::string& property);
// A text property as stored (UTF-8 or Latin-1 bytes).
std::string GetTextProperty(WindowId window, const std::string& property);

struct SizeHints {
  bool minSize = false;
  bool maxSize = false;
  bool userPosition = false;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  int x = 0, y = 0;
};
bool GetSizeHints(WindowId window, SizeHints* hints);
// True when the window selected WM_DELETE_WINDOW in WM_PROTOCOLS.
bool AcceptsDeleteWindow(WindowId window);
// Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
void SendDeleteWindow(WindowId window);

// The atom of a name, for message data.
long AtomNamed(const std::string& name);
// Sends a client message about `window` to the root window, as pagers and
// taskbars ask a window manager for things (WM_CHANGE_STATE to minimise,
// _NET_ACTIVE_WINDOW to restore and raise, _NET_WM_STATE to maximise).
void SendRootMessage(WindowId window, const std::string& type, const std::vector<long>& data);
// Asks for a new size as a client would (a window manager may refuse).
void ResizeWindow(WindowId window, int width, int height);

// Moves a top-level window as a window manager would (client origin on the
// screen).
void MoveWindow(WindowId window, int x, int y);

// The window's children, bottom-most first.
std::vector<WindowId> ChildWindows(WindowId window);
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// The rectangles of the window's shape (XShape): its bounding shape, or with
// `input` its input shape, in window coordinates. A window that was never
// shaped reports one rectangle covering it.
std::vector<Rect> ShapeRectangles(WindowId window, bool input);

// Gives the window the input focus (as a window manager would on a click).
void Focus(WindowId window);
// The window with the input focus (0 for none or PointerRoot).
WindowId FocusedWindow();

// ---- Real input through XTest (each call is synced) ----
void KeyDown(const std::string& keysym);
void KeyUp(const std::string& keysym);
void KeyTap(const std::string& keysym);
// Pointer motion in screen coordinates.
void MoveTo(int x, int y);
void ButtonDown(int button);  // 1 left, 2 middle, 3 right
void ButtonUp(int button);
// Press at (x0, y0), move in `steps` equal steps to (x1, y1), release.
void Drag(int button, int x0, int y0, int x1, int y1, int steps = 4);
// The pointer's screen position.
void PointerPosition(int* x, int* y);

// ---- Pixels ----
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, row by row from the top
};
bool ReadWindowPixels(WindowId window, Image* image);
bool SavePng(const Image& image, const std::string& path);
// Reads any PNG file as RGB (alpha dropped); false when it cannot.
bool LoadPng(const std::string& path, Image* image);

// ---- Waiting and processes ----
// Calls `step` (if any) and tests `condition` until it holds or `timeoutMs`
// passes; returns the last value of the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs,
             const std::function<void()>& step = {});

struct ChildResult {
  bool exited = false;  // ended through exit(); exitCode is valid
  int exitCode = -1;
  bool timedOut = false;  // killed after the timeout
  int signal = 0;         // the signal that ended it, if any
};
// Runs `body` in a forked child (which ends with exit code 0 if `body`
// returns). Fork before the platform layer opened its display in this
// process: the child must open its own connection.
int StartChild(const std::function<void()>& body);
// Waits for a child started by StartChild (or a program started by
// StartProgram, tests/support/run_program.h), killing it after `timeoutMs`.
// The child leads its own process group and the whole group is killed, so a
// helper process it started (a dialog) cannot outlive it.
ChildResult WaitChild(int pid, int timeoutMs);
// Answers a dialog like a user: focuses it and taps `keysym` again and again
// until it goes away, since a key sent before the dialog listens is lost.
// Returns whether it went away within `timeoutMs`.
bool AnswerBox(WindowId box, const std::string& keysym, int timeoutMs = 10000);

}  // namespace x11harness
