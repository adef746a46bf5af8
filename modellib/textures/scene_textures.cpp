#include "modellib/textures/scene_textures.h"

#include <algorithm>
#include <exception>

#include "modellib/io/file_bytes.h"
#include "modellib/scene.h"
#include "modellib/textures/texture_find.h"

namespace {

void Warn(TGLTall3DSMesh& scene, const TGL3DSMaterial& material, const std::string& what) {
  scene.FWarnings.push_back("texture \"" + material.FFileName + "\" of material \"" +
                            material.FName + "\"" + what);
}

}  // namespace

bool NamesTexture(const TGL3DSMaterial& Material) {
  return Material.FHasTextureMap && !Material.FFileName.empty();
}

std::vector<std::optional<std::filesystem::path>> FindSceneTextures(
    TGLTall3DSMesh& Scene, const std::string& ModelFile, const std::vector<std::string>& SearchPath) {
  std::vector<std::optional<std::filesystem::path>> found(Scene.FMaterial.size());
  const size_t materials =
      std::min<size_t>(std::max(Scene.FNumMaterials, 0), Scene.FMaterial.size());
  for (size_t i = 0; i < materials; ++i) {
    const TGL3DSMaterial* m = Scene.FMaterial[i];
    if (!m || !NamesTexture(*m)) continue;
    found[i] = FindTexture(ModelFile, m->FFileName, SearchPath);
    if (!found[i]) Warn(Scene, *m, " not found");
  }
  return found;
}

std::optional<std::vector<uint8_t>> ReadTextureFile(TGLTall3DSMesh& Scene,
                                                    const TGL3DSMaterial& Material,
                                                    const std::filesystem::path& File) {
  try {
    const TByteBuffer bytes = FileBytes(File.string());
    const auto span = bytes.Bytes();
    return std::vector<uint8_t>(span.begin(), span.end());
  } catch (const std::exception&) {
    Warn(Scene, Material, ": the file cannot be read");
    return std::nullopt;
  }
}

std::optional<TTextureImage> ReadTextureImage(TGLTall3DSMesh& Scene, const TGL3DSMaterial& Material,
                                              const std::filesystem::path& File) {
  const std::optional<std::vector<uint8_t>> bytes = ReadTextureFile(Scene, Material, File);
  if (!bytes) return std::nullopt;
  std::string problem;
  std::optional<TTextureImage> image = DecodeTextureImage(*bytes, File.filename().string(), &problem);
  if (!image) Warn(Scene, Material, ": " + problem);
  return image;
}
