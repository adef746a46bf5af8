/*
 * Turns a Picture into the bytes of a bitmap file and predicts the colours a correct decoder
 * should show. Encode collects the colour table, any separate bit-field masks, the pixel rows (raw
 * through RawRow, or run-length coded through RleRow) and the info header, then places them behind
 * the 14-byte file header. Masks picks the channel masks used both to pack 16- and 32-bit pixels
 * and, through Stored, to predict them, so the written pixels and the expected colours come from
 * the same masks.
 */
#include "tests/support/bmp_writer.h"

#include <bit>
#include <cstdio>
#include <stdexcept>

namespace bmpwriter {
namespace {

// Little-endian, low byte first, as every multi-byte field of a bitmap file is stored.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The channel `c` (8 bits) cut to the mask's width and moved into place.
std::uint32_t Pack(std::uint32_t c, std::uint32_t mask) {
  // A channel with no mask is dropped; a set mask is taken to be one contiguous run of bits.
  if (mask == 0) return 0;
  // Keeps the channel's top bits: with the 5-bit mask 0x7C00 (shift 10), c = 0xFF gives 0xFF >> 3
  // = 31, moved up to 0x7C00, and c = 0x80 gives 16 << 10 = 0x4000.
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  if (bits > 8) throw std::invalid_argument("masks wider than 8 bits are not written");
  return ((c >> (8 - bits)) << shift) & mask;
}

// The channel as a decoder widens it back: its bits repeated from the top.
std::uint32_t Widen(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int bits = std::popcount(mask);
  const std::uint32_t q = (value & mask) >> std::countr_zero(mask);
  std::uint32_t out = 0;
  // Output bit 7 - i takes field bit (bits - 1 - i % bits), so the field repeats from the top: the
  // 5-bit value 10110 becomes 10110101 = 0xB5, and 11111 becomes 0xFF.
  for (int i = 0; i < 8; ++i) out |= ((q >> (bits - 1 - i % bits)) & 1u) << (7 - i);
  return out;
}

void Masks(const Format& f, std::uint32_t m[3]) {
  // BitFields files use the format's own masks; otherwise 16-bit files are 5-5-5, and 32-bit files
  // are 8-8-8. Other counts also get 8-8-8 but never use it.
  if (f.compression == Compression::BitFields) {
    m[0] = f.masks[0];
    m[1] = f.masks[1];
    m[2] = f.masks[2];
  } else if (f.bitsPerPixel == 16) {
    m[0] = 0x7C00;
    m[1] = 0x03E0;
    m[2] = 0x001F;
  } else {
    m[0] = 0xFF0000;
    m[1] = 0x00FF00;
    m[2] = 0x0000FF;
  }
}

std::uint32_t PackColour(std::uint32_t rgb, const std::uint32_t m[3]) {
  // For example, 0xFF8000 in 5-5-5 gives 0x7C00 | (16 << 5) | 0 = 0x7E00.
  return Pack((rgb >> 16) & 0xFF, m[0]) | Pack((rgb >> 8) & 0xFF, m[1]) | Pack(rgb & 0xFF, m[2]);
}

std::string RawRow(const Picture& p, const Format& f, int y) {
  const int bpp = f.bitsPerPixel;
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bpp are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(p.width) * bpp + 31) / 32) * 4;
  // Starting from zero lets the 1- and 4-bit cases OR pixels in, and it leaves the padding zero.
  std::string row(stride, '\0');
  std::uint32_t m[3];
  Masks(f, m);
  for (int x = 0; x < p.width; ++x) {
    const std::uint32_t v = p.At(x, y);
    const auto ux = static_cast<std::size_t>(x);
    switch (bpp) {
      case 1:
        // The leftmost pixel goes in the most significant bit of each byte.
        if (v & 1) row[ux / 8] = static_cast<char>(row[ux / 8] | (0x80 >> (ux % 8)));
        break;
      case 4:
        // Even pixels take the high nibble, odd pixels the low one.
        row[ux / 2] = static_cast<char>(row[ux / 2] | ((v & 0xF) << (ux % 2 ? 0 : 4)));
        break;
      case 8:
        row[ux] = static_cast<char>(v & 0xFF);
        break;
      case 16: {
        const std::uint32_t packed = PackColour(v, m);
        row[ux * 2] = static_cast<char>(packed & 0xFF);
        row[ux * 2 + 1] = static_cast<char>((packed >> 8) & 0xFF);
        break;
      }
      case 24:
        // Stored as blue, green, red, straight from 0x00RRGGBB without masks.
        row[ux * 3] = static_cast<char>(v & 0xFF);
        row[ux * 3 + 1] = static_cast<char>((v >> 8) & 0xFF);
        row[ux * 3 + 2] = static_cast<char>((v >> 16) & 0xFF);
        break;
      case 32: {
        const std::uint32_t packed = PackColour(v, m);
        for (int b = 0; b < 4; ++b)
          row[ux * 4 + static_cast<std::size_t>(b)] = static_cast<char>((packed >> (8 * b)) & 0xFF);
        break;
      }
      default:
        throw std::invalid_argument("unsupported bit count");
    }
  }
  return row;
}

// One row in RLE8 or RLE4: encoded runs for repeats, absolute runs (three
// values or more) for varied stretches.
void RleRow(const Picture& p, int y, bool four, std::string& out) {
  const int w = p.width;
  int x = 0;
  auto value = [&](int i) { return p.At(i, y) & (four ? 0xFu : 0xFFu); };
  // Example: the values 5 5 5 7 8 9 9 come out as 03 05, 01 07, 01 08, 02 09. 7 and 8 are fewer
  // than three values before the repeated 9s, so each becomes an encoded run of one.
  while (x < w) {
    int run = 1;
    while (x + run < w && run < 255 && value(x + run) == value(x)) ++run;
    // Two or more equal values, up to 255, make an encoded run: the count, then the value, with a
    // 4-bit value copied into both nibbles.
    if (run >= 2) {
      out += static_cast<char>(run);
      out += static_cast<char>(four ? (value(x) << 4) | value(x) : value(x));
      x += run;
      continue;
    }
    int n = 1;  // values up to the next repeat
    while (x + n < w && n < 255 && !(x + n + 1 < w && value(x + n) == value(x + n + 1))) ++n;
    // n stops before a value that equals the one after it, so that pair can start the next encoded
    // run. An absolute run needs at least three values because a zero byte followed by 0, 1 or 2
    // is an escape, so shorter stretches go out as runs of one, in the high nibble for RLE4.
    if (n < 3) {
      out += static_cast<char>(1);
      out += static_cast<char>(four ? value(x) << 4 : value(x));
      ++x;
      continue;
    }
    // Absolute run: a zero byte, the count, then the values, packed two to a byte with the high
    // nibble first in RLE4.
    out += '\0';
    out += static_cast<char>(n);
    std::string data;
    for (int i = 0; i < n; ++i) {
      if (!four) {
        data += static_cast<char>(value(x + i));
      } else if (i % 2 == 0) {
        data += static_cast<char>(value(x + i) << 4);
      } else {
        data.back() = static_cast<char>(data.back() | static_cast<char>(value(x + i)));
      }
    }
    if (data.size() % 2) data += '\0';  // absolute runs end on a 16-bit boundary
    out += data;
    x += n;
  }
}

}  // namespace

Picture Make(int width, int height, const std::function<std::uint32_t(int, int)>& f,
             std::vector<std::uint32_t> colorTable) {
  Picture p;
  p.width = width;
  p.height = height;
  p.colorTable = std::move(colorTable);
  // The values are sized before filling; f is called once per pixel, top row first.
  p.values.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.At(x, y) = f(x, y);
  return p;
}

std::string Encode(const Picture& p, const Format& f) {
  const int bpp = f.bitsPerPixel;
  const bool core = f.headerSize == 12;
  // Only core, info, V4 and V5 header sizes are accepted; anything else throws before any byte is
  // built.
  if (f.headerSize != 12 && f.headerSize != 40 && f.headerSize != 108 && f.headerSize != 124)
    throw std::invalid_argument("header size");

  // Colour table.
  std::string table;
  if (bpp <= 8) {
    // Core headers always carry the full 2^bpp table, while info headers carry colorsUsed entries
    // when it is set. Entries past the picture's table are written black: 8 bpp with a 2-entry
    // table gives 254 black entries.
    const std::uint32_t count = core || f.colorsUsed == 0 ? 1u << bpp : f.colorsUsed;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t c = i < p.colorTable.size() ? p.colorTable[i] : 0;
      // Each entry is blue, green, red, plus a zero byte except in core files, where entries are
      // three bytes.
      table += static_cast<char>(c & 0xFF);
      table += static_cast<char>((c >> 8) & 0xFF);
      table += static_cast<char>((c >> 16) & 0xFF);
      if (!core) table += '\0';
    }
  }
  std::uint32_t m[3];
  Masks(f, m);
  std::string masks;
  // Only a 40-byte header is followed by separate masks; the V4 and V5 branch writes them inside
  // the header.
  if (f.compression == Compression::BitFields && f.headerSize == 40)
    for (std::uint32_t mask : m) Put32(masks, mask);

  // Pixels, in stored row order.
  std::string pixels;
  for (int i = 0; i < p.height; ++i) {
    // Bottom-up files store the last picture row first; top-down files keep picture order.
    const int y = f.topDown ? i : p.height - 1 - i;
    // Unlike raw rows, RLE rows are not padded to four bytes.
    if (f.compression == Compression::Rle8 || f.compression == Compression::Rle4) {
      RleRow(p, y, f.compression == Compression::Rle4, pixels);
      pixels += '\0';
      pixels += static_cast<char>(i + 1 == p.height ? 1 : 0);  // end of bitmap / of line
    } else {
      pixels += RawRow(p, f, y);
    }
  }

  std::string header;
  Put32(header, static_cast<std::uint32_t>(f.headerSize));
  // Core headers hold width and height in 16 bits and ignore topDown.
  if (core) {
    Put16(header, static_cast<std::uint32_t>(p.width));
    Put16(header, static_cast<std::uint32_t>(p.height));
    Put16(header, 1);
    Put16(header, static_cast<std::uint32_t>(bpp));
  } else {
    Put32(header, static_cast<std::uint32_t>(p.width));
    // A top-down height is written negated, as a 32-bit two's-complement value.
    Put32(header, static_cast<std::uint32_t>(f.topDown ? -p.height : p.height));
    Put16(header, 1);
    Put16(header, static_cast<std::uint32_t>(bpp));
    std::uint32_t compression = 0;
    switch (f.compression) {
      case Compression::Rgb:
        compression = 0;
        break;
      case Compression::Rle8:
        compression = 1;
        break;
      case Compression::Rle4:
        compression = 2;
        break;
      case Compression::BitFields:
        compression = 3;
        break;
    }
    Put32(header, compression);
    // The exact length of the pixel data, for both RLE and raw rows.
    Put32(header, static_cast<std::uint32_t>(pixels.size()));
    Put32(header, 2835);  // 72 dots per inch
    Put32(header, 2835);
    // The number of table entries; core headers never reach this branch, so every entry here is
    // four bytes.
    Put32(header, bpp <= 8 ? static_cast<std::uint32_t>(table.size() / 4) : 0);
    Put32(header, 0);
    // The masks (zero unless BitFields), an alpha mask, the colour-space tag and 48 zero bytes
    // make 40 + 16 + 4 + 48 = 108. The 124-byte header adds 16 more zero bytes.
    if (f.headerSize >= 108) {
      const bool fields = f.compression == Compression::BitFields;
      for (std::uint32_t mask : m) Put32(header, fields ? mask : 0);
      Put32(header, 0);           // alpha mask
      Put32(header, 0x73524742);  // 'sRGB'
      header.append(36 + 12, '\0');
      if (f.headerSize == 124) header.append(16, '\0');
    }
  }

  // Pixel data starts after the 14-byte file header, the header, any masks, the table and the gap.
  // The file size field adds the pixel bytes to this.
  const std::uint32_t offset =
      static_cast<std::uint32_t>(14 + header.size() + masks.size() + table.size()) +
      static_cast<std::uint32_t>(f.gap);
  std::string out = "BM";
  Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  out += header;
  out += masks;
  out += table;
  out.append(static_cast<std::size_t>(f.gap), '\0');
  out += pixels;
  return out;
}

// Packs the colour into the format's masks and widens each field back. In 5-5-5, red 0x80 becomes
// 16 = 10000 and returns as 10000100 = 0x84, while 0xFF survives as 0xFF.
std::uint32_t Stored(std::uint32_t rgb, const Format& f) {
  std::uint32_t m[3];
  Masks(f, m);
  const std::uint32_t packed = PackColour(rgb, m);
  return (Widen(packed, m[0]) << 16) | (Widen(packed, m[1]) << 8) | Widen(packed, m[2]);
}

std::uint32_t Expected(const Picture& p, const Format& f, int x, int y) {
  const std::uint32_t v = p.At(x, y);
  // Indexed formats show the table entry, or black for an index past the picture's table. 24-bit
  // keeps the colour whole, and 16- and 32-bit lose low bits through Stored.
  if (f.bitsPerPixel <= 8) return v < p.colorTable.size() ? p.colorTable[v] : 0;
  if (f.bitsPerPixel == 24) return v & 0xFFFFFF;
  return Stored(v, f);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is checked too, so a failure to flush buffered bytes also returns false.
  return std::fclose(file) == 0 && ok;
}

}  // namespace bmpwriter
