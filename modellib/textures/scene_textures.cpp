/*
 * Finds and reads the texture files of a scene's materials, turning each failure into a text
 * warning instead of an exception. FindSceneTextures gives one optional path per FMaterial entry.
 * ReadTextureFile turns a found path into bytes. ReadTextureImage reads through ReadTextureFile
 * and then decodes. Every warning is built by Warn in one shared format.
 */
#include "modellib/textures/scene_textures.h"

#include <algorithm>
#include <exception>

#include "modellib/io/file_bytes.h"
#include "modellib/scene.h"
#include "modellib/textures/texture_find.h"

namespace {

// The text in what follows the closing quote directly, so callers supply its leading space or
// colon.
void Warn(std::vector<std::string>& warnings, const TGL3DSMaterial& material,
          const std::string& what) {
  warnings.push_back("texture \"" + material.FFileName + "\" of material \"" +
                            material.FName + "\"" + what);
}

}  // namespace

bool NamesTexture(const TGL3DSMaterial& Material) {
  return Material.FHasTextureMap && !Material.FFileName.empty();
}

std::vector<std::optional<std::filesystem::path>> FindSceneTextures(
    TGLTall3DSMesh& Scene, const std::string& ModelFile, const std::vector<std::string>& SearchPath) {
  return FindSceneTextures(Scene, ModelFile, SearchPath, Scene.FWarnings);
}

std::vector<std::optional<std::filesystem::path>> FindSceneTextures(
    const TGLTall3DSMesh& Scene, const std::string& ModelFile,
    const std::vector<std::string>& SearchPath, std::vector<std::string>& Warnings) {
  // Sized to the whole vector so index i always matches FMaterial[i]; entries past the count or
  // without a texture stay empty.
  std::vector<std::optional<std::filesystem::path>> found(Scene.FMaterial.size());
  // A negative FNumMaterials counts as 0, and a count above the vector's size is cut to it: 5 with
  // 3 entries gives 3.
  const size_t materials =
      std::min<size_t>(std::max(Scene.FNumMaterials, 0), Scene.FMaterial.size());
  for (size_t i = 0; i < materials; ++i) {
    const TGL3DSMaterial* m = Scene.FMaterial[i];
    if (!m || !NamesTexture(*m)) continue;
    found[i] = FindTexture(ModelFile, m->FFileName, SearchPath);
    if (!found[i]) Warn(Warnings, *m, " not found");
  }
  return found;
}

std::optional<std::vector<uint8_t>> ReadTextureFile(const TGL3DSMaterial& Material,
                                                    const std::filesystem::path& File,
                                                    std::vector<std::string>& Warnings) {
  try {
    const TByteBuffer bytes = FileBytes(File.string());
    const auto span = bytes.Bytes();
    // Building the vector from the span makes the result outlive the local buffer.
    return std::vector<uint8_t>(span.begin(), span.end());
  } catch (const std::exception&) {
    // Any standard exception from reading ends as this one warning and an empty result.
    Warn(Warnings, Material, ": the file cannot be read");
    return std::nullopt;
  }
}

std::optional<TTextureImage> ReadTextureImage(const TGL3DSMaterial& Material,
                                              const std::filesystem::path& File,
                                              std::vector<std::string>& Warnings) {
  const std::optional<std::vector<uint8_t>> bytes = ReadTextureFile(Material, File, Warnings);
  // The failed read has already warned, so no second warning is added.
  if (!bytes) return std::nullopt;
  std::string problem;
  std::optional<TTextureImage> image = DecodeTextureImage(*bytes, File.filename().string(), &problem);
  if (!image) Warn(Warnings, Material, ": " + problem);
  return image;
}
