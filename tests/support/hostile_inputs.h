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
