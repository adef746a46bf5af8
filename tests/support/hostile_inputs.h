// Hostile inputs of a chosen size, one recipe each, for every reader: the
// shapes in which a few bytes of the file make the reader build the most.
// Shared by the memory tests and the time benchmark.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recipes {

struct TRecipe {
  const char* Name;
  const char* Ending;  // the file name's ending, which picks the reader
  // About `bytes` bytes of input (a little more or less).
  std::function<std::string(size_t bytes)> Make;
};

inline void U16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
inline void U32(std::string& s, uint32_t v) {
  U16(s, static_cast<uint16_t>(v & 0xFFFF));
  U16(s, static_cast<uint16_t>(v >> 16));
}
inline void Chunk(std::string& s, uint16_t id, uint32_t length) {
  U16(s, id);
  U32(s, length);
}
// MAIN3DS and the editor section; the walk is flat, so their lengths only
// need to cover what follows.
inline std::string Head3DS() {
  std::string s;
  Chunk(s, 0x4D4D, 0x7FFFFFFF);
  Chunk(s, 0x3D3D, 0x7FFFFFFF);
  return s;
}

// A MilkShape 3D binary file's id, version, vertices (each a corner of its
// own) and triangles (each on three vertices of its own, with texture
// coordinates of its own).
inline std::string Ms3dHead(uint16_t vertices, uint16_t triangles) {
  std::string s = "MS3D000000";
  U32(s, 4);
  U16(s, vertices);
  for (uint16_t v = 0; v < vertices; ++v) {
    s.push_back('\0');
    for (int k = 0; k < 3; ++k) U32(s, v);
    s.push_back(static_cast<char>(-1));
    s.push_back('\1');
  }
  U16(s, triangles);
  for (uint16_t t = 0; t < triangles; ++t) {
    U16(s, 0);
    for (int j = 0; j < 3; ++j) U16(s, static_cast<uint16_t>(3 * t + j));
    for (int k = 0; k < 9; ++k) U32(s, 3 * t + k);
    for (int k = 0; k < 6; ++k) U32(s, 3 * t + k);
    s.push_back('\1');
    s.push_back('\0');
  }
  return s;
}

inline std::vector<TRecipe> All() {
  return {
      {"3ds: objects with empty names", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         while (s.size() < n) {
           Chunk(s, 0x4000, 7);
           s.push_back('\0');
         }
         return s;
       }},
      {"3ds: materials with empty names", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         while (s.size() < n) {
           Chunk(s, 0xA000, 7);
           s.push_back('\0');
         }
         return s;
       }},
      {"3ds: objects with empty mesh chunks", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         while (s.size() < n) {
           Chunk(s, 0x4000, 13);
           s.push_back('\0');
           Chunk(s, 0x4100, 6);
         }
         return s;
       }},
      {"3ds: groups naming a material among many that is not there", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         for (uint32_t i = 0; s.size() < n / 2; ++i) {
           const std::string name = "m" + std::to_string(i);
           Chunk(s, 0xA000, static_cast<uint32_t>(7 + name.size()));
           s += name;
           s.push_back('\0');
         }
         Chunk(s, 0x4000, 0x7FFFFFFF);
         s += std::string("o", 2);
         Chunk(s, 0x4100, 0x7FFFFFFF);
         Chunk(s, 0x4110, 6 + 2 + 36);
         U16(s, 3);
         for (int i = 0; i < 9; ++i) U32(s, 0);
         Chunk(s, 0x4120, 0x7FFFFFFF);
         U16(s, 1);
         for (uint16_t v : {0, 1, 2, 0}) U16(s, v);
         while (s.size() < n) {
           Chunk(s, 0x4130, 6 + 5 + 4);
           s += std::string("none", 5);
           U16(s, 1);
           U16(s, 0);
         }
         return s;
       }},
      {"3ds: keyframer nodes of nothing but a header", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         Chunk(s, 0xB000, 0x7FFFFFFF);
         while (s.size() < n) {
           Chunk(s, 0xB002, 6 + 13);
           Chunk(s, 0xB010, 13);
           s.push_back('\0');
           U16(s, 0);
           U16(s, 0);
           U16(s, 0);  // each names the first as its parent
         }
         return s;
       }},
      {"3ds: keyframer rotation keys of nothing but a value", ".3ds",
       [](size_t n) {
         std::string s = Head3DS();
         Chunk(s, 0xB000, 0x7FFFFFFF);
         const size_t keys = n > 64 ? (n - 64) / 22 : 1;
         Chunk(s, 0xB002, static_cast<uint32_t>(6 + 13 + 20 + 22 * keys));
         Chunk(s, 0xB010, 13);
         s.push_back('\0');
         U16(s, 0);
         U16(s, 0);
         U16(s, 0xFFFF);
         Chunk(s, 0xB021, static_cast<uint32_t>(20 + 22 * keys));
         U16(s, 0);
         U32(s, 0);
         U32(s, 0);
         U32(s, static_cast<uint32_t>(keys));
         for (size_t k = 0; k < keys; ++k) {
           U32(s, static_cast<uint32_t>(k));
           U16(s, 0);
           for (uint32_t f : {0x3F000000u, 0u, 0u, 0x3F800000u}) U32(s, f);  // 0.5 about Z
         }
         return s;
       }},
      {"msa: meshes of nothing", ".txt",
       [](size_t n) {
         const std::string one = "0\n0\n0\n0\n";
         const size_t count = n / one.size();
         std::string s = "Meshes: " + std::to_string(count) + "\n";
         for (size_t i = 0; i < count; ++i) s += one;
         return s;
       }},
      {"msa: materials of nothing", ".txt",
       [](size_t n) {
         const std::string one = "m\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n0\n0\n\n\n";
         const size_t count = n / one.size();
         std::string s = "Materials: " + std::to_string(count) + "\n";
         for (size_t i = 0; i < count; ++i) s += one;
         return s;
       }},
      {"msa: a count far beyond the text", ".txt",
       [](size_t n) {
         std::string s = "Meshes: 2000000000\n";
         while (s.size() < n) s += "0\n0\n0\n0\n";
         return s;
       }},
      {"msa skeleton: bones of nothing", ".txt",
       [](size_t n) {
         const std::string one = "b\n\n0 0 0 0 0 0 0\n0\n0\n";
         const size_t count = n / one.size();
         std::string s = "Frames: 1\nBones: " + std::to_string(count) + "\n";
         for (size_t i = 0; i < count; ++i) s += one;
         return s;
       }},
      {"ms3d: groups of nothing", ".ms3d",
       [](size_t n) {
         std::string s = Ms3dHead(0, 0);
         const size_t count = std::min<size_t>((n - s.size()) / 36, 65535);
         U16(s, static_cast<uint16_t>(count));
         for (size_t i = 0; i < count; ++i) {
           s.append(33, 'g');
           U16(s, 0);
           s.push_back(static_cast<char>(-1));
         }
         U16(s, 0);  // materials
         return s;
       }},
      {"ms3d: groups that list every triangle again", ".ms3d",
       [](size_t n) {
         // As many triangles as a quarter of the size holds, each corner a
         // vertex and coordinate of its own; the groups fill the rest.
         const uint16_t triangles =
             static_cast<uint16_t>(std::min<size_t>(n / 4 / (70 + 45), 21845));
         std::string s = Ms3dHead(static_cast<uint16_t>(3 * triangles), triangles);
         const size_t each = 36 + 2 * size_t{triangles};
         const size_t count = std::min<size_t>((n - std::min(n, s.size())) / each, 65535);
         U16(s, static_cast<uint16_t>(count));
         for (size_t g = 0; g < count; ++g) {
           s.append(33, 'g');
           U16(s, triangles);
           for (uint16_t t = 0; t < triangles; ++t) U16(s, t);
           s.push_back(static_cast<char>(-1));
         }
         U16(s, 0);  // materials
         return s;
       }},
      {"ms3d: joints of nothing", ".ms3d",
       [](size_t n) {
         std::string s = Ms3dHead(0, 0);
         U16(s, 0);
         U16(s, 0);
         s.append(12, '\0');  // frame rate, time, frame count
         const size_t count = std::min<size_t>((n - s.size()) / 93, 65535);
         U16(s, static_cast<uint16_t>(count));
         for (size_t i = 0; i < count; ++i) {
           s.append(1 + 32, 'j');  // one name for all, no parent
           s.append(32, '\0');
           s.append(24, '\0');
           U16(s, 0);
           U16(s, 0);
         }
         return s;
       }},
      {"bvh: joints of nothing", ".bvh",
       [](size_t n) {
         std::string s = "HIERARCHY\nROOT r\n{\n";
         while (s.size() < n) s += "JOINT j\n{\n}\n";
         return s + "}\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
       }},
      {"bvh: many joints times many frames", ".bvh",
       [](size_t n) {
         std::string s = "HIERARCHY\nROOT r\n{\n";
         while (s.size() < n / 2) s += "JOINT j\n{\n}\n";
         s += "}\nMOTION\nFrames: " + std::to_string(n / 4) + "\nFrame Time: 0.1\n";
         while (s.size() < n) s += "0\n";
         return s;
       }},
      {"bin: meshes of nothing", ".bin",
       [](size_t n) {
         const size_t count = n / 20;
         std::string s = "nsk";
         U32(s, static_cast<uint32_t>(count));
         for (size_t i = 0; i < count; ++i)
           for (int k = 0; k < 5; ++k) U32(s, 0);
         U32(s, 0);
         return s;
       }},
      {"bin: materials of nothing", ".bin",
       [](size_t n) {
         const size_t count = n / 56;
         std::string s = "nsk";
         U32(s, 0);
         U32(s, static_cast<uint32_t>(count));
         for (size_t i = 0; i < count; ++i)
           for (int k = 0; k < 14; ++k) U32(s, 0);
         return s;
       }},
      {"bmp: a run-length picture far larger than its file", ".bmp",
       [](size_t n) {
         // Each encoded run of 255 pixels takes two bytes; rows end with an
         // end-of-line escape. The most pixels a file of this size may
         // claim (8 million and 8 a byte), up to the most a bitmap may have;
         // the rest of the size is padding.
         const int width = 255 * 64;
         const int height = static_cast<int>(std::min<size_t>(
             ((size_t{8} << 20) + (n - 2048) * 8) / width, (size_t{1} << 26) / width));
         std::string pixels;
         for (int y = 0; y < height; ++y) {
           for (int r = 0; r < 64; ++r) pixels += std::string("\xFF\x01", 2);
           pixels += std::string("\x00\x00", 2);
         }
         pixels += std::string("\x00\x01", 2);
         std::string s = "BM";
         const uint32_t offBits = 14 + 40 + 256 * 4;
         U32(s, static_cast<uint32_t>(offBits + pixels.size()));
         U32(s, 0);
         U32(s, offBits);
         U32(s, 40);
         U32(s, static_cast<uint32_t>(width));
         U32(s, static_cast<uint32_t>(height));
         U16(s, 1);
         U16(s, 8);
         U32(s, 1);  // BI_RLE8
         U32(s, static_cast<uint32_t>(pixels.size()));
         U32(s, 2835);
         U32(s, 2835);
         U32(s, 0);
         U32(s, 0);
         for (int i = 0; i < 256; ++i) U32(s, static_cast<uint32_t>(i * 0x010101));
         s += pixels;
         if (s.size() < n) s.append(n - s.size(), '\0');
         return s;
       }},
  };
}

}  // namespace recipes
