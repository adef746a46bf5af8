// Icon and cursor file decoding.
#include "platform/iconfile.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace platform {
namespace {

using internal::CursorImage;

constexpr std::size_t kDirHeader = 6;
constexpr std::size_t kDirEntry = 16;
constexpr std::size_t kInfoHeader = 40;
constexpr int kMaxSide = 256;

std::uint32_t U16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t S32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(U32(p));
}

struct Decoded {
  CursorImage image;
  int depth = 0;
};

std::optional<Decoded> DecodePng(std::span<const std::uint8_t> data) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // On failure the read has not been started, so nothing needs freeing.
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    return std::nullopt;
  }
  // BGRA byte order read little-endian by U32 gives 0xAARRGGBB, the layout CursorImage stores.
  png.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  Decoded d;
  d.depth = 32;
  d.image.width = static_cast<int>(png.width);
  d.image.height = static_cast<int>(png.height);
  d.image.argb.resize(static_cast<std::size_t>(png.width) * png.height);
  for (std::size_t i = 0; i < d.image.argb.size(); ++i) d.image.argb[i] = U32(&pixels[i * 4]);
  return d;
}

std::optional<Decoded> DecodeDib(std::span<const std::uint8_t> data) {
  if (data.size() < kInfoHeader) return std::nullopt;
  // Fields are at fixed offsets of the 40-byte info header; larger headers are accepted, and their
  // extra bytes are skipped through headerSize.
  const std::uint32_t headerSize = U32(&data[0]);
  const std::int32_t width = S32(&data[4]);
  const std::int32_t doubledHeight = S32(&data[8]);
  const std::uint32_t bpp = U16(&data[14]);
  const std::uint32_t compression = U32(&data[16]);
  std::uint32_t colorsUsed = U32(&data[32]);
  if (headerSize < kInfoHeader || headerSize > data.size()) return std::nullopt;
  // The stored height covers the colour bitmap and the mask below it.
  if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight > 2 * kMaxSide)
    return std::nullopt;
  // An odd stored height drops its last row: 65 gives 32 rows.
  const int height = doubledHeight / 2;
  if (height == 0 || compression != 0) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;

  std::size_t offset = headerSize;
  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    // Only depths up to 8 have a palette; a colour count of 0, or one above 2^bpp, means the full
    // 2^bpp entries.
    const std::uint32_t maxColors = 1u << bpp;
    if (colorsUsed == 0 || colorsUsed > maxColors) colorsUsed = maxColors;
    // The subtraction cannot wrap, because headerSize was checked not to exceed data.size().
    if (data.size() - offset < colorsUsed * 4ull) return std::nullopt;
    for (std::uint32_t i = 0; i < colorsUsed; ++i)
      palette.push_back(U32(&data[offset + i * 4]) & 0xFFFFFF);
    offset += colorsUsed * 4ull;
  }
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  // Rows are padded to 4 bytes: 5 pixels at 24 bpp take 120 bits, so (120 + 31) / 32 * 4 = 16
  // bytes.
  const std::size_t colorStride = ((w * bpp + 31) / 32) * 4;
  const std::size_t maskStride = ((w + 31) / 32) * 4;
  if (data.size() - offset < colorStride * h) return std::nullopt;
  const std::uint8_t* colors = &data[offset];
  offset += colorStride * h;
  // Some 32-bit icons leave the mask out; alpha then says everything.
  const bool hasMask = data.size() - offset >= maskStride * h;
  const std::uint8_t* mask = hasMask ? &data[offset] : nullptr;
  if (!hasMask && bpp != 32) return std::nullopt;

  Decoded d;
  d.depth = static_cast<int>(bpp);
  d.image.width = width;
  d.image.height = height;
  d.image.argb.resize(w * h);
  bool anyAlpha = false;
  for (std::size_t row = 0; row < h; ++row) {
    // The stored bitmap is bottom-up, so stored row h-1-row becomes output row `row`.
    const std::uint8_t* src = colors + (h - 1 - row) * colorStride;  // bottom-up
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t pixel = 0xFF000000u;
      switch (bpp) {
        case 32:
          pixel = U32(src + x * 4);
          // This records whether any pixel has nonzero alpha, which decides at the end whether the
          // mask is used.
          anyAlpha = anyAlpha || (pixel >> 24) != 0;
          break;
        case 24:
          pixel |= src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
          break;
        default: {
          const std::size_t bit = x * bpp;
          // Pixels are packed from the high bit down: at 4 bpp, x = 3 gives bit 12, byte 1 and
          // shift 0, the low nibble.
          const std::uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // An index past a short palette reads as black.
          pixel |= index < palette.size() ? palette[index] : 0;
          break;
        }
      }
      d.image.argb[row * w + x] = pixel;
    }
  }
  // A 32-bit image whose alpha is all zero is treated as having no alpha, and the mask decides
  // instead.
  if (bpp == 32 && anyAlpha) return d;
  for (std::size_t row = 0; row < h; ++row) {
    const std::uint8_t* m = mask ? mask + (h - 1 - row) * maskStride : nullptr;
    for (std::size_t x = 0; x < w; ++x) {
      // A set mask bit, most significant bit first, makes the pixel fully transparent; with no
      // mask every pixel becomes opaque.
      const bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
      std::uint32_t& pixel = d.image.argb[row * w + x];
      pixel = transparent ? 0 : (pixel | 0xFF000000u);
    }
  }
  return d;
}

// Better: larger up to 64, else smaller when both are above 64; then deeper.
bool Better(const Decoded& a, const Decoded& b) {
  const int sa = a.image.width, sb = b.image.width;
  const bool aFits = sa <= 64, bFits = sb <= 64;
  if (aFits != bFits) return aFits;
  // Both 48 and 32 fit, so 48 wins; for 128 against 256, neither fits and 128 wins. Equal widths
  // fall through to depth.
  if (sa != sb) return aFits ? sa > sb : sa < sb;
  return a.depth > b.depth;
}

}  // namespace

std::optional<CursorImage> DecodeIconFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDirHeader || U16(&bytes[0]) != 0) return std::nullopt;
  const std::uint32_t type = U16(&bytes[2]);
  const std::uint32_t count = U16(&bytes[4]);
  if ((type != 1 && type != 2) || count == 0) return std::nullopt;
  // Dividing the remaining bytes avoids multiplying count by 16.
  if ((bytes.size() - kDirHeader) / kDirEntry < count) return std::nullopt;

  std::optional<Decoded> best;
  int bestHotX = 0, bestHotY = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = &bytes[kDirHeader + i * kDirEntry];
    const std::uint32_t size = U32(e + 8);
    const std::uint32_t offset = U32(e + 12);
    // Offset is checked first, so size is compared against a subtraction that cannot wrap; empty
    // entries are skipped.
    if (offset > bytes.size() || size > bytes.size() - offset || size == 0) continue;
    const auto data = bytes.subspan(offset, size);
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Entries starting with the 8-byte PNG signature go to libpng; every other entry is read as a
    // bitmap.
    std::optional<Decoded> d = data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0
                                   ? DecodePng(data)
                                   : DecodeDib(data);
    if (!d) continue;
    // Better is strict, so on a tie the earlier entry stays.
    if (!best || Better(*d, *best)) {
      best = std::move(d);
      // Entry bytes 4 and 6 are read for every entry, but only cursors use them as the hot spot.
      bestHotX = static_cast<int>(U16(e + 4));
      bestHotY = static_cast<int>(U16(e + 6));
    }
  }
  if (!best) return std::nullopt;
  CursorImage image = std::move(best->image);
  // A cursor hot spot outside the chosen image leaves hotX and hotY at zero, as neither decoder
  // sets them.
  if (type == 2 && bestHotX < image.width && bestHotY < image.height) {
    image.hotX = bestHotX;
    image.hotY = bestHotY;
  } else if (type == 1) {
    image.hotX = image.width / 2;
    image.hotY = image.height / 2;
  }
  return image;
}

}  // namespace platform
