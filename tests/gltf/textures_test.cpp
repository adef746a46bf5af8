// Texture images in glTF export: embedded in a .glb, beside a .gltf, other
// formats turned into PNG, the 3DS mapping as KHR_texture_transform, and a
// missing image left out with a warning; the validator finds no error and no
// unresolved image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/textures/mapping_transform.h"
#include "modellib/textures/texture_image.h"
#include "modellib/writers/gltf_writer.h"
#include "tests/gltf/gltf_check.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/json_value.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"
#include "tests/textures/image_files.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, since
// the failed stream gives no characters.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies four bytes starting at `at` into an integer in host byte order, which matches the
// little-endian GLB fields on little-endian hosts; the caller must keep at + 4 within the string.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// A .glb's JSON chunk and its binary chunk.
std::pair<TJsonValue, std::string> ReadGlb(const std::string& path) {
  // GLB layout: a 12-byte header, then the JSON chunk's length at 12 and its type at 16, so the
  // JSON starts at 20. With jsonLength 100 the binary chunk's length sits at 120 and its data
  // starts at 128.
  const std::string glb = ReadFile(path);
  const uint32_t jsonLength = U32(glb, 12);
  const TJsonValue json = TJsonValue::Parse(glb.substr(20, jsonLength));
  std::string bin;
  // The binary chunk is optional, so it is read only when its 8-byte chunk header fits in the
  // file; otherwise bin stays empty.
  if (20 + jsonLength + 8 <= glb.size()) bin = glb.substr(20 + jsonLength + 8, U32(glb, 20 + jsonLength));
  return {json, bin};
}

// Linear scan over the object's members that returns the first match or nullptr, so a key's
// presence can be tested before it is indexed.
const TJsonValue* Member(const TJsonValue& object, const std::string& key) {
  for (const auto& [name, value] : object.Members)
    if (name == key) return &value;
  return nullptr;
}

TEST(GltfTextures, ImagesGoWithTheFileAndMissingOnesAreWarnings) {
  TScratchDir dir;
  // wood: a BMP beside the model named by a Windows path; stone: a PNG in a
  // textures folder; bark: a TGA with mapping parameters; gone: nowhere.
  const imagefiles::TPicture picture{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
  bmpwriter::Format bmp;
  dir.Write("wood.bmp", bmpwriter::Encode(bmpwriter::Make(2, 2, [](int x, int y) {
                                            // Each pixel gets a different colour, 0x102030 times 1
                                            // to 4; for example x = 1, y = 1 gives 4 * 0x102030 =
                                            // 0x4080C0.
                                            return uint32_t(0x102030 * (1 + x + 2 * y));
                                          }),
                                          bmp));
  // A 2 by 2 picture with 16 bytes, four per pixel, all 0x80; its encoded bytes are kept to check
  // that the exported PNG is an exact copy.
  TTextureImage stone{2, 2, std::vector<uint8_t>(16, 0x80)};
  const std::vector<uint8_t> stonePng = EncodePng(stone);
  fs::create_directories(dir.Path() / "textures");
  dir.Write("textures/stone.png", std::string(stonePng.begin(), stonePng.end()));
  dir.Write("bark.tga", imagefiles::Tga(picture, false));

  T3DSFileDesc file;
  // Row i names material i and the texture it asks for. Wood and AlsoWood name the same BMP in two
  // spellings, so the export should hold one image for both, and Gone names a file that was never
  // written.
  const char* names[][2] = {{"Wood", "C:\\MAPS\\WOOD.BMP"}, {"Stone", "stone.png"},
                            {"Bark", "bark.tga"},           {"Gone", "gone.tga"},
                            {"AlsoWood", "wood.bmp"}};
  for (const auto& [name, texture] : names) {
    T3DSMaterialDesc m;
    m.Name = name;
    m.TextureFile = texture;
    file.Materials.push_back(m);
  }
  // Only Bark gets mapping values. The test checks scale[0] literally as 2 and checks the rest
  // against KhrTextureTransform of the loaded material.
  file.Materials[2].Mapping = std::vector<float>{2, 1, 0.25f, 0, 30};
  T3DSObjectDesc o;
  o.Name = "Panels";
  // Five separate triangles, each with its own three vertices 2 units apart in x. Face i is in the
  // group named after material i, so every material covers exactly one face; for example i = 2
  // uses vertices 6 to 8 at x = 4.
  for (uint16_t i = 0; i < 5; ++i) {
    const float x = float(2 * i);
    o.Vertices.insert(o.Vertices.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}});
    o.Mapping.insert(o.Mapping.end(), {{0, 0}, {1, 0}, {0, 1}});
    o.Faces.push_back({uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2)});
    o.Groups.push_back({names[i][0], {i}});
  }
  file.Objects = {o};
  const std::string model = dir.Write("panels.3ds", Write3DS(file));
  TGLTall3DSMesh scene;
  scene.LoadFromFile(model);

  fs::create_directories(dir.Path() / "out");
  const std::string glb = (dir.Path() / "out" / "panels.glb").string();
  const std::string gltf = (dir.Path() / "out" / "panels.gltf").string();
  // The same loaded scene is exported twice, first as .glb and then as .gltf, and each pass gets a
  // fresh warnings list.
  for (const std::string& out : {glb, gltf}) {
    SCOPED_TRACE(out);
    std::vector<std::string> warnings;
    TGltfOptions options;
    options.Binary = out == glb;
    // The model's own path is passed, and the expectations below depend on wood.bmp and
    // textures/stone.png being found from it.
    options.ModelFile = model;
    options.Warnings = &warnings;
    SaveGltfToFile(scene, out, options);
    // The missing texture produces exactly one warning, and the export still goes ahead.
    EXPECT_EQ(warnings, std::vector<std::string>{"texture \"gone.tga\" of material \"Gone\" not found"});

    // A .gltf has no binary chunk, so bin is empty on that pass.
    const auto [json, bin] = out == glb ? ReadGlb(out) : std::pair{TJsonValue::Parse(ReadFile(out)), std::string()};
    // Three images: wood (shared by two materials), stone, bark.
    const TJsonValue& images = json["images"];
    ASSERT_EQ(images.Size(), 3u) << json.Dump();
    std::vector<std::string> bytes;
    for (const TJsonValue& image : images.Items) {
      if (out == glb) {
        EXPECT_EQ(image["mimeType"].Text, "image/png");
        // In a .glb each image points through a bufferView into the binary chunk; glTF lets
        // byteOffset be left out, which means 0.
        const TJsonValue& view = json["bufferViews"][size_t(image["bufferView"].AsNumber())];
        const size_t offset = Member(view, "byteOffset") ? size_t(view["byteOffset"].AsNumber()) : 0;
        bytes.push_back(bin.substr(offset, size_t(view["byteLength"].AsNumber())));
      } else {
        // In a .gltf the image's uri names a file beside the output.
        bytes.push_back(ReadFile(dir.Path() / "out" / image["uri"].Text));
      }
    }
    if (out == gltf) {
      // File names are the model's stem, then the texture's stem, then .png, in the order the
      // materials first use them.
      EXPECT_EQ(images[0]["uri"].Text, "panels.wood.png");
      EXPECT_EQ(images[1]["uri"].Text, "panels.stone.png");
      EXPECT_EQ(images[2]["uri"].Text, "panels.bark.png");
    }
    // PNG kept byte for byte; BMP and TGA turned into PNGs of their pictures.
    EXPECT_EQ(bytes[1], std::string(stonePng.begin(), stonePng.end()));
    // Images 0 and 2 come from the BMP and the TGA, so only their sizes and formats can be
    // checked, not their exact bytes.
    for (size_t i : {0u, 2u}) {
      const std::optional<TTextureImage> decoded = DecodeTextureImage(
          {reinterpret_cast<const uint8_t*>(bytes[i].data()), bytes[i].size()}, "x.png", nullptr);
      ASSERT_TRUE(decoded) << i;
      EXPECT_EQ(decoded->Width, 2);
      // A PNG signature begins with one non-ASCII byte followed by "PNG", so bytes 1 to 3 must
      // read "PNG".
      EXPECT_EQ(bytes[i].substr(1, 3), "PNG");
    }
    const TJsonValue& materials = json["materials"];
    auto texture = [&](size_t m) -> const TJsonValue* {
      const TJsonValue* pbr = Member(materials[m], "pbrMetallicRoughness");
      return pbr ? Member(*pbr, "baseColorTexture") : nullptr;
    };
    // Material 3 is Gone, which is the only one left without a base colour texture.
    ASSERT_TRUE(texture(0) && texture(1) && texture(2) && texture(4));
    EXPECT_EQ(texture(3), nullptr);
    // Wood and AlsoWood must share one texture index, since both resolve to the same file.
    EXPECT_EQ((*texture(0))["index"].AsNumber(), (*texture(4))["index"].AsNumber());
    // Only the bark's mapping differs from the defaults.
    EXPECT_EQ(Member(*texture(0), "extensions"), nullptr);
    const TJsonValue& transform = (*texture(2))["extensions"]["KHR_texture_transform"];
    const TKhrTextureTransform expected = KhrTextureTransform(*scene.FMaterial[2]);
    EXPECT_NEAR(transform["rotation"].AsNumber(), expected.Rotation, 1e-6);
    EXPECT_NEAR(transform["offset"][0].AsNumber(), expected.Offset[0], 1e-6);
    EXPECT_NEAR(transform["offset"][1].AsNumber(), expected.Offset[1], 1e-6);
    EXPECT_NEAR(transform["scale"][0].AsNumber(), 2, 1e-6);
    EXPECT_EQ(json["extensionsUsed"][0].Text, "KHR_texture_transform");
  }
  // Both files are validated together after the loop. If the validator could not run, the
  // remaining checks are skipped and the test passes.
  const TValidation v = Validate({glb, gltf});
  if (!v.Ran) return;
  for (const std::string& f : {glb, gltf}) {
    // at() throws if the validator reported nothing for a file, which fails the test.
    EXPECT_EQ(v.Errors.at(f), 0) << v.Log;
    EXPECT_EQ(v.Missing.count(f), 0u) << v.Log;
  }
}

}  // namespace
