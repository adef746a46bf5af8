// Memory device contexts, object selection and block transfers between
// bitmaps and onto windows.
#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/internal/pixels.h"

namespace platform::internal {

// Drops the selection counts this context holds on its bitmap and palette, so that those objects
// can be selected into another context, and then frees the handle. An unknown handle does nothing.
void FreeDC(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return;
  if (GdiObject* b = FindBitmap(dc->bitmap)) --b->selections;
  if (GdiObject* p = FindPalette(dc->palette)) --p->selections;
  DeviceContexts().Remove(hdc);
}

namespace {

// A memory context whose bitmap field is 0 reports the stock bitmap. Callers therefore never have
// to treat "nothing selected" as a separate case.
const Bitmap* SelectedBitmap(const DeviceContext& dc) {
  return FindBitmap(dc.bitmap ? dc.bitmap : StockBitmap());
}

// Same pixel layout and colours: rows can be copied byte for byte.
bool SameFormat(const Bitmap& a, const Bitmap& b) {
  // Below 8 bits per pixel, several pixels share a byte, so the byte offset x * bytes cannot
  // address them. Such bitmaps always take the ReadRow/WriteRow path.
  if (a.bitsPixel != b.bitsPixel || a.bitsPixel < 8) return false;
  // Two 8-bit bitmaps match only if they have the same number of entries and each entry has the
  // same red, green and blue (rgbReserved is ignored). Then equal indexes mean equal colours and
  // can be copied as they are.
  if (a.bitsPixel == 8)
    return a.colors.size() == b.colors.size() &&
           std::equal(a.colors.begin(), a.colors.end(), b.colors.begin(),
                      [](const RGBQUAD& p, const RGBQUAD& q) {
                        return p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen &&
                               p.rgbBlue == q.rgbBlue;
                      });
  // 24-bit pixels have one fixed layout; for any other depth the three channel masks must be
  // equal.
  return a.bitsPixel == 24 || std::equal(a.masks, a.masks + 3, b.masks);
}

// Cuts the block to lie inside [0, limit) on one axis, moving both ends.
void Clip(int& from, int& to, int& length, int limit) {
  // A negative start moves both ends. For example, from = -3, to = 10, length = 8 becomes from =
  // 0, to = 13, length = 5.
  if (from < 0) {
    to -= from;
    length += from;
    from = 0;
  }
  // The far edge only shortens the length. For from = 95, length = 8, limit = 100 the length
  // becomes 5. When from is at or past the limit the length goes to zero or below, and BitBlt
  // treats that as nothing to copy.
  length = std::min(length, limit - from);
}

}  // namespace
}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

// The reference context is only checked for validity. The new context is a memory context with no
// bitmap, so it starts on the stock bitmap.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != 0 && !FindDC(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->memory = true;
  return DeviceContexts().Add(std::move(dc), HandleKind::DeviceContext);
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  // Only memory contexts can be deleted here; window contexts are refused.
  if (!dc || !dc->memory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FreeDC(hdc);
  return TRUE;
}

// Only bitmaps and brushes can be selected. Any other object type gives 0 without setting a last
// error.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = FindDC(hdc);
  GdiObject* o = FindGdiObject(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->type) {
    case OBJ_BITMAP: {
      if (!dc->memory) return 0;
      const HBITMAP previous = dc->bitmap ? dc->bitmap : StockBitmap();
      // Selecting the bitmap that is already current returns it and leaves the counts alone.
      // Without this step, the selections > 0 test below would refuse a bitmap this same context
      // already holds.
      if (previous == object) return previous;
      // A bitmap can be selected into one device context at a time (the
      // stock bitmap into any number).
      if (!o->stock && o->selections > 0) return 0;
      // The stock bitmap is stored as 0 and is never counted, so only a real previous bitmap gives
      // up its count.
      if (Bitmap* old = FindBitmap(dc->bitmap)) --old->selections;
      if (o->stock) {
        dc->bitmap = 0;
      } else {
        dc->bitmap = object;
        ++o->selections;
      }
      return previous;
    }
    case OBJ_BRUSH: {
      // Brushes carry no selection count and can sit in any number of contexts. With no brush set,
      // the stock white brush is reported as the previous one.
      const HBRUSH previous = dc->brush ? dc->brush : GetStockObject(WHITE_BRUSH);
      dc->brush = object;
      return previous;
    }
    default:
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = FindDC(hdc);
  if (!dc) return 0;
  switch (type) {
    case OBJ_BITMAP:
      return dc->memory ? (dc->bitmap ? dc->bitmap : StockBitmap()) : 0;
    case OBJ_PAL:
      return dc->palette ? dc->palette : StockPalette();
    case OBJ_BRUSH:
      return dc->brush ? dc->brush : GetStockObject(WHITE_BRUSH);
    default:
      return 0;
  }
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  DeviceContext* dc = FindDC(hdc);
  // dc->bitmap is read directly, not through SelectedBitmap, so a context on the stock bitmap
  // yields 0.
  if (!dc || !dc->memory || !colors) return 0;
  const Bitmap* b = FindBitmap(dc->bitmap);
  if (!b || !b->dib || b->bitsPixel > 8) return 0;
  const auto size = static_cast<UINT>(b->colors.size());
  if (start >= size) return 0;
  // The copy is cut at the end of the table. For example, 256 entries with start = 250 and count =
  // 10 copy 6 entries.
  const UINT n = std::min(count, size - start);
  std::copy(b->colors.begin() + start, b->colors.begin() + start + n, colors);
  return n;
}

BOOL BitBlt(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  DeviceContext* src = FindDC(hdcSrc);
  DeviceContext* dst = FindDC(hdcDest);
  // Only SRCCOPY from a memory context is supported; the destination may be a memory context or a
  // window.
  if (!src || !dst || rop != SRCCOPY || !src->memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Bitmap* from = SelectedBitmap(*src);
  // SelectedBitmap hands back a const pointer, but the destination bitmap is written to.
  Bitmap* to = dst->memory ? const_cast<Bitmap*>(SelectedBitmap(*dst)) : nullptr;
  Window* window = dst->memory ? nullptr : FindWindow(dst->window);
  if (!from || (!to && !window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Clip to the source, then to the destination.
  Clip(x1, x, cx, from->width);
  Clip(y1, y, cy, from->height);
  // The block is clipped to the source first, then to the destination, and each step shifts the
  // partner coordinate. For example, x1 = -2, x = 5, cx = 10 becomes x1 = 0, x = 7, cx = 8 before
  // the destination width is applied.
  Clip(x, x1, cx, to ? to->width : window->width);
  Clip(y, y1, cy, to ? to->height : window->height);
  if (cx <= 0 || cy <= 0) return TRUE;

  if (to) {
    // Within one bitmap, a block moving down is copied from its last row up.
    const bool reverse = from == to && y > y1;
    const bool bytewise = SameFormat(*from, *to);
    const int bytes = from->bitsPixel / 8;
    // The buffer is allocated only when pixels must be converted, one 32-bit value per pixel.
    std::vector<std::uint32_t> row(bytewise ? 0 : static_cast<std::size_t>(cx));
    for (int i = 0; i < cy; ++i) {
      const int r = reverse ? cy - 1 - i : i;
      if (bytewise) {
        // The byte width is taken from the source, which SameFormat has already shown equals the
        // destination's.
        std::memmove(RowOf(*to, y + r) + static_cast<std::ptrdiff_t>(x) * bytes,
                     RowOf(*from, y1 + r) + static_cast<std::ptrdiff_t>(x1) * bytes,
                     static_cast<std::size_t>(cx) * static_cast<std::size_t>(bytes));
      } else {
        ReadRow(*from, x1, y1 + r, cx, row.data());
        WriteRow(*to, x, y + r, cx, row.data());
      }
    }
    return TRUE;
  }
  // For a window, the whole block is gathered in row order with a stride of cx and passed to the
  // backend in one call.
  std::vector<std::uint32_t> block(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
  for (int r = 0; r < cy; ++r)
    ReadRow(*from, x1, y1 + r, cx,
            block.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cx));
  backend::PutPixels(*window, x, y, cx, cy, block.data());
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = FindDC(hdc);
  // Only memory contexts can be read. Coordinates outside the selected bitmap give CLR_INVALID.
  if (!dc || !dc->memory) return CLR_INVALID;
  const Bitmap* b = SelectedBitmap(*dc);
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
  std::uint32_t rgb;
  ReadRow(*b, x, y, 1, &rgb);
  return RgbToColorRef(rgb);
}
