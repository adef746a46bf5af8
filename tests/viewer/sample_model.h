// The model the viewer tests show: the shipped viewer/cristallo1.3ds, or,
// until it exists, a crystal of our own of the same kind.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/chunk_writer.h"

inline std::string ViewerSampleModel() {
  const std::filesystem::path shipped =
      std::filesystem::path(SOURCE_ROOT) / "viewer" / "cristallo1.3ds";
  if (std::filesystem::exists(shipped)) {
    std::ifstream in(shipped, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A double pyramid in file axes (Z up). At the viewer's scale of 0.25 its
  // middle (Z 32) lands 8 units up, where the scene translation puts the
  // window's centre.
  T3DSObjectDesc crystal;
  crystal.Name = "Crystal";
  crystal.Vertices = {{0, 0, 92},  {0, 0, -28},  {40, 0, 32},
                      {0, 40, 32}, {-40, 0, 32}, {0, -40, 32}};
  for (uint16_t i = 0; i < 4; ++i) {
    const uint16_t a = static_cast<uint16_t>(2 + i), b = static_cast<uint16_t>(2 + (i + 1) % 4);
    crystal.Faces.push_back({0, a, b});
    crystal.Faces.push_back({1, b, a});
  }
  T3DSFileDesc file;
  file.Objects = {crystal};
  return Write3DS(file);
}
