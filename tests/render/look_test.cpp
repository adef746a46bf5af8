// Drawing through a scene look: textures bound from the image a material
// names, their 3DS mapping parameters applied to the texture coordinates,
// corner normals reaching GL, and the material's colour where no image is.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/scene_look.h"
#include "platform/offscreen.h"
#include "tests/support/scratch_dir.h"
#include "tests/textures/image_files.h"

namespace {

constexpr int kSize = 64;

// 2 x 2 texels: red, green on the top row; blue, white below.
const imagefiles::TPicture kQuarters{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};

class Look : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    FContext = platform::CreateOffscreenContext(kSize, kSize, &error);
    ASSERT_NE(FContext, nullptr) << error;
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    FScratch.Write("quarters.tga", imagefiles::Tga(kQuarters, false));
    FModel = FScratch.Write("model.3ds", "x");
  }

  // A scene of one square over the whole view, texture coordinates 0 to 1
  // across it (V up), its material green-grey and mapped with `file`.
  std::unique_ptr<TGLTall3DSMesh> Square(const std::string& file) {
    auto scene = std::make_unique<TGLTall3DSMesh>();
    auto* m = new TGL3DSMaterial(scene.get());
    m->FDifR = 0.4f, m->FDifG = 1.2f, m->FDifB = 0.4f;
    m->FHasTextureMap = true;
    m->FFileName = file;
    m->FTwoSided = true;
    scene->FMaterial.push_back(m);
    scene->FNumMaterials = 1;
    auto* mesh = new TGL3DSMesh(scene.get());
    mesh->FVertex = std::vector<T3DPoint>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->FMapping = std::vector<TGLMap>{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->FNumVertex = 4;
    mesh->FIndices = std::vector<uint16_t>{0, 1, 2, 0, 2, 3};
    mesh->FNumIndices = 6;
    mesh->FMatID = std::vector<uint16_t>{0, 0};
    mesh->FaceNormal = std::vector<T3DPoint>{{0, 0, 1}, {0, 0, 1}};
    scene->FMesh.push_back(mesh);
    scene->FNumMeshes = 1;
    scene->FRenderOrder = {0};
    return scene;
  }

  // Colours 0xRRGGBB at the quarter points of the view: bottom-left,
  // bottom-right, top-left, top-right; with `saturate`, each channel taken
  // to 0 or 255 (linear filtering mixes in a little of the next texel).
  std::vector<uint32_t> Probes(bool saturate = false) {
    const std::vector<uint8_t> p = FContext->ReadPixels();
    std::vector<uint32_t> out;
    for (auto [x, y] : {std::pair{16, 48}, {48, 48}, {16, 16}, {48, 16}}) {
      const uint8_t* q = &p[(size_t(y) * kSize + size_t(x)) * 4];
      auto c = [saturate](uint8_t v) { return saturate ? (v > 127 ? 255u : 0u) : uint32_t(v); };
      out.push_back(c(q[0]) << 16 | c(q[1]) << 8 | c(q[2]));
    }
    return out;
  }

  std::unique_ptr<platform::OffscreenContext> FContext;
  TScratchDir FScratch;
  std::string FModel;
};

TEST_F(Look, TexturesAreDrawnThroughTheMaterialsMapping) {
  constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  struct TCase {
    const char* Name;
    float US, VS, UOff, VOff, Rot;
    std::vector<uint32_t> Expected;  // bottom-left, bottom-right, top-left, top-right
  } cases[] = {
      {"as stored (scale 0 is 1)", 0, 0, 0, 0, 0, {B, W, R, G}},
      {"U offset a half", 1, 1, 0.5f, 0, 0, {W, B, G, R}},
      {"V offset a half", 1, 1, 0, 0.5f, 0, {R, G, B, W}},
      {"U scale 3", 3, 1, 0, 0, 0, {W, B, G, R}},
      {"rotation 90 degrees", 1, 1, 0, 0, 90, {W, G, B, R}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto scene = Square("QUARTERS.TGA");
    TGL3DSMaterial& m = *scene->FMaterial[0];
    m.FUS = c.US, m.FVS = c.VS, m.FUOff = c.UOff, m.FVOff = c.VOff, m.FRot = c.Rot;
    TSceneLook look = MakeSceneLook(*scene);
    LoadSceneTextures(*scene, look, FModel, {});
    EXPECT_TRUE(scene->FWarnings.empty());
    EXPECT_NE(m.FTexture, 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderSceneLook(*scene, look);
    EXPECT_EQ(Probes(true), c.Expected);
  }
}

TEST_F(Look, AMissingImageDrawsInTheMaterialsColourWithAWarning) {
  auto scene = Square("gone.tga");
  TSceneLook look = MakeSceneLook(*scene);
  LoadSceneTextures(*scene, look, FModel, {});
  ASSERT_EQ(scene->FWarnings.size(), 1u);
  EXPECT_EQ(scene->FWarnings[0], "texture \"gone.tga\" of material \"\" not found");
  RenderSceneLook(*scene, look);
  // Half the diffuse colour, as the material applies it.
  EXPECT_EQ(Probes(), std::vector<uint32_t>(4, 0x339933));
}

TEST_F(Look, ACorruptImageIsAWarningAndNoTexture) {
  FScratch.Write("bad.png", "\x89PNG\r\n\x1a\n broken");
  auto scene = Square("bad.png");
  TSceneLook look = MakeSceneLook(*scene);
  LoadSceneTextures(*scene, look, FModel, {});
  ASSERT_EQ(scene->FWarnings.size(), 1u);
  EXPECT_EQ(scene->FWarnings[0].rfind("texture \"bad.png\" of material \"\": corrupt or unsupported", 0), 0u)
      << scene->FWarnings[0];
  EXPECT_EQ(scene->FMaterial[0]->FTexture, 0u);
}

TEST_F(Look, CornerNormalsReachTheLightingPerCorner) {
  // Lit from +Z with the corners' normals turned away on the right: the
  // left edge is bright, the right edge dark, the middle in between.
  auto scene = Square("");
  scene->FMaterial[0]->FHasTextureMap = false;
  TSceneLook look = MakeSceneLook(*scene);
  const TShortNormal z = ShortNormal({0, 0, 1}), x = ShortNormal({1, 0, 0});
  look.FCornerNormals[0] = {z, x, x, z, x, z};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat direction[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
  RenderSceneLook(*scene, look);
  const std::vector<uint8_t> p = FContext->ReadPixels();
  auto red = [&p](int x) { return int(p[(size_t(32) * kSize + size_t(x)) * 4]); };
  EXPECT_GT(red(2), 230);
  EXPECT_LT(red(61), 25);
  EXPECT_GT(red(32), 60);
  EXPECT_LT(red(32), 200);
}

TEST(ShortNormals, RoundClampAndRefuseNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    T3DPoint In;
    TShortNormal Out;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 32767}},
      {{-1, 0.5f, 0}, {-32767, 16384, 0}},  // 16383.5 rounds away from zero
      {{2, -7, 1e30f}, {32767, -32767, 32767}},
      {{nan, 0, -nan}, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortNormal(c.In), c.Out) << c.In.X << " " << c.In.Y;
}

TEST_F(Look, ALookForDrawingHasTheSameNormalsAndGivesUpTheArraysBehindThem) {
  // A roof: two faces at an angle in one smoothing group, so the shared
  // corners take a normal made from both faces.
  auto scene = Square("");
  TGL3DSMesh& mesh = *scene->FMesh[0];
  mesh.FVertex = std::vector<T3DPoint>{{-1, 0, 0}, {0, 0, 1}, {0, 1, 1},
                                       {-1, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  mesh.FIndices = std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
  mesh.FMapping = std::vector<TGLMap>(6);
  mesh.FNumVertex = 6;
  mesh.FNumIndices = 12;
  mesh.FMatID = std::vector<uint16_t>{0, 0, 0, 0};
  mesh.FSmoothingGroup = std::vector<uint32_t>{1, 1, 1, 1};
  mesh.CalcFaceNormals();
  const TSceneLook kept = MakeSceneLook(*scene);
  ASSERT_FALSE(mesh.FaceNormal.empty());
  const TSceneLook drawn = MakeSceneLookForDrawing(*scene);
  EXPECT_EQ(drawn.FCornerNormals, kept.FCornerNormals);
  // The ridge's corners lean neither way: smoothing reached them.
  EXPECT_EQ(kept.FCornerNormals[0][1].X, 0);
  EXPECT_EQ(std::abs(kept.FCornerNormals[0][1].Z), 32767);
  EXPECT_EQ(mesh.FaceNormal.capacity(), 0u);
  EXPECT_EQ(mesh.FSmoothingGroup.capacity(), 0u);
  EXPECT_EQ(mesh.FVNormal.capacity(), 0u);
  EXPECT_EQ(mesh.FNormalIndices.capacity(), 0u);
}

}  // namespace
