// The glTF file entry: the file holds exactly the bytes of the export, JSON
// and binary alike, replaces what was there and leaves nothing beside it.
// Runs on Windows too, where a file opened in text mode would gain a CR
// before every LF and a rename onto an existing name is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/writers/gltf_writer.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GltfFile, HoldsTheExportedBytesAndReplacesAnOlderFile) {
  const auto scene = Load3DSBytes(Rich3DS());
  const TScratchDir scratch;
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? ".glb" : ".gltf");
    const std::string path = scratch.Write(binary ? "out.glb" : "out.gltf", "an older file");
    SaveGltfToFile(*scene, path, {.Binary = binary});
    const std::string bytes = SaveGltfToBytes(*scene, {.Binary = binary});
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(ReadAll(path), bytes);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
