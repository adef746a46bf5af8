// Generates large BVH motions for the loading benchmarks: what a
// motion-capture program writes. A 31-bone body, a six-channel root and three
// rotation channels per joint, values with five decimals, one frame per line.
// The same size gives the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

inline constexpr int kBvhLimbs = 5;
inline constexpr int kBvhJointsPerLimb = 6;
// The root plus five chains of six joints: 31 bones.
inline constexpr int kBvhBones = 1 + kBvhLimbs * kBvhJointsPerLimb;
// Six root channels plus three for each of the 30 joints: 96 values.
inline constexpr int kBvhValuesPerFrame = 6 + 3 * (kBvhBones - 1);

// Each joint nests inside the one before it in its limb, one tab deeper, and the chain ends in an
// End Site.
inline std::string BigBvhHierarchy() {
  std::string h =
      "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0.00000 0.00000 0.00000\n"
      "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n";
  for (int limb = 0; limb < kBvhLimbs; ++limb) {
    std::string indent = "\t";
    for (int j = 0; j < kBvhJointsPerLimb; ++j) {
      char offset[96];
      // For limb 2, joint 3 this gives 0.00000 3.75000 -2.25000.
      std::snprintf(offset, sizeof offset, "OFFSET %.5f %.5f %.5f\n", 0.5 * limb - 1, 1.25 * j,
                    -0.75 * j);
      h += indent + "JOINT Limb" + std::to_string(limb) + "_" + std::to_string(j) + "\n" + indent +
           "{\n" + indent + "\t" + offset + indent + "\tCHANNELS 3 Zrotation Yrotation Xrotation\n";
      indent += "\t";
    }
    h += indent + "End Site\n" + indent + "{\n" + indent + "\tOFFSET 0.00000 1.00000 0.00000\n" +
         indent + "}\n";
    // Closes the limb's six joints, from six tabs back down to one; the root's brace is added on
    // return.
    for (int j = kBvhJointsPerLimb; j > 0; --j) h += std::string(size_t(j), '\t') + "}\n";
  }
  return h + "}\n";
}

inline void WriteBigBvh(const std::string& path, int64_t targetBytes) {
  std::string text = BigBvhHierarchy();
  // An estimate per value, since "-180.00000 " takes 11 bytes and shorter values fewer: 960 bytes
  // per frame line.
  const size_t frameLineBytes = kBvhValuesPerFrame * 10;  // about
  const int64_t frames =
      std::max<int64_t>(1, (targetBytes - int64_t(text.size())) / frameLineBytes);
  text += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.0083333\n";
  uint32_t seed = 12345;
  // A linear congruential generator wrapping at 2^32; the fixed seed repeats the bytes.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  char value[32];
  for (int64_t f = 0; f < frames; ++f) {
    for (int v = 0; v < kBvhValuesPerFrame; ++v) {
      // next() % 3600000 less 1800000, over 10000, spans -180 to 179.9999.
      const double x = (double(next() % 3600000) - 1800000) / 10000;  // -180 .. 180
      std::snprintf(value, sizeof value, v + 1 < kBvhValuesPerFrame ? "%.5f " : "%.5f\n", x);
      text += value;
    }
  }
  // Binary mode writes the newlines unchanged.
  std::ofstream(path, std::ios::binary) << text;
}
