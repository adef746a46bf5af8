// Small image files built in code for the decoding tests: TGA, PCX and GIF
// written byte by byte (the GIF's LZW stream restarts its table before every
// pixel, which every decoder reads and no encoder is needed for).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagefiles {

// width x height colours 0xAARRGGBB, rows from the top.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;
  uint32_t At(int x, int y) const { return Argb[size_t(y) * size_t(Width) + size_t(x)]; }
};

inline void U16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}

// Uncompressed (type 2) or run-length (type 10) true colour, 32 bits, rows
// from the top.
inline std::string Tga(const TPicture& p, bool runLength) {
  std::string s;
  s += char(0), s += char(0), s += char(runLength ? 10 : 2);
  s.append(5, '\0');
  U16(s, 0), U16(s, 0), U16(s, unsigned(p.Width)), U16(s, unsigned(p.Height));
  s += char(32), s += char(0x28);
  auto pixel = [&s](uint32_t c) {
    s += char(c & 0xFF), s += char(c >> 8 & 0xFF), s += char(c >> 16 & 0xFF), s += char(c >> 24);
  };
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width;) {
      if (!runLength) {
        pixel(p.At(x++, y));
        continue;
      }
      int run = 1;
      while (x + run < p.Width && run < 128 && p.At(x + run, y) == p.At(x, y)) ++run;
      s += char(0x80 | (run - 1));
      pixel(p.At(x, y));
      x += run;
    }
  }
  return s;
}

// The distinct colours of a picture of few colours, and each pixel's index.
inline std::vector<uint32_t> Palette(const TPicture& p, std::vector<uint8_t>& indices) {
  std::vector<uint32_t> palette;
  for (uint32_t c : p.Argb) {
    size_t i = 0;
    while (i < palette.size() && palette[i] != c) ++i;
    if (i == palette.size()) palette.push_back(c);
    indices.push_back(uint8_t(i));
  }
  return palette;
}

// 8 bits a pixel, run-length encoded, the 256-colour table at the end.
inline std::string Pcx(const TPicture& p) {
  std::vector<uint8_t> index;
  std::vector<uint32_t> palette = Palette(p, index);
  palette.resize(256, 0);
  const unsigned bytesPerLine = unsigned(p.Width + 1) / 2 * 2;
  std::string s;
  s += char(10), s += char(5), s += char(1), s += char(8);
  U16(s, 0), U16(s, 0), U16(s, unsigned(p.Width - 1)), U16(s, unsigned(p.Height - 1));
  U16(s, 72), U16(s, 72);
  s.append(48, '\0');
  s += char(0), s += char(1);
  U16(s, bytesPerLine), U16(s, 1);
  s.append(128 - s.size(), '\0');
  for (int y = 0; y < p.Height; ++y) {
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (int x = 0; x < p.Width; ++x) line[size_t(x)] = index[size_t(y) * size_t(p.Width) + size_t(x)];
    for (size_t x = 0; x < line.size();) {
      size_t run = 1;
      while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
      if (run > 1 || line[x] >= 0xC0) s += char(0xC0 | run);
      s += char(line[x]);
      x += run;
    }
  }
  s += char(12);
  for (uint32_t c : palette) s += char(c >> 16 & 0xFF), s += char(c >> 8 & 0xFF), s += char(c & 0xFF);
  return s;
}

// GIF89a with a four-colour global table (at most four colours).
inline std::string Gif(const TPicture& p) {
  std::vector<uint8_t> index;
  std::vector<uint32_t> palette = Palette(p, index);
  palette.resize(4, 0);
  std::string s = "GIF89a";
  U16(s, unsigned(p.Width)), U16(s, unsigned(p.Height));
  s += char(0xF1), s += char(0), s += char(0);
  for (uint32_t c : palette) s += char(c >> 16 & 0xFF), s += char(c >> 8 & 0xFF), s += char(c & 0xFF);
  s += char(0x2C);
  U16(s, 0), U16(s, 0), U16(s, unsigned(p.Width)), U16(s, unsigned(p.Height));
  s += char(0);
  s += char(2);  // minimum code size: clear is 4, end 5, codes of 3 bits
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  auto code = [&](uint32_t c) {
    bits |= c << count;
    count += 3;
    while (count >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (uint8_t i : index) code(4), code(i);
  code(5);
  if (count > 0) data += char(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    s += char(n);
    s += data.substr(at, n);
  }
  s += char(0);
  s += char(0x3B);
  return s;
}

}  // namespace imagefiles
