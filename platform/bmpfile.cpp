// Windows bitmap files: the headers are checked here, so that nothing is
// allocated for a size the file cannot back; SDL2 decodes the pixels (RLE
// included); the result becomes a bitmap in the file's own depth, with its
// colour table, or a 32-bit device bitmap.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/internal/pixels.h"
#include "platform/internal/whole_file.h"

namespace platform::internal {
namespace {

// Bigger files are refused before reading: the largest picture accepted
// needs 256 MB of pixels.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 29;

constexpr std::size_t kFileHeader = 14;

// RLE lets a few bytes claim a huge picture (skips and end-of-bitmap leave
// pixels unwritten). Runs alone give at most 255 pixels per 2 bytes, so a
// large picture with less than a byte per 256 pixels is refused as a
// decompression bomb rather than decoded. Decoding holds about six bytes per
// pixel (the decoded indices and the bitmap's own pixels), so beyond 8
// million pixels the file must also hold a byte per 8 pixels: what a load
// holds stays within 48 MB + 48 times the file's size, however much the
// file claims.
constexpr std::int64_t kRleAnySize = std::int64_t{1} << 20;
constexpr std::int64_t kRlePixelsPerByte = 256;
constexpr std::int64_t kRleFreePixels = std::int64_t{8} << 20;
constexpr std::int64_t kRleBoundedPixelsPerByte = 8;

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}

// What the headers say, once checked.
struct Layout {
  BitmapShape shape;
  std::size_t colors = 0;  // colour-table entries to keep (<= 8 bpp)
};

bool ReadLayout(std::span<const std::uint8_t> b, Layout& out) {
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t offBits = U32(b, 10);
  const std::uint32_t headerSize = U32(b, 14);
  switch (headerSize) {
    case 12:   // core
    case 40:   // info
    case 52:   // info with RGB masks
    case 56:   // info with RGBA masks
    case 108:  // V4
    case 124:  // V5
      break;
    default:
      return false;
  }
  if (b.size() < kFileHeader + headerSize) return false;
  BitmapShape& s = out.shape;
  std::int64_t height;
  std::uint32_t planes, clrUsed = 0;
  std::size_t entrySize = 4;
  if (headerSize == 12) {
    s.width = static_cast<int>(U16(b, 18));
    height = U16(b, 20);
    planes = U16(b, 22);
    s.bitsPixel = static_cast<int>(U16(b, 24));
    s.compression = BI_RGB;
    entrySize = 3;
    if (s.bitsPixel != 1 && s.bitsPixel != 4 && s.bitsPixel != 8 && s.bitsPixel != 24) return false;
  } else {
    s.width = static_cast<std::int32_t>(U32(b, 18));
    height = static_cast<std::int32_t>(U32(b, 22));
    planes = U16(b, 26);
    s.bitsPixel = static_cast<int>(U16(b, 28));
    s.compression = U32(b, 30);
    clrUsed = U32(b, 46);
  }
  if (planes != 1 || height == 0) return false;
  s.topDown = height < 0;
  s.height = static_cast<int>(std::min<std::int64_t>(height < 0 ? -height : height, INT32_MAX));

  std::size_t tableAt = kFileHeader + headerSize;
  const DWORD compression = s.compression;
  switch (compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
    case BI_RLE4:
      // Compressed pictures are stored bottom-up only, as Win32 requires.
      if (s.topDown || s.bitsPixel != (compression == BI_RLE8 ? 8 : 4)) return false;
      s.compression = BI_RGB;  // what the decoded bitmap holds
      break;
    case BI_BITFIELDS:
      if (headerSize == 40) {
        if (b.size() < tableAt + 12) return false;
        tableAt += 12;
      }
      for (int i = 0; i < 3; ++i)
        s.masks[i] = U32(b, kFileHeader + 40 + 4 * static_cast<std::size_t>(i));
      break;
    default:
      return false;
  }
  if (!ValidShape(s)) return false;

  if (offBits < tableAt || offBits >= b.size()) return false;
  if (s.bitsPixel <= 8) {
    // The declared table, cut to what lies before the pixels.
    const std::size_t full = std::size_t{1} << s.bitsPixel;
    const std::size_t declared = clrUsed == 0 ? full : std::min<std::size_t>(clrUsed, full);
    out.colors = std::min(declared, (offBits - tableAt) / entrySize);
  }
  const std::int64_t pixels = static_cast<std::int64_t>(s.width) * s.height;
  const std::int64_t rleBytes = static_cast<std::int64_t>(b.size() - offBits);
  if ((compression == BI_RLE8 || compression == BI_RLE4) && pixels > kRleAnySize &&
      (pixels > kRlePixelsPerByte * rleBytes ||
       pixels > kRleFreePixels + kRleBoundedPixelsPerByte * rleBytes))
    return false;
  if (compression == BI_RGB || compression == BI_BITFIELDS) {
    const std::int64_t stride = (static_cast<std::int64_t>(s.width) * s.bitsPixel + 31) / 32 * 4;
    if (static_cast<std::int64_t>(offBits) + stride * s.height >
        static_cast<std::int64_t>(b.size()))
      return false;
  }
  return true;
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The surface's pixels in the bitmap's layout. SDL widens 1- and 4-bit
// pictures to one byte per index and keeps 16-, 24- and 32-bit pixels as
// stored in the file (with the masks it reports).
bool CopyPixels(const SDL_Surface& surface, Bitmap& b) {
  const SDL_PixelFormat& f = *surface.format;
  const auto* base = static_cast<const std::uint8_t*>(surface.pixels);
  if (b.bitsPixel <= 8) {
    if (f.BytesPerPixel != 1 || !f.palette) return false;
    for (int y = 0; y < b.height; ++y) {
      const std::uint8_t* in =
          base + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.pitch);
      std::uint8_t* row = RowOf(b, y);
      const unsigned mask = (1u << b.bitsPixel) - 1u;
      for (int x = 0; x < b.width; ++x) {
        const unsigned index = in[x] & mask;
        switch (b.bitsPixel) {
          case 8:
            row[x] = static_cast<std::uint8_t>(index);
            break;
          case 4:
            row[x >> 1] = static_cast<std::uint8_t>(row[x >> 1] | (index << (x & 1 ? 0 : 4)));
            break;
          default:
            row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (index << (7 - (x & 7))));
            break;
        }
      }
    }
    return true;
  }
  if (f.BytesPerPixel * 8 != b.bitsPixel) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(b.width) * f.BytesPerPixel;
  for (int y = 0; y < b.height; ++y)
    std::memcpy(RowOf(b, y),
                base + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.pitch),
                rowBytes);
  return true;
}

}  // namespace

std::unique_ptr<Bitmap> DecodeBitmapFile(std::span<const std::uint8_t> bytes, bool dibSection) {
  Layout layout;
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) || !ReadLayout(bytes, layout))
    return nullptr;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!source) return nullptr;
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(SDL_LoadBMP_RW(source, 1));
  if (!surface || surface->w != layout.shape.width || surface->h != layout.shape.height)
    return nullptr;

  // The bitmap takes the masks SDL decoded with; for 16 and 32 bits they are
  // the file's (or its format's defaults).
  BitmapShape shape = layout.shape;
  shape.topDown = false;
  const SDL_PixelFormat& f = *surface->format;
  if (shape.bitsPixel == 16 || shape.bitsPixel == 32) {
    shape.masks[0] = f.Rmask;
    shape.masks[1] = f.Gmask;
    shape.masks[2] = f.Bmask;
    const bool standard = shape.bitsPixel == 16
                              ? f.Rmask == 0x7C00 && f.Gmask == 0x03E0 && f.Bmask == 0x001F
                              : f.Rmask == 0xFF0000 && f.Gmask == 0xFF00 && f.Bmask == 0xFF;
    shape.compression = standard ? BI_RGB : BI_BITFIELDS;
  } else if (shape.bitsPixel == 24 &&
             (f.Rmask != 0xFF0000 || f.Gmask != 0xFF00 || f.Bmask != 0xFF)) {
    return nullptr;
  }
  std::vector<RGBQUAD> colors(layout.colors);
  if (f.palette) {
    const std::size_t known = std::min(colors.size(), static_cast<std::size_t>(f.palette->ncolors));
    for (std::size_t i = 0; i < known; ++i) {
      colors[i].rgbRed = f.palette->colors[i].r;
      colors[i].rgbGreen = f.palette->colors[i].g;
      colors[i].rgbBlue = f.palette->colors[i].b;
    }
  }
  auto bitmap = MakeBitmap(shape, std::move(colors));
  if (!bitmap || !CopyPixels(*surface, *bitmap)) return nullptr;
  bitmap->dib = true;
  if (dibSection) return bitmap;

  BitmapShape device;
  device.width = shape.width;
  device.height = shape.height;
  device.bitsPixel = 32;
  auto converted = MakeBitmap(device, {});
  if (!converted) return nullptr;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(shape.width));
  for (int y = 0; y < shape.height; ++y) {
    ReadRow(*bitmap, 0, y, shape.width, row.data());
    WriteRow(*converted, 0, y, shape.width, row.data());
  }
  return converted;
}

}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT load) {
  if (type != IMAGE_BITMAP || !(load & LR_LOADFROMFILE) || !name || IS_INTRESOURCE(name) ||
      cx != 0 || cy != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(name, kMaxFileBytes, bytes) != FileRead::Read) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  auto bitmap = DecodeBitmapFile(bytes, (load & LR_CREATEDIBSECTION) != 0);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddBitmap(std::move(bitmap));
}
