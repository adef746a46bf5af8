// Icon and cursor files built in code: the picture chosen, its pixels and
// hot spot, and malformed files refused.
#include "platform/iconfile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: low byte first; Put32 likewise writes the low half first.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A DIB entry: header, palette, colour rows bottom-up, AND mask rows.
// `pixel(x, y)` gives 0xAARRGGBB (or a palette index for <= 8 bits);
// `masked(x, y)` marks transparent pixels in the AND mask.
template <class Pixel, class Masked>
Bytes Dib(int w, int h, int bpp, const std::vector<std::uint32_t>& palette, Pixel pixel,
          Masked masked) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  // An icon DIB's height counts the colour rows and the mask rows together, hence twice h.
  Put32(b, static_cast<std::uint32_t>(2 * h));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bpp));
  // Compression, image size and the two resolutions, all zero.
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(palette.size()));  // colours used
  Put32(b, 0);
  for (std::uint32_t c : palette) Put32(b, c);
  // Rows are padded to 32 bits: 4 pixels at 4 bpp is 16 bits, one DWORD, 4 bytes.
  const int stride = ((w * bpp + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixel(x, y);
      // Copies p's low bytes in memory order, so on a little-endian host a 0xAARRGGBB value lands
      // as blue, green, red(, alpha).
      if (bpp == 32) std::memcpy(&row[static_cast<std::size_t>(x) * 4], &p, 4);
      if (bpp == 24) std::memcpy(&row[static_cast<std::size_t>(x) * 3], &p, 3);
      if (bpp <= 8) {
        // Packed from the high bit: at 4 bpp, x = 0 shifts by 4 into the high nibble, x = 1 by 0
        // into the low one.
        const int bit = x * bpp;
        row[static_cast<std::size_t>(bit / 8)] |=
            static_cast<std::uint8_t>(p << (8 - bpp - bit % 8));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  const int maskStride = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x)
      if (masked(x, y))
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes Png(int w, int h, std::uint32_t argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), argb);
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size needed; the second writes, and the
  // resize keeps what it actually wrote.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

struct Entry {
  int width, height;
  int hotX, hotY;  // planes / bit count for icons
  Bytes data;
};

Bytes File(int type, const std::vector<Entry>& entries) {
  Bytes b;
  Put16(b, 0);
  Put16(b, static_cast<unsigned>(type));
  Put16(b, static_cast<unsigned>(entries.size()));
  // Data starts after the 6-byte header and one 16-byte directory entry per picture, each entry's
  // offset advancing by the size before it.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    // Width and height are single bytes, so 128 fits; the colour count and reserved bytes are
    // zero.
    b.push_back(static_cast<std::uint8_t>(e.width));
    b.push_back(static_cast<std::uint8_t>(e.height));
    b.push_back(0);
    b.push_back(0);
    Put16(b, static_cast<unsigned>(e.hotX));
    Put16(b, static_cast<unsigned>(e.hotY));
    Put32(b, static_cast<std::uint32_t>(e.data.size()));
    Put32(b, offset);
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

const auto kNoMask = [](int, int) { return false; };

TEST(IconFile, DecodesEveryPixelFormat) {
  // 1 bit: palette black/white, left half white, the top-left pixel masked.
  const Bytes mono = Dib(
      8, 4, 1, {0x000000, 0xFFFFFF}, [](int x, int) { return x < 4 ? 1u : 0u; },
      [](int x, int y) { return x == 0 && y == 0; });
  // 4 and 8 bits through a palette; 24 bits direct; 32 bits with alpha.
  const Bytes four = Dib(
      4, 2, 4, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000},
      [](int x, int) { return static_cast<std::uint32_t>(x); }, kNoMask);
  const Bytes eight = Dib(
      4, 2, 8, std::vector<std::uint32_t>(256, 0x123456), [](int, int) { return 7u; }, kNoMask);
  const Bytes direct = Dib(
      2, 2, 24, {}, [](int, int) { return 0x00ABCDEFu; }, [](int x, int) { return x == 1; });
  const Bytes alpha = Dib(
      2, 2, 32, {}, [](int x, int) { return x == 0 ? 0x80FF0000u : 0u; }, kNoMask);

  struct Case {
    const char* what;
    Bytes file;
    int width, height;
    std::uint32_t topLeft, topRight;
  };
  const Case cases[] = {
      {"1 bit", File(1, {{8, 4, 1, 1, mono}}), 8, 4, 0x00000000u, 0xFF000000u},
      {"4 bits", File(1, {{4, 2, 1, 4, four}}), 4, 2, 0xFF000000u, 0xFFFF0000u},
      {"8 bits", File(1, {{4, 2, 1, 8, eight}}), 4, 2, 0xFF123456u, 0xFF123456u},
      {"24 bits", File(1, {{2, 2, 1, 24, direct}}), 2, 2, 0xFFABCDEFu, 0x00000000u},
      {"32 bits", File(1, {{2, 2, 1, 32, alpha}}), 2, 2, 0x80FF0000u, 0x00000000u},
      {"PNG", File(1, {{3, 3, 1, 32, Png(3, 3, 0xFF00FF00u)}}), 3, 3, 0xFF00FF00u, 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = platform::DecodeIconFile(c.file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->argb.front(), c.topLeft);
    EXPECT_EQ(image->argb[static_cast<std::size_t>(c.width - 1)], c.topRight);
    // For type 1 the last two Entry fields are planes and depth, so an icon's hot spot is taken as
    // its centre.
    EXPECT_EQ(image->hotX, c.width / 2);  // icons: the centre
  }
}

TEST(IconFile, ChoosesTheLargestUpTo64ThenTheDeepestAndKeepsTheCursorHotSpot) {
  const auto solid = [](int w, int bpp) {
    return Dib(
        w, w, bpp,
        bpp <= 8 ? std::vector<std::uint32_t>(1u << bpp, 0) : std::vector<std::uint32_t>{},
        [](int, int) { return 0u; }, kNoMask);
  };
  // Type 2 is a cursor: entries are 16 at 32 bits, 32 at 8 bits, 32 at 24 bits and 128 at 32 bits;
  // 128 is over 64, 32 is the largest left and 24 bits its deepest.
  const Bytes file = File(2, {{16, 16, 1, 2, solid(16, 32)},
                              {32, 32, 3, 4, solid(32, 8)},
                              {32, 32, 5, 6, solid(32, 24)},
                              {128, 128, 7, 8, solid(128, 32)}});
  const auto image = platform::DecodeIconFile(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->hotX, 5);  // the 24-bit 32 x 32 entry's own hot spot
  EXPECT_EQ(image->hotY, 6);
}

TEST(IconFile, RefusesMalformedFiles) {
  const Bytes good = File(1, {{2, 2, 1, 24,
                               Dib(
                                   2, 2, 24, {}, [](int, int) { return 0u; }, kNoMask)}});
  ASSERT_TRUE(platform::DecodeIconFile(good).has_value());

  // Copies the good file and overwrites one byte.
  auto patched = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  struct Bad {
    const char* what;
    Bytes file;
  };
  // Offsets: the count is at 4, the one entry's data offset at 18 to 21 (21 is its top byte), and
  // the DIB at 22, whose header size, width, height, depth and compression sit at +0, +4, +8, +14
  // and +16.
  const Bad cases[] = {
      {"empty", {}},
      {"header only", Bytes(good.begin(), good.begin() + 6)},
      {"wrong type", patched(2, 3)},
      {"no entries", patched(4, 0)},
      {"more entries than bytes", patched(4, 200)},
      {"entry beyond the end", patched(6 + 12 + 3, 0x7F)},
      {"data cut short", Bytes(good.begin(), good.end() - 10)},
      {"compressed bitmap", patched(22 + 16, 1)},
      {"odd bit depth", patched(22 + 14, 7)},
      {"zero width", patched(22 + 4, 0)},
      {"huge height", patched(22 + 11, 0x7F)},
      {"header size past the data", patched(22 + 1, 0x40)},
      {"broken PNG", File(1, {{3, 3, 1, 32,
                               [] {
                                 Bytes p = Png(3, 3, 0xFF000000u);
                                 // Half a PNG stream must fail to decode rather than yield a
                                 // partial image.
                                 p.resize(p.size() / 2);
                                 return p;
                               }()}})},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(platform::DecodeIconFile(c.file).has_value());
  }
}

}  // namespace
