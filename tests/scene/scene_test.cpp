// The scene classes: material lookup, defaults, the loading entry and the
// model wrapper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/scene.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

TGL3DSMaterial* AddMaterial(TGLTall3DSMesh& scene, const std::string& name) {
  auto* m = new TGL3DSMaterial(&scene);
  m->FName = name;
  scene.FMaterial.push_back(m);
  scene.FNumMaterials = static_cast<int32_t>(scene.FMaterial.size());
  return m;
}

TEST(Scene, GetMaterialIDByNameFoldsOnlyAsciiLetters) {
  struct Case {
    const char* Name;
    std::vector<std::string> Materials;
    std::string Wanted;
    int32_t Want;
  } cases[] = {
      {"any letter case", {"stone", "wood"}, "WOOD", 1},
      {"the first of two equal names", {"Wood", "WOOD"}, "wood", 0},
      {"accented letters are not folded", {"\xE0rbol"}, "\xC0RBOL", -1},
      {"accented letters match themselves", {"\xE0rbol"}, "\xE0RBOL", 0},
      {"no such name", {"stone"}, "wood", -1},
      {"the empty name", {"stone", ""}, "", 1},
  };
  for (const Case& c : cases) {
    TGLTall3DSMesh scene;
    for (const std::string& name : c.Materials) AddMaterial(scene, name);
    EXPECT_EQ(scene.GetMaterialIDByName(c.Wanted), c.Want) << c.Name;
  }

  // FNumMaterials 0 answers -1 without looking at the list.
  TGLTall3DSMesh scene;
  AddMaterial(scene, "wood");
  scene.FNumMaterials = 0;
  EXPECT_EQ(scene.GetMaterialIDByName("wood"), -1);
}

TEST(Scene, GetMaterialChecksTheIndex) {
  TGLTall3DSMesh scene;
  TGL3DSMaterial* m = AddMaterial(scene, "a");
  EXPECT_EQ(scene.GetMaterial(0), m);
  EXPECT_THROW(scene.GetMaterial(1), RangeError);
  EXPECT_THROW(scene.GetMaterial(-1), RangeError);
}

TEST(Scene, NewMaterialAndUpdateTexture) {
  TGLTall3DSMesh scene;
  TGL3DSMaterial* m = AddMaterial(scene, "a");
  EXPECT_EQ(m->FTransparency, 1.0f);
  EXPECT_FALSE(m->FHasTextureMap || m->FIsAmbient || m->FIsDiffuse || m->FIsSpecular);
  for (float c :
       {m->FAmbR, m->FAmbG, m->FAmbB, m->FDifR, m->FDifG, m->FDifB, m->FSpcR, m->FSpcG, m->FSpcB})
    EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(m->Owner(), &scene);

  m->FDetailTex = 5;
  m->UpdateTexture();
  EXPECT_EQ(m->FDetailTex, 5u);  // no texture map: unchanged
  m->FHasTextureMap = true;
  m->UpdateTexture();
  EXPECT_EQ(m->FDetailTex, 0u);
  m->FHasTextureMap = false;  // destroying a textured material would need GL
}

std::string OneTriangleFile() {
  T3DSFileDesc file;
  file.Objects = {Triangle3DS("Tri")};
  return Write3DS(file);
}

TEST(Scene, LoadFromFilePicksTheReaderByTheLastFourCharacters) {
  TScratchDir dir;
  const std::string bytes = OneTriangleFile();
  struct Case {
    std::string Name;
    bool Loads;
  } cases[] = {
      {"Ship.3DS", true}, {"ship.3ds", true}, {"SHIP.3dS", true}, {"ship.3ds.bak", false},
      {"3ds", false},     {"ds", false},      {"ship.3d", false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(c.Name, bytes);
    TGLTall3DSMesh scene;
    AddMaterial(scene, "earlier");
    scene.LoadFromFile(path);
    EXPECT_EQ(scene.FNumMeshes, c.Loads ? 1 : 0) << c.Name;
    EXPECT_EQ(scene.FType, c.Loads ? Mesh3DS : 0) << c.Name;
    // Another ending leaves the earlier content alone.
    EXPECT_EQ(scene.FNumMaterials, c.Loads ? 0 : 1) << c.Name;
  }
}

TEST(Scene, LoadFromFileHandsMissingFilesToTheReaders) {
  // Each of the three endings reaches its reader, whose open fails; any other
  // ending loads nothing and reports nothing.
  for (const char* name : {"/nonexistent/a.3ds", "/nonexistent/a.TXT", "/nonexistent/a.Bin"}) {
    TGLTall3DSMesh scene;
    EXPECT_THROW(scene.LoadFromFile(name), ModelError) << name;
  }
  TGLTall3DSMesh scene;
  EXPECT_NO_THROW(scene.LoadFromFile("/nonexistent/a.obj"));
  EXPECT_EQ(scene.FName, "/nonexistent/a.obj");
}

TEST(Scene, LoadModel3DS) {
  TScratchDir dir;
  const std::string path = dir.Write("model.3ds", OneTriangleFile());

  TGL3DSModel model;
  model.LoadModel3DS(0.25f, dir.Path().string() + "/missing.3ds");
  EXPECT_EQ(model.Scene, nullptr);
  EXPECT_EQ(model.FileName, dir.Path().string() + "/missing.3ds");

  model.LoadModel3DS(0.25f, path);
  ASSERT_NE(model.Scene, nullptr);
  TGLTall3DSMesh* first = model.Scene;
  EXPECT_EQ(first->FMasterScale, 0.25f);
  // File (1, 0, 0) becomes (1, 0, 0) scaled; file (0, 1, 0) becomes (0, 0, 1).
  EXPECT_EQ(first->FMesh[0]->FVertex[1], (T3DPoint{0.25f, 0, 0}));
  EXPECT_EQ(first->FMesh[0]->FVertex[2], (T3DPoint{0, 0, 0.25f}));

  // Size 0 loads a 3DS model at scale 1.
  model.LoadModel3DS(0, path);
  ASSERT_NE(model.Scene, first);
  EXPECT_EQ(model.Scene->FMasterScale, 1.0f);
  EXPECT_EQ(model.Scene->FMesh[0]->FVertex[2], (T3DPoint{0, 0, 1}));

  // The first scene is still alive and unchanged.
  EXPECT_EQ(first->FMesh[0]->FVertex[2], (T3DPoint{0, 0, 0.25f}));

  // A missing file keeps the scene but records the name.
  TGLTall3DSMesh* second = model.Scene;
  model.LoadModel3DS(1, "missing.3ds");
  EXPECT_EQ(model.Scene, second);
  EXPECT_EQ(model.FileName, "missing.3ds");
}

TEST(Scene, DroppedObjectsStayOwnedUntilTheSceneGoes) {
  TGLTall3DSMesh scene;
  const std::string bytes = OneTriangleFile();
  Load3DSInto(scene, bytes);
  TGL3DSMesh* earlier = scene.FMesh[0];
  Load3DSInto(scene, bytes);
  ASSERT_EQ(scene.FMesh.size(), 1u);
  EXPECT_NE(scene.FMesh[0], earlier);
  // Both meshes are the scene's; the sanitizer's leak check sees them freed.
  EXPECT_EQ(scene.Components().size(), 2u);
  EXPECT_EQ(earlier->Owner(), &scene);
}

}  // namespace
