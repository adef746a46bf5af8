// The shared corpus's textured sets (models with the images their materials
// name, laid out as they came): every image that is there is found and
// decodes, every one that is not is a warning. A second line behind the
// tests built in code; skipped where the corpus is absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/textures/scene_textures.h"

namespace {

namespace fs = std::filesystem;

TEST(TexturedCorpus, ImagesThatAreThereAreFoundAndDecodeTheRestAreWarnings) {
  const char* root = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!root || !*root || !fs::is_directory(fs::path(root) / "textured"))
    GTEST_SKIP() << "no textured corpus";
  size_t models = 0, found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "textured")) {
    std::string ending = entry.path().extension().string();
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || (ending != ".3ds" && ending != ".txt")) continue;
    if (entry.path().filename() == "mp5_sil.source.txt") continue;  // where it came from
    SCOPED_TRACE(entry.path().string());
    ++models;
    TGLTall3DSMesh scene;
    scene.LoadFromFile(entry.path().string());
    const size_t before = scene.FWarnings.size();
    const auto files = FindSceneTextures(scene, entry.path().string(), {});
    size_t missing = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      const TGL3DSMaterial* m = scene.FMaterial[i];
      if (!m || !NamesTexture(*m)) continue;
      if (!files[i]) {
        ++missing;
        continue;
      }
      ++found;
      EXPECT_TRUE(ReadTextureImage(*m, *files[i], scene.FWarnings)) << scene.FWarnings.back();
    }
    EXPECT_EQ(scene.FWarnings.size() - before, missing);
    // The set named "..._missing" lacks its images on purpose; the others
    // have them all.
    const bool incomplete = entry.path().parent_path().filename().string().ends_with("_missing");
    EXPECT_EQ(missing > 0, incomplete);
  }
  EXPECT_GT(models, 0u);
  EXPECT_GT(found, 0u);
}

}  // namespace
