// The objects behind the platform's handles. Shared code owns them; the
// backend keeps its own state behind the opaque native pointers and never
// changes the shared fields except through the functions of events.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal/handles.h"
#include "platform/user.h"

namespace platform::backend {
struct NativeWindow;
struct NativeCursor;
struct NativeContext;
struct NativeOffscreen;
}  // namespace platform::backend

namespace platform::internal {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HICON iconSmall = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;
};

// Per-window state of a built-in control class (the status window).
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = 0;
  const WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;  // Windows-1252
  HWND parent = 0;
  std::vector<HWND> children;
  HMENU menu = 0;  // control identifier for child windows
  HINSTANCE instance = 0;
  std::thread::id thread;

  // Client area: position relative to the parent's client area (screen for
  // top-level windows, as last known) and size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool placeByWindowManager = false;  // CW_USEDEFAULT on an overlapped window
  bool fullScreen = false;            // captionless popup covering the screen
  bool destroying = false;
  bool active = false;     // sent WM_ACTIVATE(WA_ACTIVE) and not since deactivated
  bool minimized = false;  // IsIconic

  // Invalid area waiting for WM_PAINT (bounding rectangle).
  bool hasUpdate = false;
  bool eraseUpdate = false;
  RECT update;

  int pixelFormat = 0;
  std::unique_ptr<ControlState> control;
  // SetPropA values by name (atoms as "#<number>"), in the order set.
  std::vector<std::pair<std::string, HANDLE>> properties;
  // The window region (SetWindowRgn) as banded rectangles in client
  // coordinates; absent for a rectangular window.
  std::unique_ptr<std::vector<RECT>> shape;
  backend::NativeWindow* native = nullptr;
};

struct DeviceContext {
  HWND window = 0;  // 0: the screen, or no window for a memory device context
  bool paint = false;
  bool memory = false;  // CreateCompatibleDC
  // Selected objects; 0 means the stock default (the 1 x 1 monochrome bitmap,
  // DEFAULT_PALETTE, WHITE_BRUSH).
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  HBRUSH brush = 0;
};

struct GdiObject {
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() = default;
  DWORD type;
  bool stock = false;  // stock objects and system brushes are never deleted
  int selections = 0;  // device contexts this object is selected into
};

// A bitmap's pixels: `height` rows of `stride` bytes (a multiple of 4), the
// first stored row being the bottom one unless `topDown`.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(OBJ_BITMAP) {}
  int width = 0;
  int height = 0;
  int bitsPixel = 1;  // 1, 4, 8, 16, 24 or 32
  int stride = 0;
  bool topDown = false;
  bool dib = false;                      // a DIB section: the caller may hold its bits
  DWORD compression = BI_RGB;            // BI_RGB or BI_BITFIELDS
  DWORD masks[3] = {0, 0, 0};            // red, green, blue of 16 and 32 bpp pixels
  std::vector<RGBQUAD> colors;           // colour table, bitmaps of 8 bpp or fewer
  std::unique_ptr<std::uint8_t[]> bits;  // stride * height bytes, never moved
};

struct Palette : GdiObject {
  Palette() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct Region : GdiObject {
  Region() : GdiObject(OBJ_REGION) {}
  std::vector<RECT> bands;  // see platform/internal/bands.h
};

// A GlobalAlloc block.
struct GlobalBlock {
  std::unique_ptr<std::uint8_t[]> bytes;
  SIZE_T size = 0;
  int locks = 0;
};

struct Brush : GdiObject {
  Brush(COLORREF c, bool n) : GdiObject(OBJ_BRUSH), color(c), null(n) {}
  COLORREF color;
  bool null;
};

// A cursor or icon picture: premultiplied-free ARGB, row by row from the top.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> argb;
};

struct Cursor {
  int systemId = 0;  // IDC_* / IDI_* number for system cursors and icons
  bool isIcon = false;
  bool shared = false;  // system cursors and icons are never destroyed
  CursorImage image;    // empty for system cursors, which come from the display
  backend::NativeCursor* native = nullptr;
};

struct GLContext {
  int pixelFormat = 0;
  backend::NativeContext* native = nullptr;
};

// ---- Tables and lookups (registry.cpp) --------------------------------------
HandleTable<Window>& Windows();
HandleTable<DeviceContext>& DeviceContexts();
HandleTable<GdiObject>& GdiObjects();
HandleTable<Cursor>& Cursors();
HandleTable<GLContext>& GLContexts();
HandleTable<GlobalBlock>& GlobalBlocks();

Window* FindWindow(HWND hwnd);
DeviceContext* FindDC(HDC hdc);
Cursor* FindCursor(HANDLE handle);
GLContext* FindGLContext(HGLRC handle);
GdiObject* FindGdiObject(HGDIOBJ handle);
Bitmap* FindBitmap(HBITMAP handle);
Palette* FindPalette(HPALETTE handle);
Region* FindRegion(HRGN handle);

// Frees a device context of any kind, releasing what is selected into it.
void FreeDC(HDC hdc);
// The stock objects a device context starts with.
HBITMAP StockBitmap();
HPALETTE StockPalette();

// The window that a device context draws on, or nullptr (screen or stale).
Window* WindowOfDC(HDC hdc);
// True when `ancestor` is `hwnd` or one of its parents.
bool IsSelfOrAncestor(HWND ancestor, HWND hwnd);
// The top-level window containing `hwnd` (hwnd itself when top-level).
HWND TopLevelOf(HWND hwnd);

// Colour of a system colour index (GetSysColor) and of a brush handle,
// including the "colour index + 1" form a class background may take.
COLORREF SystemColor(int index);
bool BrushColor(HBRUSH brush, COLORREF* color);

// Invalidates an area of the client (nullptr: all of it).
void Invalidate(Window& window, const RECT* rect, bool erase);
// Moves and sizes a window, natively too; sends WM_SIZE / WM_MOVE on change.
void PlaceWindow(HWND hwnd, int x, int y, int width, int height);

}  // namespace platform::internal
