/*
 * Turns a bitmap file into a region covering its pixels that are not of the transparent colour.
 * BitmapToRegion loads the picture, copies it into a 32-bit device-independent section, and scans
 * each row into runs of consecutive non-transparent pixels, each becoming a one-pixel-high
 * rectangle. Batch gathers these rectangles in a movable memory block, turns every full batch into
 * a region and ORs it into the result, so no single region is built from more than kBatchLimit
 * rectangles. Any failure to load, create a device context or section, or grow the batch yields 0;
 * the picture, palette and device contexts are released on every path.
 */
#include "glwindow/controls/bitmapregion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "glwindow/controls/loadbmp.h"

namespace {

// Each time the batch reaches this many rectangles, it is turned into a region and emptied.
constexpr DWORD kBatchLimit = 2000;
// Starting left and top here and right and bottom at 0 lets the first added rectangle set the
// bound through min and max.
constexpr LONG kNoBound = 2147483647;

// The region-data header followed by room for `room` rectangles.
DWORD BlockBytes(DWORD room) {
  return static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * room);
}

// The rectangle batch: a region-data header and room for `room` rectangles
// in a movable block, locked while rectangles are added.
class Batch {
 public:
  // Must succeed before Add or Flush; if it fails, data_ is null and the caller adds nothing.
  bool Open() {
    block_ = GlobalAlloc(GMEM_MOVEABLE, BlockBytes(room_));
    data_ = block_ ? static_cast<RGNDATA*>(GlobalLock(block_)) : nullptr;
    if (!data_) return false;
    data_->rdh.dwSize = sizeof(RGNDATAHEADER);
    data_->rdh.iType = RDH_RECTANGLES;
    data_->rdh.nRgnSize = 0;
    Reset();
    return true;
  }
  ~Batch() {
    if (data_) GlobalUnlock(block_);
    if (block_) GlobalFree(block_);
  }

  // Adds a run; false when the block could not grow.
  bool Add(LONG left, LONG top, LONG right, LONG bottom, HRGN& result) {
    // A movable block is unlocked before it is resized; data_ is cleared first so the destructor
    // does not unlock it a second time if the resize or the new lock fails.
    if (data_->rdh.nCount >= room_) {
      GlobalUnlock(block_);
      data_ = nullptr;
      room_ += ALLOC_UNIT;
      if (!GlobalReAlloc(block_, BlockBytes(room_), GMEM_MOVEABLE)) return false;
      data_ = static_cast<RGNDATA*>(GlobalLock(block_));
      if (!data_) return false;
    }
    const RECT run{left, top, right, bottom};
    // Rectangle number nCount goes right after the header and the nCount rectangles before it.
    std::memcpy(reinterpret_cast<char*>(data_) + BlockBytes(data_->rdh.nCount), &run, sizeof run);
    RECT& bound = data_->rdh.rcBound;
    bound.left = std::min(bound.left, left);
    bound.top = std::min(bound.top, top);
    bound.right = std::max(bound.right, right);
    bound.bottom = std::max(bound.bottom, bottom);
    // After a full batch, the count starts again at 0 in the same block, which keeps its grown
    // room.
    if (++data_->rdh.nCount == kBatchLimit) {
      Flush(result);
      Reset();
    }
    return true;
  }

  // Makes a region of the batch and merges it into `result`.
  void Flush(HRGN& result) {
    // The first region made becomes the result itself; each later one is ORed in and then deleted.
    const HRGN part = ExtCreateRegion(nullptr, BlockBytes(room_), data_);
    if (!part) return;
    if (!result) {
      result = part;
      return;
    }
    CombineRgn(result, result, part, RGN_OR);
    DeleteObject(part);
  }

 private:
  void Reset() {
    data_->rdh.nCount = 0;
    data_->rdh.rcBound = RECT{kNoBound, kNoBound, 0, 0};
  }

  HGLOBAL block_ = 0;
  RGNDATA* data_ = nullptr;
  DWORD room_ = ALLOC_UNIT;
};

}  // namespace

HRGN BitmapToRegion(const std::string& BmpName, COLORREF TransColor, BYTE Tolerance) {
  HPALETTE pal = 0;
  const HBITMAP picture = LoadBMPFromFile(BmpName, pal);
  if (!picture) return 0;
  auto release = [&] {
    DeleteObject(pal);
    DeleteObject(picture);
  };
  const HDC memDC = CreateCompatibleDC(0);
  if (!memDC) {
    release();
    return 0;
  }
  BITMAP size;
  GetObjectA(picture, sizeof size, &size);
  const LONG w = size.bmWidth, h = size.bmHeight;

  // The working copy: 32 bits per pixel, bottom-up.
  BITMAPINFO info;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP copy = CreateDIBSection(memDC, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (!copy) {
    DeleteDC(memDC);
    release();
    return 0;
  }
  const HGDIOBJ oldCopy = SelectObject(memDC, copy);

  if (const HDC pictureDC = CreateCompatibleDC(memDC)) {
    const HGDIOBJ oldPicture = SelectObject(pictureDC, picture);
    const HPALETTE oldPal = SelectPalette(pictureDC, pal, TRUE);
    RealizePalette(pictureDC);
    BitBlt(memDC, 0, 0, w, h, pictureDC, 0, 0, SRCCOPY);
    SelectPalette(pictureDC, oldPal, FALSE);
    SelectObject(pictureDC, oldPicture);
    DeleteDC(pictureDC);
  }

  BITMAP copyInfo;
  GetObjectA(copy, sizeof copyInfo, &copyInfo);
  LONG stride = copyInfo.bmWidthBytes;
  // Device-independent rows are padded to whole 4-byte units; at 32 bits per pixel a 7-pixel row
  // is 28 bytes and needs no padding.
  if (stride % 4) stride += 4 - stride % 4;

  // The colour range only widens upward from the transparent colour, capped at 255: magenta
  // (255,0,255) with tolerance 10 matches red 255, green 0 to 10, blue 255.
  const std::uint32_t lr = TransColor & 0xFF, lg = (TransColor >> 8) & 0xFF,
                      lb = (TransColor >> 16) & 0xFF;
  const std::uint32_t hr = std::min<std::uint32_t>(255, lr + Tolerance),
                      hg = std::min<std::uint32_t>(255, lg + Tolerance),
                      hb = std::min<std::uint32_t>(255, lb + Tolerance);
  auto transparent = [&](std::uint32_t pixel) {
    // A 32-bit pixel is stored as blue, green, red, unused, so read as a little-endian word blue
    // is the low byte, the reverse of COLORREF.
    const std::uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    return r >= lr && r <= hr && g >= lg && g <= hg && b >= lb && b <= hb;
  };

  HRGN result = 0;
  Batch batch;
  bool complete = batch.Open();
  // The copy is stored bottom-up: its last stored row is the picture's top.
  const auto* row =
      static_cast<const std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(h - 1) * stride;
  // y counts picture rows from the top while the row pointer moves down through memory.
  for (LONG y = 0; complete && y < h; ++y, row -= stride) {
    LONG x = 0;
    while (complete && x < w) {
      const LONG x0 = x;
      // For the row opaque, opaque, transparent, opaque (w = 4), the runs are x 0 to 2 and x 3 to
      // 4.
      for (; x < w; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
        if (transparent(pixel)) break;
      }
      // An empty run (the pixel at x0 is transparent) adds nothing.
      if (x > x0) complete = batch.Add(x0, y, x, y + 1, result);
      ++x;  // past the transparent pixel that ended the run
    }
  }
  if (complete) {
    // Adds the rectangles left over since the last full batch.
    batch.Flush(result);
  } else if (result) {
    // The batch could not grow: a partial region would cut the picture
    // wrongly, so none is given.
    DeleteObject(result);
    result = 0;
  }

  // The copy is taken out of the device context before it is deleted, since a bitmap still
  // selected into a device context cannot be deleted.
  SelectObject(memDC, oldCopy);
  DeleteObject(copy);
  DeleteDC(memDC);
  release();
  return result;
}
