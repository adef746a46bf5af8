// Cutting regions out of bitmap files: which pixels are transparent, where
// the runs land, and that batching changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "glwindow/controls/bitmapregion.h"
#include "tests/controls/regions.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/scratch_dir.h"

namespace {

using bmpwriter::Compression;
using bmpwriter::Format;
using bmpwriter::Picture;

// Picture values are 0x00RRGGBB, while BitmapToRegion takes a colour reference. Both constants
// must name the same colour: kMagenta fills the pictures and kMagentaRef is what Cut cuts by
// default.
constexpr std::uint32_t kMagenta = 0xFF00FF;  // 0x00RRGGBB
constexpr COLORREF kMagentaRef = MakeColorRef(255, 0, 255);

// Rows of a picture as text: '.' magenta, anything else another colour
// given by the table.
Picture FromRows(const std::vector<std::string>& rows) {
  // The width comes from the first row and the height from the row count, so rows must be
  // non-empty and all the same length. For example, {".xx"} gives a 3 x 1 picture of magenta,
  // 0x336699, 0x336699.
  return bmpwriter::Make(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                         [&](int x, int y) {
                           switch (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                             case '.':
                               return kMagenta;
                             case 'r':
                               return 0xFF0000u;
                             case 'b':
                               return 0x0000FFu;
                             default:
                               return 0x336699u;
                           }
                         });
}

// Only the bit depth is required. The defaults give an uncompressed, bottom-up file.
Format F(int bpp, Compression c = Compression::Rgb, bool topDown = false) {
  Format f;
  f.bitsPerPixel = bpp;
  f.compression = c;
  f.topDown = topDown;
  return f;
}

// The same picture as colour-table indices (magenta, then the others).
Picture Indexed(const Picture& colours) {
  // The order sets the indices: magenta becomes 0, 0xFF0000 becomes 1, 0x0000FF becomes 2 and
  // 0x336699 becomes 3. A colour not in the table keeps its value.
  std::vector<std::uint32_t> table = {kMagenta, 0xFF0000, 0x0000FF, 0x336699};
  Picture p = colours;
  p.colorTable = table;
  for (std::uint32_t& v : p.values)
    for (std::size_t i = 0; i < table.size(); ++i)
      if (v == table[i]) v = static_cast<std::uint32_t>(i);
  return p;
}

// The runs the region must consist of: every opaque row stretch.
std::vector<RECT> Runs(const Picture& p, const std::function<bool(std::uint32_t)>& transparent) {
  // Each maximal stretch of opaque pixels in a row becomes a one-pixel-high rectangle whose right
  // edge is exclusive. For ".xx.x", x = 0 adds nothing; then [1, 3) is pushed, ++x skips the
  // transparent x = 3, [4, 5) is pushed, and x = 6 ends the row.
  std::vector<RECT> runs;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width;) {
      const int x0 = x;
      while (x < p.width && !transparent(p.At(x, y))) ++x;
      if (x > x0) runs.push_back(RECT{x0, y, x, y + 1});
      ++x;
    }
  return runs;
}

class BitmapToRegionTest : public ::testing::Test {
 protected:
  // Every call writes the same file name, so each cut reads only the picture just encoded. The
  // default tolerance is 1.
  HRGN Cut(const Picture& p, const Format& f, COLORREF trans = kMagentaRef, BYTE tolerance = 1) {
    return BitmapToRegion(dir_.Write("shape.bmp", bmpwriter::Encode(p, f)), trans, tolerance);
  }
  // The region equals the union of exactly these runs.
  static void ExpectRuns(HRGN region, const std::vector<RECT>& runs) {
    // Zero means BitmapToRegion failed. ASSERT only leaves this helper, so the caller still
    // deletes its region.
    ASSERT_NE(region, 0u);
    // The regions are compared as point sets. On a mismatch, the rectangles actually produced are
    // printed.
    const HRGN expected = controls_test::RegionOf(runs);
    EXPECT_TRUE(EqualRgn(region, expected))
        << ::testing::PrintToString(controls_test::Rects(region));
    DeleteObject(expected);
  }
  TScratchDir dir_;
};

TEST_F(BitmapToRegionTest, OpaqueRunsOfEveryRowTopRowFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<RECT> runs;
  };
  const Case cases[] = {
      {"no transparent pixel",
       {"xxxxx", "xxxxx", "xxxxx"},
       {{0, 0, 5, 1}, {0, 1, 5, 2}, {0, 2, 5, 3}}},
      {"transparent, opaque, opaque, transparent, opaque",
       {".xx.x", ".xx.x"},
       {{1, 0, 3, 1}, {4, 0, 5, 1}, {1, 1, 3, 2}, {4, 1, 5, 2}}},
      {"only the top row opaque", {"xxxx", "....", "...."}, {{0, 0, 4, 1}}},
      {"a shape",
       {"..x..", ".xxx.", "xx.xx", ".xxx."},
       {{2, 0, 3, 1}, {1, 1, 4, 2}, {0, 2, 2, 3}, {3, 2, 5, 3}, {1, 3, 4, 4}}},
  };
  // These are two 24-bit row orders, 32 and 16 bits, an 8-bit palette and both run-length
  // encodings. All must cut to the same runs.
  const Format formats[] = {F(24),
                            F(24, Compression::Rgb, true),
                            F(32),
                            F(16),
                            F(8),
                            F(8, Compression::Rle8),
                            F(4, Compression::Rle4)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture colours = FromRows(c.rows);
    for (const Format& f : formats) {
      SCOPED_TRACE(::testing::Message()
                   << f.bitsPerPixel << " bpp, compression " << static_cast<int>(f.compression)
                   << ", top-down " << f.topDown);
      // Formats of 8 bits or fewer store colour-table indices, so those get the indexed copy of
      // the same picture.
      const HRGN region = Cut(f.bitsPerPixel <= 8 ? Indexed(colours) : colours, f);
      ExpectRuns(region, c.runs);
      DeleteObject(region);
    }
  }
}

// Nothing opaque still gives a valid handle, not zero: the region is just empty, so no point lies
// in it.
TEST_F(BitmapToRegionTest, AFullyTransparentPictureGivesAnEmptyRegion) {
  const HRGN region = Cut(FromRows({"...", "..."}), F(24));
  ASSERT_NE(region, 0u);
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  DeleteObject(region);
}

TEST_F(BitmapToRegionTest, ToleranceWidensEachChannelUpwardsOnly) {
  struct Case {
    const char* name;
    COLORREF trans;
    BYTE tolerance;
    std::uint32_t pixel;  // 0x00RRGGBB
    bool cut;
  };
  // The cases show each channel is cut from the given value up to value plus tolerance. For blue
  // 200 with tolerance 10, 0xD2 (210) is cut, 0xD3 (211) is not, and 0xC3 (195), being below, is
  // not. With 255 and tolerance 200, the upper end stays at 255 rather than wrapping.
  const Case cases[] = {
      {"the colour itself", kMagentaRef, 1, 0xFF00FF, true},
      {"green one above", kMagentaRef, 1, 0xFF01FF, true},
      {"red one below", kMagentaRef, 1, 0xFE00FF, false},
      {"green two above", kMagentaRef, 1, 0xFF02FF, false},
      {"blue 5 below, tolerance 10", MakeColorRef(10, 20, 200), 10, 0x0A14C3, false},
      {"blue 10 above, tolerance 10", MakeColorRef(10, 20, 200), 10, 0x0A14D2, true},
      {"blue 11 above, tolerance 10", MakeColorRef(10, 20, 200), 10, 0x0A14D3, false},
      {"at 255 the range stops at 255", MakeColorRef(255, 255, 255), 200, 0xFFFFFF, true},
      // The colour reference has red in its low byte; the pixel's red is its high one.
      {"red as a colour reference", MakeColorRef(255, 0, 0), 0, 0xFF0000, true},
      {"blue is not red", MakeColorRef(255, 0, 0), 0, 0x0000FF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pixel under test between two opaque ones.
    const Picture p =
        bmpwriter::Make(3, 1, [&](int x, int) { return x == 1 ? c.pixel : 0x336699u; });
    const HRGN region = Cut(p, F(24), c.trans, c.tolerance);
    // A cut pixel splits the row into the runs on either side of it. An uncut one leaves the whole
    // 3-pixel row.
    ExpectRuns(region, c.cut ? std::vector<RECT>{{0, 0, 1, 1}, {2, 0, 3, 1}}
                             : std::vector<RECT>{{0, 0, 3, 1}});
    DeleteObject(region);
  }
}

TEST_F(BitmapToRegionTest, ManyBatchesGiveTheRegionOfOneBatch) {
  // Rows that differ from each other, with about 50 runs each: some 5000
  // runs in all, so batches of 2000 end in the middle of rows.
  std::uint32_t seed = 12345;
  const Picture p = bmpwriter::Make(200, 100, [&](int, int) {
    // A fixed-seed linear congruential step, so every run of the test draws the same picture. Bit
    // 16 of the state picks magenta or opaque for each pixel.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 1 ? kMagenta : 0x336699u;
  });
  const std::vector<RECT> runs = Runs(p, [](std::uint32_t c) { return c == kMagenta; });
  // This guards that the picture really yields enough runs for batches to end partway through
  // rows.
  ASSERT_GT(runs.size(), 4000u);
  const HRGN region = Cut(p, F(24));
  ExpectRuns(region, runs);
  // For each run, this checks its first and last pixels and the first pixel past its exclusive
  // right edge. That pixel is either transparent or beyond the picture's width.
  for (const RECT& r : runs) {
    ASSERT_TRUE(PtInRegion(region, r.left, r.top));
    ASSERT_TRUE(PtInRegion(region, r.right - 1, r.top));
    ASSERT_FALSE(PtInRegion(region, r.right, r.top));
  }
  DeleteObject(region);
}

TEST_F(BitmapToRegionTest, MissingOrMalformedFilesGiveZero) {
  // File only names a path in the scratch directory, so nothing exists there. The second file
  // starts with "BM" but is no bitmap.
  EXPECT_EQ(BitmapToRegion(dir_.File("missing.bmp"), kMagentaRef, 1), 0u);
  EXPECT_EQ(BitmapToRegion(dir_.Write("bad.bmp", "BM not a bitmap at all"), kMagentaRef, 1), 0u);
}

}  // namespace
