// Bitmaps: DIB sections, the stock bitmap, pixel rows in every format and
// GetObjectA.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/internal/pixels.h"

namespace platform::internal {
namespace {

// Accepts a mask only if it is nonzero, fits in `bits` bits and is one run of ones. For example,
// 0x03E0 shifted down by its 5 trailing zeros gives 0x1F, and 0x1F & 0x20 is 0, so it passes. 0x5
// gives 5 & 6 = 4, so it fails.
bool ValidMask(DWORD mask, int bits) {
  if (mask == 0) return false;
  // Shifting a 32-bit mask by 32 would be undefined, so the width check is skipped for 32 bits.
  if (bits < 32 && (mask >> bits) != 0) return false;
  const DWORD run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;  // one block of ones
}

// Masks for BI_RGB pictures: 5-5-5 for 16 bits and 8-8-8 for every other depth.
void DefaultMasks(int bitsPixel, DWORD masks[3]) {
  if (bitsPixel == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
}

// One colour channel of a packed pixel.
struct Channel {
  // The bit position of the mask's lowest set bit. Masks reaching here have passed ValidMask, so
  // the `bits` ones run upward from here.
  int shift = 0;
  int bits = 0;
  explicit Channel(DWORD mask)
      : shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
  // Scales the channel to 0..255. Channels of 8 bits or more keep their top 8 bits.
  std::uint32_t Read(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    std::uint32_t q = (pixel >> shift) & ((bits >= 32 ? 0u : (1u << bits)) - 1u);
    if (bits >= 8) return q >> (bits - 8);
    // Narrow channels are widened by repeating their bits from the top, so
    // that full intensity stays full (31 of 5 bits is 255).
    std::uint32_t out = 0;
    // Worked example for 5 bits with q = 16: q << 8 >> 5 is 128, and 128 | (128 >> 5) = 132.
    for (int filled = 0; filled < 8; filled += bits) out |= (q << 8 >> bits) >> filled;
    return out & 0xFF;
  }
  // Scales 0..255 to the channel's width by dropping or adding low bits, then moves it into place.
  // For example, 255 becomes 31 in 5 bits and 1020 in 10 bits.
  std::uint32_t Write(std::uint32_t value) const {
    if (bits == 0) return 0;
    const std::uint32_t q = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return q << shift;
  }
};

// Packs an entry as 0x00RRGGBB, the form ReadRow returns and WriteRow takes.
std::uint32_t Quad(const RGBQUAD& q) {
  return (static_cast<std::uint32_t>(q.rgbRed) << 16) |
         (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

// Picks the entry with the smallest squared RGB distance. On a tie the first entry wins, an exact
// match stops the search, and an empty table yields index 0.
std::uint8_t Nearest(const std::vector<RGBQUAD>& colors, std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const long dr = static_cast<long>((rgb >> 16) & 0xFF) - colors[i].rgbRed;
    const long dg = static_cast<long>((rgb >> 8) & 0xFF) - colors[i].rgbGreen;
    const long db = static_cast<long>(rgb & 0xFF) - colors[i].rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Little-endian load of 1 to 4 bytes. For example, the bytes 1F 7C give 0x7C1F.
std::uint32_t Load(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

void Store(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Sides must be within kMaxBitmapSide and the area within kMaxBitmapPixels; the area is computed
// in 64 bits so the product cannot overflow. Paletted and 24-bit pictures take only BI_RGB. 16-
// and 32-bit pictures take BI_RGB, or BI_BITFIELDS with three valid masks.
bool ValidShape(const BitmapShape& s) {
  if (s.width < 1 || s.height < 1 || s.width > kMaxBitmapSide || s.height > kMaxBitmapSide)
    return false;
  if (static_cast<std::int64_t>(s.width) * s.height > kMaxBitmapPixels) return false;
  switch (s.bitsPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
      return s.compression == BI_RGB;
    case 16:
    case 32:
      break;
    default:
      return false;
  }
  if (s.compression == BI_RGB) return true;
  if (s.compression != BI_BITFIELDS) return false;
  for (int i = 0; i < 3; ++i)
    if (!ValidMask(s.masks[i], s.bitsPixel)) return false;
  // The three channels may not share any bit.
  return (s.masks[0] & s.masks[1]) == 0 && (s.masks[0] & s.masks[2]) == 0 &&
         (s.masks[1] & s.masks[2]) == 0;
}

// Returns null on an invalid shape or a failed allocation. Pixels start zeroed, so paletted pixels
// start at index 0.
std::unique_ptr<Bitmap> MakeBitmap(const BitmapShape& s, std::vector<RGBQUAD> colors) {
  if (!ValidShape(s)) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = s.width;
  b->height = s.height;
  b->bitsPixel = s.bitsPixel;
  b->topDown = s.topDown;
  b->compression = s.compression;
  if (s.compression == BI_BITFIELDS)
    std::copy(s.masks, s.masks + 3, b->masks);
  else
    DefaultMasks(s.bitsPixel, b->masks);
  // Rows are padded to whole 32-bit words. For example, width 3 at 24 bits is (72 + 31) / 32 * 4 =
  // 12 bytes.
  const std::int64_t stride = (static_cast<std::int64_t>(s.width) * s.bitsPixel + 31) / 32 * 4;
  b->stride = static_cast<int>(stride);
  const auto bytes = static_cast<std::size_t>(stride * s.height);
  b->bits.reset(new (std::nothrow) std::uint8_t[bytes]);
  if (!b->bits) return nullptr;
  std::memset(b->bits.get(), 0, bytes);
  if (s.bitsPixel <= 8) {
    // A longer table is cut to 2^bits entries and a shorter one is kept as given. Pictures above 8
    // bits drop `colors` entirely.
    colors.resize(std::min<std::size_t>(colors.size(), std::size_t{1} << s.bitsPixel));
    b->colors = std::move(colors);
  }
  return b;
}

// A null bitmap gives handle 0; otherwise the object table takes ownership.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) {
  return bitmap ? GdiObjects().Add(std::move(bitmap), GdiKind(OBJ_BITMAP)) : 0;
}

// `y` counts rows from the top as shown. A bottom-up bitmap stores its last row first, so with
// height 10, y = 0 reads stored row 9.
std::uint8_t* RowOf(const Bitmap& b, int y) {
  const int stored = b.topDown ? y : b.height - 1 - y;
  return b.bits.get() + static_cast<std::size_t>(stored) * static_cast<std::size_t>(b.stride);
}

// Converts `count` pixels starting at column x of row y into 0x00RRGGBB values.
void ReadRow(const Bitmap& b, int x, int y, int count, std::uint32_t* rgb) {
  const std::uint8_t* row = RowOf(b, y);
  std::uint32_t table[256] = {};  // black beyond the colour table
  if (b.bitsPixel <= 8)
    for (std::size_t i = 0; i < b.colors.size(); ++i) table[i] = Quad(b.colors[i]);
  // Masking to 0xFF keeps every index inside the 256-entry table.
  auto color = [&](unsigned index) { return table[index & 0xFF]; };
  switch (b.bitsPixel) {
    case 1:
      for (int i = 0; i < count; ++i) {
        const int p = x + i;
        // The leftmost pixel is in the high bit. For example, p = 10 is in byte 1, at bit 7 - 2 =
        // 5.
        rgb[i] = color((row[p >> 3] >> (7 - (p & 7))) & 1u);
      }
      return;
    case 4:
      for (int i = 0; i < count; ++i) {
        const int p = x + i;
        // Even pixels are in the high nibble and odd pixels in the low nibble.
        rgb[i] = color((row[p >> 1] >> (p & 1 ? 0 : 4)) & 0xFu);
      }
      return;
    case 8:
      for (int i = 0; i < count; ++i) rgb[i] = color(row[x + i]);
      return;
    case 24:
      // Pixels are stored blue, green, red, so a little-endian load already gives 0x00RRGGBB.
      for (int i = 0; i < count; ++i) rgb[i] = Load(row + (x + i) * 3, 3);
      return;
    default:
      break;
  }
  const int bytes = b.bitsPixel / 8;
  // Fast path for the standard 8-8-8 masks: copy the word and drop its top byte.
  if (bytes == 4 && b.masks[0] == 0xFF0000 && b.masks[1] == 0xFF00 && b.masks[2] == 0xFF) {
    for (int i = 0; i < count; ++i) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + (x + i) * 4, 4);
      rgb[i] = pixel & 0xFFFFFF;
    }
    return;
  }
  // Remaining case: 16-bit pixels and 32-bit pixels with other masks, decoded channel by channel.
  const Channel r(b.masks[0]), g(b.masks[1]), bl(b.masks[2]);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t v = Load(row + (x + i) * bytes, bytes);
    rgb[i] = (r.Read(v) << 16) | (g.Read(v) << 8) | bl.Read(v);
  }
}

// Inverse of ReadRow. Paletted pixels store the index of the nearest table colour.
void WriteRow(Bitmap& b, int x, int y, int count, const std::uint32_t* rgb) {
  std::uint8_t* row = RowOf(b, y);
  if (b.bitsPixel <= 8) {
    // Pictures repeat colours: remember the last match.
    std::uint32_t lastColor = 0;
    // lastColor starts at 0, so lastIndex is seeded with black's match. Leading black pixels then
    // skip the search.
    std::uint8_t lastIndex = Nearest(b.colors, 0);
    for (int i = 0; i < count; ++i) {
      if (rgb[i] != lastColor) {
        lastColor = rgb[i];
        lastIndex = Nearest(b.colors, rgb[i]);
      }
      const int p = x + i;
      if (b.bitsPixel == 8) {
        row[p] = lastIndex;
      } else if (b.bitsPixel == 4) {
        const int shift = p & 1 ? 0 : 4;
        // Clears only this pixel's nibble so its neighbour keeps its value.
        row[p >> 1] = static_cast<std::uint8_t>((row[p >> 1] & ~(0xF << shift)) |
                                                ((lastIndex & 0xF) << shift));
      } else {
        const int bit = 7 - (p & 7);
        row[p >> 3] =
            static_cast<std::uint8_t>((row[p >> 3] & ~(1 << bit)) | ((lastIndex & 1) << bit));
      }
    }
    return;
  }
  if (b.bitsPixel == 24) {
    // Store writes the low byte first, giving the blue, green, red order that ReadRow expects.
    for (int i = 0; i < count; ++i) Store(row + (x + i) * 3, 3, rgb[i]);
    return;
  }
  const int bytes = b.bitsPixel / 8;
  if (bytes == 4 && b.masks[0] == 0xFF0000 && b.masks[1] == 0xFF00 && b.masks[2] == 0xFF) {
    for (int i = 0; i < count; ++i) {
      // The unused top byte is always written as zero.
      const std::uint32_t pixel = rgb[i] & 0xFFFFFF;
      std::memcpy(row + (x + i) * 4, &pixel, 4);  // little-endian: blue first
    }
    return;
  }
  const Channel r(b.masks[0]), g(b.masks[1]), bl(b.masks[2]);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = rgb[i];
    Store(row + (x + i) * bytes, bytes,
          r.Write((c >> 16) & 0xFF) | g.Write((c >> 8) & 0xFF) | bl.Write(c & 0xFF));
  }
}

// Built once, on first use. It is a 1x1 monochrome bitmap whose zeroed pixel selects entry 0,
// `RGBQUAD{}` (black), with white as entry 1.
HBITMAP StockBitmap() {
  static const HBITMAP stock = [] {
    BitmapShape shape;
    shape.width = 1;
    shape.height = 1;
    shape.bitsPixel = 1;
    RGBQUAD white;
    white.rgbRed = white.rgbGreen = white.rgbBlue = 255;
    auto b = MakeBitmap(shape, {RGBQUAD{}, white});
    b->stock = true;
    return AddBitmap(std::move(b));
  }();
  return stock;
}

}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

// `*bits` is cleared first, so it is null after every failure. Only DIB_RGB_COLORS is accepted,
// and no file mapping section.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, &info->bmiHeader, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto* base = reinterpret_cast<const std::uint8_t*>(info);
  BitmapShape shape;
  shape.width = h.biWidth;
  shape.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  shape.bitsPixel = h.biBitCount;
  // A negative height means the rows are stored top row first.
  shape.topDown = h.biHeight < 0;
  shape.compression = h.biCompression;
  // The masks follow a 40-byte header and lie inside the longer ones: at
  // byte 40 either way.
  if (h.biCompression == BI_BITFIELDS) std::memcpy(shape.masks, base + 40, sizeof shape.masks);
  if (!ValidShape(shape)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<RGBQUAD> colors;
  if (shape.bitsPixel <= 8) {
    const DWORD full = 1u << shape.bitsPixel;
    // The colour table starts at biSize bytes from `info`. biClrUsed 0 means the full 2^bits
    // entries (16 at 4 bits); larger counts are capped there.
    colors.resize(h.biClrUsed == 0 ? full : std::min(h.biClrUsed, full));
    std::memcpy(colors.data(), base + h.biSize, colors.size() * sizeof(RGBQUAD));
  }
  auto bitmap = MakeBitmap(shape, std::move(colors));
  // The shape already passed ValidShape, so a null here comes from the pixel allocation.
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  bitmap->dib = true;
  // Taken before the move because `bitmap` is empty afterwards. The pixel array itself stays where
  // it is inside the stored object.
  void* memory = bitmap->bits.get();
  const HBITMAP handle = AddBitmap(std::move(bitmap));
  if (handle && bits) *bits = memory;
  return handle;
}

// With a null buffer, returns the size the object needs. Otherwise returns the bytes written, or
// 0. Palettes report their entry count as one WORD. Bitmaps fill a BITMAP, or a DIBSECTION when
// the bitmap is a DIB and the buffer has room.
int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  GdiObject* o = FindGdiObject(object);
  if (!o || size < 0) return 0;
  if (auto* p = dynamic_cast<Palette*>(o)) {
    if (!buffer) return sizeof(WORD);
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    const WORD count = static_cast<WORD>(p->entries.size());
    std::memcpy(buffer, &count, sizeof count);
    return sizeof(WORD);
  }
  auto* b = dynamic_cast<Bitmap*>(o);
  if (!b) return 0;
  const int needed =
      b->dib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
  if (!buffer) return needed;
  // A buffer smaller than a BITMAP gets nothing, even for a DIB section.
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm;
  bm.bmType = 0;
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmWidthBytes = b->stride;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
  bm.bmBits = b->dib ? b->bits.get() : nullptr;
  // A DIB section with only BITMAP-sized room still gets the BITMAP part.
  if (!b->dib || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  DIBSECTION ds;
  ds.dsBm = bm;
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = b->width;
  // A negative height reports top-down storage, matching how CreateDIBSection read it.
  ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = static_cast<WORD>(b->bitsPixel);
  ds.dsBmih.biCompression = b->compression;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride) * static_cast<DWORD>(b->height);
  ds.dsBmih.biClrUsed = static_cast<DWORD>(b->colors.size());
  // For 16 and 32 bits the masks are reported even under BI_RGB, where they are the defaults.
  if (b->bitsPixel == 16 || b->bitsPixel == 32) std::copy(b->masks, b->masks + 3, ds.dsBitfields);
  std::memcpy(buffer, &ds, sizeof ds);
  return sizeof(DIBSECTION);
}
