// Bitmap memory: making bitmaps of a checked shape, and reading and writing
// rows of pixels as colours whatever the bitmap's format.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/internal/objects.h"

namespace platform::internal {

// The largest bitmaps made: a side of 32767 pixels and 2^26 pixels in all
// (256 MB at 32 bits per pixel).
inline constexpr int kMaxBitmapSide = 32767;
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

struct BitmapShape {
  int width = 0;
  int height = 0;  // rows, positive
  int bitsPixel = 0;
  bool topDown = false;
  // BI_RGB (16 bpp: 5-5-5; 32 bpp: 8-8-8) or BI_BITFIELDS with `masks`.
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
};

// True for a shape MakeBitmap accepts: sides 1..kMaxBitmapSide, at most
// kMaxBitmapPixels, 1/4/8/16/24/32 bits, bit fields only at 16 or 32 bits
// with three nonzero, contiguous, non-overlapping masks inside the pixel.
bool ValidShape(const BitmapShape& shape);
// A bitmap of that shape with zeroed pixels and the colour table (cut to
// 2^bpp entries; dropped above 8 bpp); nullptr for an invalid shape or when
// the memory cannot be had.
std::unique_ptr<Bitmap> MakeBitmap(const BitmapShape& shape, std::vector<RGBQUAD> colors);
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap);

// Row y (0 the top row as seen) of the bitmap's memory.
std::uint8_t* RowOf(const Bitmap& bitmap, int y);
// Colours (0x00RRGGBB) of pixels [x, x + count) of row y; the range must lie
// inside the bitmap. Indices beyond the colour table read as black; 16- and
// 32-bit channels narrower than 8 bits are widened by repeating their bits.
void ReadRow(const Bitmap& bitmap, int x, int y, int count, std::uint32_t* rgb);
// Writes colours to the pixels; bitmaps of 8 bits or fewer take the nearest
// colour-table entry.
void WriteRow(Bitmap& bitmap, int x, int y, int count, const std::uint32_t* rgb);

inline COLORREF RgbToColorRef(std::uint32_t rgb) {
  return MakeColorRef(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                      static_cast<BYTE>(rgb));
}

// Decodes a Windows bitmap file (bmpfile.cpp); nullptr when it is malformed
// or unsupported. A DIB section keeps the file's depth and colour table;
// otherwise the result is a 32-bit device bitmap.
std::unique_ptr<Bitmap> DecodeBitmapFile(std::span<const std::uint8_t> bytes, bool dibSection);

}  // namespace platform::internal
