// The glTF file entry: the file holds exactly the bytes of the export, JSON
// and binary alike, replaces what was there and leaves nothing beside it.
// The two forms carry the same buffer: the .gltf's base64 data URI decodes to
// the .glb's binary chunk, whatever the buffer's length modulo 3 and 4.
// Runs on Windows too, where a file opened in text mode would gain a CR
// before every LF and a rename onto an existing name is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "modellib/writers/gltf_writer.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"
#include "tools/support/file_3ds.h"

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

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
  return v;
}

std::string Base64Decoded(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t digit = kDigits.find(c);
    if (digit == std::string::npos) {
      ADD_FAILURE() << "not a base64 digit: " << c;
      return out;
    }
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The number after `"byteLength": ` (or without the blank) in the buffer's
// entry.
uint64_t BufferLength(const std::string& json) {
  const size_t at = json.find("\"buffers\"");
  EXPECT_NE(at, std::string::npos);
  const size_t length = json.find("byteLength", at);
  EXPECT_NE(length, std::string::npos);
  return std::strtoull(json.c_str() + json.find_first_of("0123456789", length), nullptr, 10);
}

TEST(GltfFile, TextAndBinaryFormsCarryTheSameBuffer) {
  // One to three one-triangle meshes: buffers of 78, 158 and 238 bytes, one
  // of each length modulo 3 (the base64 tail) and two needing padding to 4.
  std::set<uint64_t> tails;
  for (size_t meshes = 1; meshes <= 3; ++meshes) {
    SCOPED_TRACE(std::to_string(meshes) + " meshes");
    T3DSFileDesc file;
    for (size_t i = 0; i < meshes; ++i) file.Objects.push_back(Triangle3DS("Tri" + std::to_string(i)));
    const auto scene = Load3DSBytes(Write3DS(file));
    const std::string glb = SaveGltfToBytes(*scene, {.Binary = true});
    const std::string gltf = SaveGltfToBytes(*scene, {.Binary = false});

    ASSERT_EQ(glb.compare(0, 4, "glTF"), 0);
    EXPECT_EQ(U32At(glb, 8), glb.size());
    const uint32_t jsonChunk = U32At(glb, 12);
    EXPECT_EQ(jsonChunk % 4, 0u);
    const std::string json = glb.substr(20, jsonChunk);
    const size_t bin = 20 + size_t{jsonChunk};
    const uint32_t binChunk = U32At(glb, bin);
    EXPECT_EQ(glb.compare(bin + 4, 4, std::string("BIN\0", 4)), 0);
    EXPECT_EQ(bin + 8 + binChunk, glb.size());
    const uint64_t length = BufferLength(json);
    tails.insert(length % 3);
    ASSERT_EQ((length + 3) / 4 * 4, binChunk);
    EXPECT_EQ(glb.substr(bin + 8 + length), std::string(binChunk - length, '\0'));

    const std::string prefix = "\"uri\": \"data:application/octet-stream;base64,";
    const size_t uri = gltf.find(prefix);
    ASSERT_NE(uri, std::string::npos);
    const size_t data = uri + prefix.size();
    const std::string text = gltf.substr(data, gltf.find('"', data) - data);
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(BufferLength(gltf), length);
    EXPECT_EQ(Base64Decoded(text), glb.substr(bin + 8, length));
  }
  EXPECT_EQ(tails.size(), 3u);
}

}  // namespace
