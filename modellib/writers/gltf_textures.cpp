/*
 * Finds each material's texture file, reads and decodes it, and builds the glTF image list along
 * with each material's index into it. PNG and JPEG bytes are kept as read; any other format that
 * decodes is re-encoded as PNG. Results are cached by found path, so materials naming the same
 * file share one outcome. Image names are kept unique across the whole list by UniqueName.
 */
#include "modellib/writers/gltf_textures.h"

#include <filesystem>
#include <map>
#include <set>

#include "modellib/scene.h"
#include "modellib/textures/scene_textures.h"
#include "modellib/textures/texture_image.h"

namespace {

std::string Utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  // Copies the UTF-8 code units byte for byte, since std::u8string does not convert to
  // std::string.
  return std::string(s.begin(), s.end());
}

// name, or name-2, name-3, ... before the ending, whichever is not taken.
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
  const size_t dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
  std::string candidate = name;
  // Numbering starts at 2 and goes before the ending: a second "wood.png" becomes "wood-2.png", a
  // third "wood-3.png"; a name with no dot, "wood", becomes "wood-2".
  for (int n = 2; taken.count(candidate); ++n) candidate = stem + "-" + std::to_string(n) + ending;
  taken.insert(candidate);
  return candidate;
}

}  // namespace

TGltfImages GltfImages(const TGLTall3DSMesh& Scene, const std::string& ModelFile,
                       const std::vector<std::string>& SearchPath,
                       std::vector<std::string>& Warnings) {
  TGltfImages out;
  const auto files = FindSceneTextures(Scene, ModelFile, SearchPath, Warnings);
  // Materials with no found file stay at -1, meaning untextured.
  out.OfMaterial.assign(Scene.FMaterial.size(), -1);
  std::map<std::filesystem::path, int> made;
  std::set<std::string> names;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) continue;
    const TGL3DSMaterial& material = *Scene.FMaterial[i];
    // A path seen before reuses its index, even -1, so a failing file is read and warned about
    // only once.
    if (auto it = made.find(*files[i]); it != made.end()) {
      out.OfMaterial[i] = it->second;
      continue;
    }
    int index = -1;
    if (std::optional<std::vector<uint8_t>> bytes = ReadTextureFile(material, *files[i], Warnings)) {
      std::string problem;
      const std::string name = Utf8Of(files[i]->filename());
      // Decoded even when kept as it is: a file glTF viewers cannot read
      // is no texture.
      if (std::optional<TTextureImage> image = DecodeTextureImage(*bytes, name, &problem)) {
        TGltfImage gltf;
        const TImageFormat format = ImageFormatOf(*bytes, name);
        if (format == TImageFormat::Png || format == TImageFormat::Jpeg) {
          gltf.MimeType = format == TImageFormat::Png ? "image/png" : "image/jpeg";
          gltf.Bytes = std::move(*bytes);
          gltf.Name = UniqueName(name, names);
        } else {
          gltf.MimeType = "image/png";
          gltf.Bytes = EncodePng(*image);
          gltf.Name = UniqueName(Utf8Of(files[i]->stem()) + ".png", names);
        }
        // An empty PNG encoding adds no image, and the material stays at -1.
        if (!gltf.Bytes.empty()) {
          out.Images.push_back(std::move(gltf));
          index = static_cast<int>(out.Images.size() - 1);
        }
      } else {
        Warnings.push_back("texture \"" + material.FFileName + "\" of material \"" + material.FName +
                           "\": " + problem);
      }
    }
    // Records the outcome even on failure, for the reuse check above.
    made.emplace(*files[i], index);
    out.OfMaterial[i] = index;
  }
  return out;
}
