// Windows bitmap files built in code, in every layout the bitmap loader reads:
// 1, 4, 8, 16, 24 and 32 bits per pixel, RLE8 and RLE4, bit fields, top-down
// and bottom-up rows, core (12-byte), info (40) and V4/V5 (108/124) headers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmpwriter {

enum class Compression { Rgb, Rle8, Rle4, BitFields };

struct Format {
  int bitsPerPixel = 24;  // 1, 4, 8, 16, 24 or 32
  Compression compression = Compression::Rgb;
  bool topDown = false;  // negative height: rows stored from the top
  int headerSize = 40;   // 12, 40, 108 or 124
  // Red, green and blue masks of a BitFields file (16 or 32 bpp). 16-bit Rgb
  // files are 5-5-5, 32-bit Rgb files 8-8-8 with the top byte unused.
  std::uint32_t masks[3] = {0, 0, 0};
  // biClrUsed as written; 0 means the full table of 2^bpp entries. The table
  // written has this many entries (or the picture's table size when 0 and
  // the picture's table is shorter than 2^bpp; the rest is padded black).
  std::uint32_t colorsUsed = 0;
  // Bytes between the headers (and table) and the pixels, as some writers
  // leave; bfOffBits points past them.
  int gap = 0;
};

// width x height values, row by row from the top. For formats of 8 bits per
// pixel or fewer the values are colour-table indices, otherwise 0x00RRGGBB
// colours.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
  std::vector<std::uint32_t> colorTable;  // 0x00RRGGBB, for <= 8 bpp
  std::uint32_t& At(int x, int y) {
    return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  std::uint32_t At(int x, int y) const {
    return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// A picture whose value at (x, y) (y from the top) is f(x, y).
Picture Make(int width, int height, const std::function<std::uint32_t(int, int)>& f,
             std::vector<std::uint32_t> colorTable = {});

// The file's bytes. RLE rows use encoded runs for repeated values and
// absolute runs for varied stretches, end with end-of-line, and the last
// with end-of-bitmap.
std::string Encode(const Picture& picture, const Format& format);

// The colour (0x00RRGGBB) a correct decoder gives for `rgb` stored in a
// 16-bit or 32-bit file of this format: each channel cut to its mask's bits
// and widened back by repeating its top bits.
std::uint32_t Stored(std::uint32_t rgb, const Format& format);

// The colour at (x, y) as a correct decoder shows it.
std::uint32_t Expected(const Picture& picture, const Format& format, int x, int y);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace bmpwriter
