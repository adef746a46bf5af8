// A plain reading of what a well-formed MilkShape 3D binary file holds,
// independent of the library's reader: per group its name, its triangle count
// and the distinct (vertex, texture coordinate) pairs its corners use; the
// material count; per joint its name and key counts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ms3dplain {

struct GroupCounts {
  std::string Name;
  int Triangles = 0;
  int Vertices = 0;
};

struct JointCounts {
  std::string Name;
  int RotationKeys = 0;
  int TranslationKeys = 0;
};

struct Declared {
  std::vector<GroupCounts> Groups;
  int Materials = 0;
  std::vector<JointCounts> Joints;
};

inline Declared ReadDeclared(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t o = 14;
  auto u16 = [&] {
    const unsigned v = uint8_t(b[o]) | unsigned(uint8_t(b[o + 1])) << 8;
    o += 2;
    return v;
  };
  auto u32at = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto name = [&](size_t at) { return std::string(b.c_str() + at, strnlen(b.c_str() + at, 32)); };
  const unsigned vertices = u16();
  o += 15 * vertices;
  const unsigned triangles = u16();
  const size_t triangleBase = o;
  o += 70 * triangles;
  Declared d;
  const unsigned groups = u16();
  for (unsigned g = 0; g < groups; ++g) {
    GroupCounts c;
    c.Name = name(o + 1);
    o += 33;
    c.Triangles = int(u16());
    std::set<std::tuple<unsigned, uint32_t, uint32_t>> used;
    for (int k = 0; k < c.Triangles; ++k) {
      const size_t t = triangleBase + 70 * u16();
      for (size_t j = 0; j < 3; ++j) {
        const unsigned v = uint8_t(b[t + 2 + 2 * j]) | unsigned(uint8_t(b[t + 3 + 2 * j])) << 8;
        used.insert({v, u32at(t + 44 + 4 * j), u32at(t + 56 + 4 * j)});
      }
    }
    c.Vertices = int(used.size());
    o += 1;
    d.Groups.push_back(c);
  }
  d.Materials = int(u16());
  o += 361 * size_t(d.Materials) + 12;
  if (o + 2 > b.size()) return d;
  const unsigned joints = u16();
  for (unsigned j = 0; j < joints; ++j) {
    JointCounts c;
    c.Name = name(o + 1);
    o += 1 + 64 + 24;
    c.RotationKeys = int(u16());
    c.TranslationKeys = int(u16());
    o += 16 * size_t(c.RotationKeys + c.TranslationKeys);
    d.Joints.push_back(c);
  }
  return d;
}

// The .ms3d files of the shared corpus; none when it is not there.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  const char* dir = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!dir) return files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(dir) + "/ms3d", ec))
    if (entry.path().extension() == ".ms3d") files.push_back(entry.path().string());
  return files;
}

}  // namespace ms3dplain
