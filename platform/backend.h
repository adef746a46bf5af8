// The seam between the shared platform logic and the display backend
// (platform/x11/). Shared code owns all state and dispatch; the backend only
// creates native windows and cursors, draws, drives GL, shows message boxes
// and reports display events through the input functions of
// platform/internal/events.h, which make the Win32 messages.
//
// A program links exactly one backend: platform_x11 (platform/x11/) for the
// display, or platform_null (platform/null/), which keeps windows in memory
// and takes synthetic events, for tests of the shared logic.
//
// The backend opens its display connection at first use and keeps it for the
// life of the process. Every function that needs the display returns a failure
// value when no display can be opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/objects.h"
#include "platform/offscreen_backend.h"
#include "platform/pixelformat.h"

namespace platform::backend {

// True when the display is (or can be) opened.
bool DisplayAvailable();
// Size of the screen in pixels, {0, 0} without a display.
SIZE ScreenSize();

// ---- Windows ----
// Creates the native window for a new window object (parent already native).
// Geometry, style, class and title are read from the object.
bool CreateNativeWindow(internal::Window& window);
// Destroys the native window; called children first.
void DestroyNativeWindow(internal::Window& window);
// Maps or unmaps the window; when mapping a top-level window waits (bounded)
// until the server shows it and, with `activate`, gives it the input focus.
void ShowNativeWindow(internal::Window& window, bool show, bool activate);
// Minimising and restoring report back through InputMinimizedChanged.
void MinimizeNativeWindow(internal::Window& window);
void RestoreNativeWindow(internal::Window& window);
void SetNativeTitle(internal::Window& window);
// Shapes the window (what shows and what takes input) to window.shape, or
// makes it rectangular when there is none.
void ApplyNativeShape(internal::Window& window);
// Applies window.x/y/width/height.
void ConfigureNativeWindow(internal::Window& window);
// Cursor shown over the window (nullptr: the parent's) and window icon.
void SetNativeCursor(internal::Window& window, internal::Cursor* cursor);
void SetNativeIcon(internal::Window& window, internal::Cursor* icon);
void DestroyNativeCursor(internal::Cursor& cursor);
// Client point to screen point; false without a display.
bool ClientToScreen(const internal::Window& window, POINT& point);

// ---- Events ----
// Turns every event already waiting into messages; never blocks.
void PollEvents();
// Waits until an event arrives or `timeoutMs` passes, then polls.
void WaitEvents(int timeoutMs);

// ---- Pointer and focus ----
bool GrabPointer(internal::Window& window);
void UngrabPointer();
bool QueryPointer(POINT& screen);
bool WarpPointer(int x, int y);
// The window of this process that has the input focus, 0 for none.
HWND FocusWindow();

// ---- Drawing on a window's client area ----
void FillRectangle(internal::Window& window, const RECT& rect, COLORREF color);
void DrawLine(internal::Window& window, int x0, int y0, int x1, int y1, COLORREF color);
// Draws Windows-1252 text with its top-left corner at (x, y).
void DrawText(internal::Window& window, int x, int y, std::string_view text, COLORREF color);
// Puts width x height pixels (0x00RRGGBB, rows from the top) at (x, y) of
// the client area.
void PutPixels(internal::Window& window, int x, int y, int width, int height,
               const std::uint32_t* rgb);
// Height of a line of text and width of a text in the backend's font.
int TextHeight();
int TextWidth(std::string_view text);

// ---- GL ----
// The window-capable RGBA framebuffer configurations; format n is element n-1.
const std::vector<PixelFormatInfo>& PixelFormats();
// Makes the window able to take contexts of the format (recreating the native
// window when the format needs another visual).
bool ApplyPixelFormat(internal::Window& window, int format);
NativeContext* CreateContext(int format);
void DeleteContext(NativeContext* context);
// Makes the context current on the window; both null releases.
bool MakeCurrent(internal::Window* window, NativeContext* context);
bool SwapWindowBuffers(internal::Window& window);

// ---- Message boxes ----
enum class MessageBoxIcon { Plain, Error, Warning, Information };
struct MessageBoxButton {
  int answer;          // what MessageBoxA returns for it (IDOK, IDYES, ...)
  const char* label;   // UTF-8
  bool returnKey;      // Return picks it
  bool escapeKey;      // Escape picks it
};
struct MessageBoxRequest {
  std::string title;  // UTF-8
  std::string message;
  std::vector<MessageBoxButton> buttons;  // left to right
  MessageBoxIcon icon = MessageBoxIcon::Plain;
  int escapeAnswer = 0;  // the answer when the box is closed without a button
};
// Shows a modal box and waits for the user. True with `answer` set to the
// chosen button's answer, or -1 when the box was closed without one; false
// when no box could be shown (the backend has then written its text to
// standard error, so that the user still learns it).
bool ShowMessageBox(const MessageBoxRequest& box, int& answer);

}  // namespace platform::backend
