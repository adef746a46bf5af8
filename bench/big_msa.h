// Generates large MilkShape 3D ASCII files for the loading benchmarks: what
// the modeller writes. Meshes of 2048 vertices with six-decimal coordinates,
// normals and triangles, four materials, and a 20-bone skeleton with a few
// keys per bone; every vertex is bound to a bone. The same size gives the
// same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

inline constexpr int kMsaVertices = 2048;
inline constexpr int kMsaTriangles = 4000;
inline constexpr int kMsaBones = 20;

inline void WriteBigMsa(const std::string& path, int64_t targetBytes) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto coordinate = [&] { return (double(next() % 2000000) - 1000000) / 10000; };
  char line[256];
  std::string meshes;
  int count = 0;
  // Materials and bones take about 3 KB; meshes fill the rest.
  while (int64_t(meshes.size()) + 3000 < targetBytes || count == 0) {
    std::snprintf(line, sizeof line, "\"mesh%d\" 0 %d\n%d\n", count, count % 4, kMsaVertices);
    meshes += line;
    for (int v = 0; v < kMsaVertices; ++v) {
      std::snprintf(line, sizeof line, "0 %.6f %.6f %.6f %.6f %.6f %d\n", coordinate(),
                    coordinate(), coordinate(), double(next() % 1000) / 1000,
                    double(next() % 1000) / 1000, int(next() % kMsaBones));
      meshes += line;
    }
    meshes += std::to_string(kMsaVertices) + "\n";
    for (int n = 0; n < kMsaVertices; ++n) {
      std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", double(next() % 1000) / 1000,
                    double(next() % 1000) / 1000, double(next() % 1000) / 1000);
      meshes += line;
    }
    meshes += std::to_string(kMsaTriangles) + "\n";
    for (int t = 0; t < kMsaTriangles; ++t) {
      const int a = int(next() % kMsaVertices), b = int(next() % kMsaVertices),
                c = int(next() % kMsaVertices);
      std::snprintf(line, sizeof line, "0 %d %d %d %d %d %d 1\n", a, b, c, a, b, c);
      meshes += line;
    }
    ++count;
  }
  std::string text =
      "// MilkShape 3D ASCII\n\nFrames: 30\nFrame: 1\n\nMeshes: " + std::to_string(count) + "\n" +
      meshes + "\nMaterials: 4\n";
  for (int m = 0; m < 4; ++m) {
    text += "\"material" + std::to_string(m) + "\"\n0.200000 0.200000 0.200000 1.000000\n" +
            "0.800000 0.800000 0.800000 " + (m == 3 ? "0.500000" : "1.000000") +
            "\n0.000000 0.000000 0.000000 1.000000\n0.000000 0.000000 0.000000 1.000000\n" +
            "0.000000\n1.000000\n\"texture" + std::to_string(m) + ".bmp\"\n\"\"\n";
  }
  text += "\nBones: " + std::to_string(kMsaBones) + "\n";
  for (int b = 0; b < kMsaBones; ++b) {
    text += "\"joint" + std::to_string(b) + "\"\n\"" + (b ? "joint" + std::to_string(b - 1) : "") +
            "\"\n8 0.000000 2.500000 0.000000 0.100000 0.000000 0.050000\n3\n" +
            "1.000000 0.000000 0.000000 0.000000\n15.000000 0.000000 0.500000 0.000000\n" +
            "30.000000 0.000000 0.000000 0.000000\n2\n1.000000 0.000000 0.000000 0.000000\n" +
            "30.000000 0.200000 0.000000 0.000000\n";
  }
  text += "GroupComments: 0\nMaterialComments: 0\nBoneComments: 0\nModelComment: 0\n";
  std::ofstream(path, std::ios::binary) << text;
}
