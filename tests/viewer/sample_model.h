// The model the viewer tests show: the viewer's own viewer/cristallo1.3ds.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The bytes of the shipped sample model; empty when it cannot be read.
inline std::string ViewerSampleModel() {
  std::ifstream in(std::filesystem::path(SOURCE_ROOT) / "viewer" / "cristallo1.3ds",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
