// Loading bitmap files of every layout through LoadBMPFromFile: the picture's
// pixels and depth, the palette made from the colour table, and refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "glwindow/controls/loadbmp.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/scratch_dir.h"

namespace {

using bmpwriter::Compression;
using bmpwriter::Format;
using bmpwriter::Picture;

// Eight distinct colours, magenta among them.
const std::vector<std::uint32_t> kTable = {0x000000, 0xFF00FF, 0x1020F0, 0xFFFFFF,
                                           0x80C040, 0x7F7F7F, 0xE0A000, 0x00FFFF};

// 11 x 5: a run at the left of each row (so RLE files hold encoded runs)
// and varied values after it (absolute runs).
Picture IndexedPicture(int bpp) {
  // Only 1 bpp gets two colours, since a 1-bit index can name no more; 4 and 8 bpp use all eight
  // entries, so every index stays inside kTable.
  const unsigned colors = bpp == 1 ? 2 : 8;
  return bmpwriter::Make(
      11, 5,
      [&](int x, int y) {
        // Columns 0 to 3 repeat the row's index, giving each row a run of four equal pixels; from
        // x = 4 the index steps by 3 a column, e.g. at y = 0, x = 4 and 5 give 12 % 8 = 4 and then
        // 15 % 8 = 7.
        return x < 4 ? static_cast<unsigned>(y) % colors : (x * 3u + y) % colors;
      },
      kTable);
}

// True-colour picture for depths above 8: (0, 0) is magenta and every other pixel takes red from
// x, green from y and blue from x times y, e.g. (1, 1) gives red 23, green 61 and blue 7.
Picture ColourPicture() {
  return bmpwriter::Make(11, 5, [](int x, int y) {
    return x == 0 && y == 0
               ? 0xFF00FFu
               : (static_cast<unsigned>(x * 23) << 16) | (static_cast<unsigned>(y * 61) << 8) |
                     static_cast<unsigned>((x * y * 7) & 0xFF);
  });
}

// Pairs a layout with the name that SCOPED_TRACE prints when that layout fails.
struct FormatCase {
  const char* name;
  Format format;
};

// Defaults are uncompressed, bottom-up rows and a 40-byte header; masks, colour count and gap keep
// Format's own defaults.
Format F(int bpp, Compression c = Compression::Rgb, bool topDown = false, int header = 40) {
  Format f;
  f.bitsPerPixel = bpp;
  f.compression = c;
  f.topDown = topDown;
  f.headerSize = header;
  return f;
}
// masks[0], [1] and [2] take the red, green and blue masks in that order, all under BitFields
// compression.
Format Masked(int bpp, std::uint32_t r, std::uint32_t g, std::uint32_t b, int header = 40) {
  Format f = F(bpp, Compression::BitFields, false, header);
  f.masks[0] = r;
  f.masks[1] = g;
  f.masks[2] = b;
  return f;
}
// Sets the colour count and gap on a copy; the case list pairs a gap of 6 with "gap before the
// pixels".
Format WithTable(Format f, std::uint32_t used, int gap = 0) {
  f.colorsUsed = used;
  f.gap = gap;
  return f;
}

// Covers headers of 12, 40, 108 and 124 bytes, bottom-up and top-down rows, RLE4, RLE8 and bit
// fields; the first test loads each entry in turn.
const FormatCase kFormats[] = {
    {"1 bpp", F(1)},
    {"1 bpp top-down", F(1, Compression::Rgb, true)},
    {"4 bpp", F(4)},
    {"4 bpp RLE4", F(4, Compression::Rle4)},
    {"4 bpp core header", F(4, Compression::Rgb, false, 12)},
    {"4 bpp, 8 colours used", WithTable(F(4), 8)},
    {"8 bpp", F(8)},
    {"8 bpp RLE8", F(8, Compression::Rle8)},
    {"8 bpp top-down, V5 header", F(8, Compression::Rgb, true, 124)},
    {"8 bpp, gap before the pixels", WithTable(F(8), 0, 6)},
    {"16 bpp 5-5-5", F(16)},
    {"16 bpp 5-6-5 bit fields", Masked(16, 0xF800, 0x07E0, 0x001F)},
    {"16 bpp 5-6-5 in a V4 header", Masked(16, 0xF800, 0x07E0, 0x001F, 108)},
    {"24 bpp", F(24)},
    {"24 bpp top-down", F(24, Compression::Rgb, true)},
    {"24 bpp core header", F(24, Compression::Rgb, false, 12)},
    {"32 bpp", F(32)},
    {"32 bpp bit fields, blue high", Masked(32, 0x0000FF, 0x00FF00, 0xFF0000)},
};

// The first call, with a null buffer, gives the entry count; the second fills a vector of exactly
// that size.
std::vector<PALETTEENTRY> Entries(HPALETTE palette) {
  std::vector<PALETTEENTRY> out(GetPaletteEntries(palette, 0, 0, nullptr));
  GetPaletteEntries(palette, 0, static_cast<UINT>(out.size()), out.data());
  return out;
}

// Packs an entry as 0xRRGGBB, the order kTable and bmpwriter::Expected use, so the values compare
// directly.
std::uint32_t Rgb(const PALETTEENTRY& e) {
  return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

// COLORREF keeps red in its low byte; this swaps red and blue into 0xRRGGBB, e.g. 0x00FF0000, pure
// blue, becomes 0x0000FF.
std::uint32_t Rgb(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(LoadBMPFromFile, LoadsEveryLayoutWithItsPixelsDepthAndPalette) {
  TScratchDir dir;
  // The halftone palette is what the loader must give for depths above 8; it is made once here and
  // deleted after the loop.
  const HDC screen = GetDC(0);
  const HPALETTE halftone = CreateHalftonePalette(screen);
  ReleaseDC(0, screen);
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const Format& f = c.format;
    const Picture picture = f.bitsPerPixel <= 8 ? IndexedPicture(f.bitsPerPixel) : ColourPicture();
    // Every case rewrites the same file name in the scratch folder.
    const std::string path = dir.Write("face.bmp", bmpwriter::Encode(picture, f));

    // pal starts at 0, so the check below shows that the loader set it.
    HPALETTE pal = 0;
    const HBITMAP bitmap = LoadBMPFromFile(path, pal);
    ASSERT_NE(bitmap, 0u);
    ASSERT_NE(pal, 0u);
    BITMAP info;
    // GetObjectA returns the number of bytes it filled; a full BITMAP shows that the handle is a
    // bitmap.
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 11);
    EXPECT_EQ(info.bmHeight, 5);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, f.bitsPerPixel);
    EXPECT_NE(info.bmBits, nullptr);  // a DIB section

    const HDC dc = CreateCompatibleDC(0);
    // The previous bitmap is put back before DeleteDC, so the loaded bitmap is no longer selected
    // when it is deleted at the end.
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x)
        ASSERT_EQ(Rgb(GetPixel(dc, x, y)), bmpwriter::Expected(picture, f, x, y))
            << "at " << x << ", " << y;
    SelectObject(dc, previous);
    DeleteDC(dc);

    const std::vector<PALETTEENTRY> entries = Entries(pal);
    // The palette has 256 entries at every depth.
    ASSERT_EQ(entries.size(), 256u);
    if (f.bitsPerPixel <= 8) {
      // The colour table as written, black beyond it.
      const std::size_t written =
          f.headerSize == 12 || f.colorsUsed == 0 ? std::size_t{1} << f.bitsPerPixel : f.colorsUsed;
      for (std::size_t i = 0; i < 256; ++i) {
        // Beyond the written table, or beyond kTable's eight colours, the entry must be black; for
        // "4 bpp", entries 8 to 15 expect 0.
        const std::uint32_t want = i < written && i < kTable.size() ? kTable[i] : 0;
        EXPECT_EQ(Rgb(entries[i]), want) << "entry " << i;
        EXPECT_EQ(entries[i].peFlags, 0);
      }
    } else {
      const std::vector<PALETTEENTRY> expected = Entries(halftone);
      // Only the colours are compared here, not peFlags.
      for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(Rgb(entries[i]), Rgb(expected[i]));
    }
    // Both deletes must succeed, since the caller owns the bitmap and the palette.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pal));
  }
  DeleteObject(halftone);
}

TEST(LoadBMPFromFile, EveryLoadGivesNewObjectsOwnedByTheCaller) {
  TScratchDir dir;
  const std::string path = dir.Write("face.bmp", bmpwriter::Encode(IndexedPicture(8), F(8)));
  HPALETTE pal1 = 0, pal2 = 0;
  const HBITMAP first = LoadBMPFromFile(path, pal1);
  const HBITMAP second = LoadBMPFromFile(path, pal2);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(pal1, pal2);
  // Deleting one pair leaves the other whole.
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(pal1));
  EXPECT_EQ(GetObjectType(second), OBJ_BITMAP);
  EXPECT_EQ(GetPaletteEntries(pal2, 0, 0, nullptr), 256u);
  // Deleting the same handle again fails, which shows that the first delete really freed it.
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(pal2));
}

TEST(LoadBMPFromFile, LargeRunLengthPicturesLoad) {
  // 1.1 million pixels in runs of 255: some 12 bytes a row.
  TScratchDir dir;
  const Picture p = bmpwriter::Make(
      1100, 1000, [](int x, int y) { return x < 1000 || y < 500 ? 1u : 2u; }, kTable);
  const std::string path = dir.Write("big.bmp", bmpwriter::Encode(p, F(8, Compression::Rle8)));
  HPALETTE pal = 0;
  const HBITMAP bitmap = LoadBMPFromFile(path, pal);
  ASSERT_NE(bitmap, 0u);
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  // (1099, 499) is one row above the block; rows flipped top to bottom would put 999 − 499 = 500
  // there, inside the block, and show colour 2.
  EXPECT_EQ(Rgb(GetPixel(dc, 0, 0)), kTable[1]);
  EXPECT_EQ(Rgb(GetPixel(dc, 1099, 999)), kTable[2]);
  EXPECT_EQ(Rgb(GetPixel(dc, 1099, 499)), kTable[1]);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(pal);
}

TEST(LoadBMPFromFile, ANameWithoutAPathIsLookedUpInTheWorkingDirectory) {
  TScratchDir dir;
  dir.Write("N.BMP", bmpwriter::Encode(ColourPicture(), F(24)));
  // getcwd gives null for a longer path, and the ASSERT then stops before the directory changes.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  HPALETTE pal = 0;
  const HBITMAP bitmap = LoadBMPFromFile("N.BMP", pal);
  // The directory is restored before the result is checked, so a failed expectation cannot leave
  // the process in a folder that is about to be removed.
  EXPECT_EQ(chdir(previous), 0);
  EXPECT_NE(bitmap, 0u);
  DeleteObject(bitmap);
  DeleteObject(pal);
}

// A valid 8-bit file with one change.
std::string Damaged(const std::function<void(std::string&)>& change, Format f = F(8)) {
  // The picture is built at the format's own depth, so passing a 4 bpp Format also gives a picture
  // whose indices fit.
  std::string bytes = bmpwriter::Encode(IndexedPicture(f.bitsPerPixel), f);
  change(bytes);
  return bytes;
}
// Little-endian: the low byte goes first, e.g. 0x1234 writes 0x34 and then 0x12.
void Set16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Two 16-bit halves, low half first, give the four bytes in little-endian order.
void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

TEST(LoadBMPFromFile, MissingAndMalformedFilesGiveZeroAndLeaveThePaletteAlone) {
  TScratchDir dir;
  struct Bad {
    const char* name;
    std::string bytes;
  };
  const std::string big(64, '\0');
  // Offsets follow the BMP file layout: pixel offset at 10, header size at 14, width at 18, height
  // at 22, planes at 26, bits per pixel at 28 and compression at 30.
  const Bad cases[] = {
      {"empty", ""},
      {"only the magic", "BM"},
      {"not a bitmap", Damaged([](std::string& b) { b[0] = 'X'; })},
      {"unknown header size", Damaged([](std::string& b) { Set32(b, 14, 64); })},
      {"zero width", Damaged([](std::string& b) { Set32(b, 18, 0); })},
      {"negative width",
       Damaged([](std::string& b) { Set32(b, 18, static_cast<std::uint32_t>(-11)); })},
      {"zero height", Damaged([](std::string& b) { Set32(b, 22, 0); })},
      {"two planes", Damaged([](std::string& b) { Set16(b, 26, 2); })},
      {"2 bits per pixel", Damaged([](std::string& b) { Set16(b, 28, 2); })},
      {"JPEG compression", Damaged([](std::string& b) { Set32(b, 30, 4); })},
      {"RLE4 on 8 bits", Damaged([](std::string& b) { Set32(b, 30, 2); })},
      {"top-down RLE8",
       Damaged([](std::string& b) { Set32(b, 22, static_cast<std::uint32_t>(-5)); },
               F(8, Compression::Rle8))},
      {"pixels cut short", Damaged([](std::string& b) { b.resize(b.size() - 1); })},
      {"pixel offset past the end", Damaged([](std::string& b) { Set32(b, 10, 100000); })},
      {"pixel offset inside the header", Damaged([](std::string& b) { Set32(b, 10, 20); })},
      {"wider than 32767", Damaged([](std::string& b) { Set32(b, 18, 40000); })},
      // 2^26 + 1 pixels from a few bytes of RLE data.
      {"too many pixels", Damaged(
                              [](std::string& b) {
                                Set32(b, 18, 8193);
                                Set32(b, 22, 8192);
                              },
                              F(8, Compression::Rle8))},
      // 2^21 pixels from the 11 x 5 picture's few bytes of RLE data.
      {"RLE picture far larger than its data", Damaged(
                                                   [](std::string& b) {
                                                     Set32(b, 18, 2048);
                                                     Set32(b, 22, 1024);
                                                   },
                                                   F(8, Compression::Rle8))},
      // Found by the fuzzer: 61 million pixels from 700 bytes took minutes.
      {"RLE4 claiming 14089 x 4345", Damaged(
                                         [](std::string& b) {
                                           Set32(b, 18, 14089);
                                           Set32(b, 22, 4345);
                                         },
                                         F(4, Compression::Rle4))},
      {"overlapping bit fields",
       Damaged([](std::string& b) { Set32(b, 54, 0x0FE0); }, Masked(16, 0xF800, 0x07E0, 0x001F))},
      {"bit field with a hole",
       Damaged([](std::string& b) { Set32(b, 54, 0xF801); }, Masked(16, 0xF800, 0x07E0, 0x001F))},
      {"bit fields past the end",
       Damaged([](std::string& b) { b.resize(60); }, Masked(16, 0xF800, 0x07E0, 0x001F))},
  };
  // A nonzero value that no load should write, so comparing after each call shows that a failure
  // leaves pal as it was.
  const HPALETTE untouched = 0x5A5A5A5A;
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    HPALETTE pal = untouched;
    // All cases share one file name, and each Write overwrites it.
    EXPECT_EQ(LoadBMPFromFile(dir.Write("bad.bmp", c.bytes), pal), 0u);
    EXPECT_EQ(pal, untouched);
  }
  // A file that is not there, the folder itself and the empty name must fail in the same way.
  for (const std::string& name : {dir.File("missing.bmp"), dir.Path().string(), std::string()}) {
    HPALETTE pal = untouched;
    EXPECT_EQ(LoadBMPFromFile(name, pal), 0u) << name;
    EXPECT_EQ(pal, untouched);
  }
}

}  // namespace
