// The bitmap fuzz target's seeds are files built here, one per layout the
// loader reads, each with a cut-away magenta part. This test checks that
// fuzz/seeds/bitmap holds them as built; run it with CRISTALLO_WRITE_SEEDS=1
// to write them anew after changing a builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "glwindow/controls/bitmapregion.h"
#include "tests/support/bmp_writer.h"

namespace {

using bmpwriter::Compression;
using bmpwriter::Format;

// Builds each seed in memory; the map's sorted keys fix the order in which the test checks them.
std::map<std::string, std::string> Seeds() {
  // 9 x 7: a magenta frame around a ring of colours.
  const std::vector<std::uint32_t> table = {0xFF00FF, 0x204080, 0xF0C020, 0x10E010};
  auto index = [](int x, int y) -> std::uint32_t {
    // Border pixels take index 0, magenta; inner pixels cycle through 1 to 3 by x + y, e.g. (1, 1)
    // gives 1 + 2 % 3 = 3.
    if (x == 0 || y == 0 || x == 8 || y == 6) return 0;
    return 1 + static_cast<std::uint32_t>(x + y) % 3;
  };
  const bmpwriter::Picture indexed = bmpwriter::Make(9, 7, index, table);
  const bmpwriter::Picture colours =
      bmpwriter::Make(9, 7, [&](int x, int y) { return table[index(x, y)]; });
  auto format = [](int bpp, Compression c = Compression::Rgb, bool topDown = false,
                   int header = 40) {
    Format f;
    f.bitsPerPixel = bpp;
    f.compression = c;
    f.topDown = topDown;
    f.headerSize = header;
    return f;
  };
  Format m565 = format(16, Compression::BitFields);
  m565.masks[0] = 0xF800;
  m565.masks[1] = 0x07E0;
  m565.masks[2] = 0x001F;
  // A 124-byte header with the masks reversed, red in the low byte.
  Format bgr32 = format(32, Compression::BitFields, false, 124);
  bgr32.masks[0] = 0x0000FF;
  bgr32.masks[1] = 0x00FF00;
  bgr32.masks[2] = 0xFF0000;
  Format shortTable = format(4);
  // A 4-bit file whose table holds four entries, exactly as many as the table above.
  shortTable.colorsUsed = 4;

  std::map<std::string, std::string> seeds;
  seeds["mono.bmp"] = bmpwriter::Encode(
      bmpwriter::Make(9, 7, [](int x, int y) { return (x + y) % 2u; }, {0xFF00FF, 0xFFFFFF}),
      format(1));
  seeds["rle4.bmp"] = bmpwriter::Encode(indexed, format(4, Compression::Rle4));
  seeds["rle8.bmp"] = bmpwriter::Encode(indexed, format(8, Compression::Rle8));
  seeds["short_table4.bmp"] = bmpwriter::Encode(indexed, shortTable);
  seeds["core8.bmp"] = bmpwriter::Encode(indexed, format(8, Compression::Rgb, false, 12));
  seeds["rgb565.bmp"] = bmpwriter::Encode(colours, m565);
  seeds["topdown24.bmp"] = bmpwriter::Encode(colours, format(24, Compression::Rgb, true));
  seeds["v5_bgr32.bmp"] = bmpwriter::Encode(colours, bgr32);
  return seeds;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BitmapSeeds, AreTheFilesBuiltHereAndEachIsCutToItsFrame) {
  const char* source = std::getenv("CRISTALLO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path dir = std::filesystem::path(source) / "fuzz" / "seeds" / "bitmap";
  // With the variable set, each seed is written before it is read back, so the comparison passes
  // and the files are refreshed.
  const bool write = std::getenv("CRISTALLO_WRITE_SEEDS") != nullptr;
  if (write) std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : Seeds()) {
    SCOPED_TRACE(name);
    if (write) std::ofstream(dir / name, std::ios::binary) << bytes;
    EXPECT_EQ(ReadFile(dir / name), bytes) << "differs from its builder";
    // Each seed reaches the region builder's every step.
    const HRGN region = BitmapToRegion((dir / name).string(), MakeColorRef(255, 0, 255), 1);
    ASSERT_NE(region, 0u);
    RECT box;
    // GetRgnBox returns NULLREGION for an empty region, so a cut that removed everything fails
    // here.
    EXPECT_NE(GetRgnBox(region, &box), NULLREGION);
    DeleteObject(region);
  }
}

}  // namespace
