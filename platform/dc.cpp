// Device contexts, painting and the brush objects.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/backend.h"
#include "platform/internal/pixels.h"

namespace platform::internal {

// Gives fixed colours for the six named indexes; every other index, including negative or large
// ones, gets grey 192. GetSysColor, GetSysColorBrush and BrushColor all take their colours from
// here.
COLORREF SystemColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
      return MakeColorRef(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return MakeColorRef(0, 0, 0);
    case COLOR_BTNFACE:
      return MakeColorRef(240, 240, 240);
    case COLOR_BTNSHADOW:
      return MakeColorRef(160, 160, 160);
    default:
      return MakeColorRef(192, 192, 192);
  }
}

// True with the colour for a system-colour brush (handles 1 to 31 stand for index minus one, so
// brush 6 is COLOR_WINDOW, white) or for a non-null brush object. False for a null brush, an
// object of another type or an unknown handle; FillRect tells these apart afterwards.
bool BrushColor(HBRUSH brush, COLORREF* color) {
  // A class background may name a system colour as index + 1.
  if (brush >= 1 && brush <= 31) {
    *color = SystemColor(static_cast<int>(brush) - 1);
    return true;
  }
  auto* b = dynamic_cast<Brush*>(FindGdiObject(brush));
  if (!b || b->type != OBJ_BRUSH || b->null) return false;
  *color = b->color;
  return true;
}

namespace {

// The stock flag makes DeleteObject report success without removing the brush, so the cached
// handles stay valid.
HBRUSH MakeStockBrush(COLORREF color, bool null) {
  auto brush = std::make_unique<Brush>(color, null);
  brush->stock = true;
  return GdiObjects().Add(std::move(brush), GdiKind(OBJ_BRUSH));
}

}  // namespace
}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

// A zero hwnd is accepted and gives a device context whose window is 0; ReleaseDC must then be
// passed 0 as well.
HDC GetDC(HWND hwnd) {
  if (hwnd != 0 && !FindWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->window = hwnd;
  return DeviceContexts().Add(std::move(dc), HandleKind::DeviceContext);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  // Paint device contexts are refused because EndPaint frees them. Memory device contexts are
  // refused too, as is a window that does not match the one the context was made for.
  if (!dc || dc->paint || dc->memory || dc->window != hwnd) return 0;
  FreeDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  return dc ? dc->window : 0;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = FindWindow(hwnd);
  if (!w || !ps) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  *ps = PAINTSTRUCT{};
  // The erase flag is read before it is cleared. Clearing both flags is what validates the area,
  // so a second BeginPaint gets an empty rcPaint.
  const bool erase = w->eraseUpdate;
  ps->rcPaint = w->hasUpdate ? w->update : RECT{};
  w->hasUpdate = false;
  w->eraseUpdate = false;
  auto dc = std::make_unique<DeviceContext>();
  dc->window = hwnd;
  dc->paint = true;
  ps->hdc = DeviceContexts().Add(std::move(dc), HandleKind::DeviceContext);
  // The context is registered before WM_ERASEBKGND so the handler can draw with ps->hdc. A nonzero
  // reply means the background was erased, which leaves fErase FALSE.
  if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, ps->hdc, 0) ? FALSE : TRUE;
  return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  DeviceContext* dc = FindDC(ps->hdc);
  // Only a paint context is freed; any other handle is left alone, yet the call still returns
  // TRUE.
  if (dc && dc->paint) FreeDC(ps->hdc);
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  // Brushes are made on first request and cached for the process. For example, GRAY_BRUSH (2)
  // reads kGrey[2] = 128 and gets RGB(128, 128, 128). NULL_BRUSH is flagged null, so BrushColor
  // refuses it.
  static std::array<HGDIOBJ, 6> brushes{};
  if (index == DEFAULT_PALETTE) return StockPalette();
  if (index < WHITE_BRUSH || index > NULL_BRUSH) return 0;
  if (!brushes[static_cast<std::size_t>(index)]) {
    static constexpr BYTE kGrey[] = {255, 192, 128, 64, 0, 0};
    const BYTE g = kGrey[index];
    brushes[static_cast<std::size_t>(index)] =
        MakeStockBrush(MakeColorRef(g, g, g), index == NULL_BRUSH);
  }
  return brushes[static_cast<std::size_t>(index)];
}

DWORD GetSysColor(int index) {
  return SystemColor(index);
}

HBRUSH GetSysColorBrush(int index) {
  // The 31 slots match the 1 to 31 range that BrushColor accepts as system-colour handles.
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return 0;
  HBRUSH& slot = brushes[static_cast<std::size_t>(index)];
  if (!slot) slot = MakeStockBrush(SystemColor(index), false);
  return slot;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return GdiObjects().Add(std::make_unique<Brush>(color & 0xFFFFFF, false), GdiKind(OBJ_BRUSH));
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = FindGdiObject(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects are checked before selection counts, so a selected stock object still "deletes"
  // successfully.
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;
  GdiObjects().Remove(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (GdiObject* o = FindGdiObject(object)) return o->type;
  if (DeviceContext* dc = FindDC(object)) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = FindDC(hdc);
  Window* w = WindowOfDC(hdc);
  COLORREF color;
  if (!dc || (!w && !dc->memory) || !rect) return 0;
  // An unknown handle gives 0. A null brush, or any other GDI object BrushColor refuses, succeeds
  // and draws nothing.
  if (!BrushColor(brush, &color)) return FindGdiObject(brush) ? 1 : 0;
  if (w) {
    backend::FillRectangle(*w, *rect, color);
    return 1;
  }
  // A memory device context: fill its bitmap.
  Bitmap* b = FindBitmap(dc->bitmap ? dc->bitmap : StockBitmap());
  if (!b) return 0;
  // Clipping to the bitmap: rect {-5, 0, 10, 4} on an 8-pixel-wide bitmap becomes left 0, right 8.
  const int left = std::max<int>(rect->left, 0), right = std::min<int>(rect->right, b->width);
  const int top = std::max<int>(rect->top, 0), bottom = std::min<int>(rect->bottom, b->height);
  if (left >= right) return 1;
  // Swaps the low and high colour bytes for WriteRow: 0x0000FF becomes 0xFF0000. An empty vertical
  // range simply skips the loop.
  const std::uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(right - left), rgb);
  for (int y = top; y < bottom; ++y) WriteRow(*b, left, y, right - left, row.data());
  return 1;
}
