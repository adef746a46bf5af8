// Finding the image a material names, as users' files are laid out: one row
// per rule, in a folder tree built for each case; and the scene-level pass
// that warns about what is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/textures/scene_textures.h"
#include "modellib/textures/texture_find.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders and writes one byte, so the path exists as a regular file.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "x";
}

// Each row builds its own folder tree, creates the model file and asks FindTexture for the name as
// stored. The file found is compared as TexturePathFromModel expresses it from the model's path.
// Rows cover backslash separators, other letter cases, a Windows absolute path, Textures and maps
// folders beside the model, an images folder in the parent, and search folders.
TEST(FindTexture, EachRuleInItsOrder) {
  struct TCase {
    const char* Rule;
    std::vector<std::string> Files;  // under the scratch folder; a trailing '/' makes a folder
    std::string Model;               // the model's path under the scratch folder
    std::string Name;                // as the material stores it
    std::vector<std::string> Search; // --texture-path folders under the scratch folder
    std::optional<std::string> Found;  // relative to the model's folder
  } cases[] = {
      {"as stored, beside the model", {"m/wood.bmp"}, "m/a.3ds", "wood.bmp", {}, "wood.bmp"},
      {"relative path as stored", {"m/sub/wood.bmp"}, "m/a.3ds", "sub\\wood.bmp", {}, "sub/wood.bmp"},
      {"another letter case", {"m/Wood.Bmp"}, "m/a.3ds", "WOOD.BMP", {}, "Wood.Bmp"},
      {"folders in another case", {"m/Sub/Wood.bmp"}, "m/a.3ds", "SUB\\WOOD.BMP", {}, "Sub/Wood.bmp"},
      {"exact spelling first", {"m/wood.bmp", "m/WOOD.BMP"}, "m/a.3ds", "WOOD.BMP", {}, "WOOD.BMP"},
      {"Windows path: last component", {"m/wood.bmp"}, "m/a.3ds", "C:\\MAPS\\WOOD.BMP", {}, "wood.bmp"},
      {"relative path", {"images/bark.png"}, "models/a.3ds", "..\\images\\bark.png", {}, "../images/bark.png"},
      {"relative path, its folder elsewhere", {"m/bark.png"}, "m/a.3ds", "..\\images\\bark.png", {}, "bark.png"},
      {"dot path", {"m/crate.png"}, "m/a.3ds", ".\\crate.png", {}, "crate.png"},
      {"textures folder beside", {"m/Textures/a.tga"}, "m/a.3ds", "A.TGA", {}, "Textures/a.tga"},
      {"maps folder beside", {"m/maps/a.tga"}, "m/a.3ds", "a.tga", {}, "maps/a.tga"},
      {"images folder in the parent", {"images/a.tga"}, "models/a.3ds", "a.tga", {}, "../images/a.tga"},
      {"beside before the folders", {"m/a.tga", "m/textures/a.tga"}, "m/a.3ds", "a.tga", {}, "a.tga"},
      {"model's folders before the parent's", {"textures/a.tga", "m/maps/a.tga"}, "m/a.3ds", "a.tga", {}, "maps/a.tga"},
      {"--texture-path", {"lib/one/x.pcx", "lib/two/y.pcx"}, "m/a.3ds", "Y.PCX", {"lib/one", "lib/two"}, "../lib/two/y.pcx"},
      {"--texture-path in its order", {"lib/one/x.pcx", "lib/two/x.pcx"}, "m/a.3ds", "x.pcx", {"lib/two", "lib/one"}, "../lib/two/x.pcx"},
      {"a folder of the name is no file", {"m/wood.bmp/"}, "m/a.3ds", "wood.bmp", {}, std::nullopt},
      {"other folders are not searched", {"other/wood.bmp"}, "m/a.3ds", "wood.bmp", {}, std::nullopt},
      {"no name", {"m/a.3ds"}, "m/a.3ds", "", {}, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rule);
    // A fresh scratch folder per row keeps one case's files from satisfying another.
    TScratchDir dir;
    for (const std::string& f : c.Files) {
      if (f.back() == '/') {
        fs::create_directories(dir.Path() / f);
      } else {
        Touch(dir.Path() / f);
      }
    }
    const std::string model = (dir.Path() / c.Model).string();
    // In the "no name" row the model is also among Files, and touching it again only rewrites it.
    Touch(model);
    std::vector<std::string> search;
    // Search folders keep the row's order, which decides between two folders holding the same
    // name.
    for (const std::string& s : c.Search) search.push_back((dir.Path() / s).string());
    const std::optional<fs::path> found = FindTexture(model, c.Name, search);
    // On a mismatch the message shows the path that was found, or "none".
    ASSERT_EQ(found.has_value(), c.Found.has_value()) << (found ? found->string() : "none");
    if (found) {
#ifdef _WIN32
      // The system's names ignore letter case: a name as stored is found
      // with the spelling it was asked for.
      auto folded = [](std::string t) {
        for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return t;
      };
      // Both sides are lowered because either spelling names the same file there.
      EXPECT_EQ(folded(TexturePathFromModel(model, *found)), folded(*c.Found));
#else
      EXPECT_EQ(TexturePathFromModel(model, *found), *c.Found);
#endif
    }
  }
}

// Four materials: one whose file exists in another case, one whose Windows path ends in a name
// that is absent, one without a texture map, and one flagged as textured that names no file. The
// result has one slot per material, in FMaterial order.
TEST(FindSceneTextures, WarnsForEachTexturedMaterialNotFound) {
  TScratchDir dir;
  Touch(dir.Path() / "here.bmp");
  const std::string model = (dir.Path() / "m.3ds").string();
  TGLTall3DSMesh scene;
  // Appends a TGL3DSMaterial built with the scene and keeps FNumMaterials equal to the vector's
  // size after each push.
  auto material = [&scene](const char* name, const char* file, bool textured) {
    auto* m = new TGL3DSMaterial(&scene);
    m->FName = name;
    m->FFileName = file;
    m->FHasTextureMap = textured;
    scene.FMaterial.push_back(m);
    scene.FNumMaterials = int32_t(scene.FMaterial.size());
  };
  material("found", "HERE.BMP", true);
  material("missing", "C:\\maps\\gone.bmp", true);
  material("plain", "", false);
  material("map without file", "", true);
  const auto files = FindSceneTextures(scene, model, {});
  ASSERT_EQ(files.size(), 4u);
  EXPECT_TRUE(files[0]);
  // Materials without a map, or flagged with an empty name, get no file. The single expected
  // warning shows that neither of them is warned about.
  EXPECT_FALSE(files[1] || files[2] || files[3]);
  EXPECT_EQ(scene.FWarnings,
            std::vector<std::string>{"texture \"C:\\maps\\gone.bmp\" of material \"missing\" not found"});
}

}  // namespace
