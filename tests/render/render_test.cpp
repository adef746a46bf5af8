// Drawing scenes built in code into a real offscreen GL context: the colours,
// blending and culling that materials set, the wrapper's front-face culling
// and existence test, and (through the wrapped GL entry points) exactly which
// calls the renderer makes.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "platform/offscreen.h"
#include "tests/render/gl_log.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kSize = 64;

struct RGBA {
  int R, G, B, A;
};

// Triangles in clip space (the tests draw with identity matrices).
// Counter-clockwise on screen, covering the whole viewport: a front face.
const std::vector<T3DPoint> kFrontFull = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
// The same area wound clockwise: a back face.
const std::vector<T3DPoint> kBackFull = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
// Left and right halves of the viewport (counter-clockwise and clockwise).
const std::vector<T3DPoint> kFrontLeft = {{-1, -1, 0}, {0, -1, 0}, {-1, 1, 0},
                                          {0, -1, 0},  {0, 1, 0},  {-1, 1, 0}};
const std::vector<T3DPoint> kBackRight = {{0, -1, 0}, {1, 1, 0}, {1, -1, 0},
                                          {0, -1, 0}, {0, 1, 0}, {1, 1, 0}};

// Builds a scene in code: materials and meshes are owned by the scene as the
// readers make them, render order 0, 1, 2, ...
class SceneBuilder {
 public:
  SceneBuilder() : FScene(std::make_unique<TGLTall3DSMesh>()) {}

  TGL3DSMaterial* Material(float r, float g, float b, float transparency = 1.0f,
                           bool twoSided = false) {
    auto* m = new TGL3DSMaterial(FScene.get());
    m->FDifR = r, m->FDifG = g, m->FDifB = b;
    m->FTransparency = transparency;
    m->FTwoSided = twoSided;
    FScene->FMaterial.push_back(m);
    FScene->FNumMaterials = static_cast<int32_t>(FScene->FMaterial.size());
    return m;
  }

  // One face per three vertices, vertex i used by corner i, each face with
  // the next entry of `matIDs` and a normal facing the viewer.
  TGL3DSMesh* Mesh(const std::vector<T3DPoint>& vertices, const std::vector<uint16_t>& matIDs) {
    auto* mesh = new TGL3DSMesh(FScene.get());
    mesh->FVertex = vertices;
    mesh->FNumVertex = static_cast<int32_t>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      mesh->FIndices.push_back(static_cast<uint16_t>(i));
      mesh->FMapping.push_back({static_cast<float>(i), 0.5f});
    }
    mesh->FNumIndices = static_cast<int32_t>(mesh->FIndices.size());
    mesh->FMatID = matIDs;
    mesh->FaceNormal.assign(vertices.size() / 3, T3DPoint{0, 0, 1});
    FScene->FRenderOrder.push_back(static_cast<int32_t>(FScene->FMesh.size()));
    FScene->FMesh.push_back(mesh);
    FScene->FNumMeshes = static_cast<int32_t>(FScene->FMesh.size());
    return mesh;
  }

  // Faces that repeat one full-viewport triangle, with these materials.
  TGL3DSMesh* Faces(const std::vector<uint16_t>& matIDs) {
    std::vector<T3DPoint> vertices;
    for (size_t i = 0; i < matIDs.size(); ++i)
      vertices.insert(vertices.end(), kFrontFull.begin(), kFrontFull.end());
    return Mesh(vertices, matIDs);
  }

  TGLTall3DSMesh& Scene() { return *FScene; }

 private:
  std::unique_ptr<TGLTall3DSMesh> FScene;
};

// Switches IgnoreMaterials on for a scope.
struct IgnoringMaterials {
  IgnoringMaterials() { IgnoreMaterials = true; }
  ~IgnoringMaterials() { IgnoreMaterials = false; }
};

// A scratch file whose existence the wrapper tests.
class ModelFile {
 public:
  std::string Path() const { return FPath; }
  void Remove() { std::filesystem::remove(FPath); }

 private:
  TScratchDir FScratch;
  std::string FPath = FScratch.Write("model.3ds", "x");
};

class Render : public ::testing::Test {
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
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // The pixel at (x, y), counted from the top-left corner.
  RGBA Pixel(int x, int y) {
    const std::vector<uint8_t> p = FContext->ReadPixels();
    EXPECT_EQ(p.size(), size_t{kSize * kSize * 4});
    if (p.size() != size_t{kSize * kSize * 4}) return {-1, -1, -1, -1};
    const uint8_t* q = &p[(static_cast<size_t>(y) * kSize + x) * 4];
    return {q[0], q[1], q[2], q[3]};
  }
  RGBA Centre() { return Pixel(kSize / 2, kSize / 2); }

  static void ExpectColour(const RGBA& got, int r, int g, int b, const std::string& what) {
    EXPECT_NEAR(got.R, r, 1) << what;
    EXPECT_NEAR(got.G, g, 1) << what;
    EXPECT_NEAR(got.B, b, 1) << what;
  }

  static bool Enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

  std::unique_ptr<platform::OffscreenContext> FContext;
};

TEST_F(Render, MaterialsSendHalfTheirColourAndSetBlendingTextureAndCulling) {
  const double kTex = GL_TEXTURE_2D, kBlend = GL_BLEND, kCull = GL_CULL_FACE;
  struct Case {
    const char* What;
    bool IsAmbient, HasTexture, TwoSided;
    float Transparency;
    std::vector<GLCall> Calls;
    RGBA Drawn;  // the full-viewport triangle over black
  } cases[] = {
      {"diffuse, opaque",
       false,
       false,
       false,
       1.0f,
       {{"glDisable", {kTex}},
        {"glDisable", {kBlend}},
        {"glColor4f", {0.4f, 0.3f, 0.2f, 1.0f}},
        {"glEnable", {kCull}}},
       {102, 77, 51, 255}},
      {"ambient chosen by FIsAmbient",
       true,
       false,
       false,
       1.0f,
       {{"glDisable", {kTex}},
        {"glDisable", {kBlend}},
        {"glColor4f", {0.1f, 0.2f, 0.3f, 1.0f}},
        {"glEnable", {kCull}}},
       {26, 51, 77, 255}},
      {"translucent, textured, two-sided",
       false,
       true,
       true,
       0.5f,
       {{"glDisable", {kTex}},
        {"glDisable", {kBlend}},
        {"glColor4f", {0.4f, 0.3f, 0.2f, 0.5f}},
        {"glEnable", {kBlend}},
        {"glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {"glActiveTexture", {GL_TEXTURE0}},
        {"glEnable", {kTex}},
        {"glBindTexture", {kTex, 0}},
        {"glDisable", {kCull}}},
       // Half of the colour over black; texture 0 is incomplete, which
       // leaves the colour as it is.
       {51, 38, 26, 255}},
  };
  for (const Case& c : cases) {
    SetUp();
    SceneBuilder b;
    TGL3DSMaterial* m = b.Material(0.8f, 0.6f, 0.4f, c.Transparency, c.TwoSided);
    m->FAmbR = 0.2f, m->FAmbG = 0.4f, m->FAmbB = 0.6f;
    m->FIsAmbient = c.IsAmbient;
    m->FHasTextureMap = c.HasTexture;
    {
      GLLog log;
      m->Apply();
      EXPECT_EQ(log.Calls(), c.Calls) << c.What;
    }
    b.Faces({0});
    b.Scene().Render();
    const RGBA got = Centre();
    ExpectColour(got, c.Drawn.R, c.Drawn.G, c.Drawn.B, c.What);
    EXPECT_EQ(Enabled(GL_BLEND), c.Transparency < 1.0f) << c.What;
    glDisable(GL_TEXTURE_2D);
  }
}

TEST_F(Render, ATranslucentMaterialBlendsAndTheNextOpaqueOneStopsBlending) {
  SceneBuilder b;
  b.Material(1, 1, 1);         // 0: grey 0.5
  b.Material(1, 0, 0, 0.5f);   // 1: red 0.5 at half opacity
  b.Material(0, 0, 1);         // 2: blue 0.5, opaque
  b.Faces({0});                // the grey background
  b.Mesh(kFrontLeft, {1, 1});  // translucent red over the left half
  b.Scene().Render();
  ExpectColour(Pixel(16, 32), 128, 64, 64, "red at half opacity over grey");
  ExpectColour(Pixel(48, 32), 128, 128, 128, "grey alone");
  EXPECT_TRUE(Enabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

  // With blending left on, a colour of alpha 0.5 over the opaque blue would
  // mix; the opaque material must have switched it off.
  b.Mesh(kFrontLeft, {2, 2});
  b.Scene().FRenderOrder = {2};
  b.Scene().FNumMeshes = 1;
  b.Scene().Render();
  EXPECT_FALSE(Enabled(GL_BLEND));
  ExpectColour(Pixel(16, 32), 0, 0, 128, "opaque blue replaces what was there");
}

TEST_F(Render, TwoSidedMaterialsAreDrawnFromBehindAndOneSidedOnesCullAgain) {
  for (bool twoSided : {false, true}) {
    SetUp();
    SceneBuilder b;
    b.Material(1, 1, 1, 1.0f, twoSided);
    b.Mesh(kBackFull, {0});
    b.Scene().Render();
    const int want = twoSided ? 128 : 0;
    ExpectColour(Centre(), want, want, want, twoSided ? "two-sided" : "one-sided");
  }

  // A one-sided material after a two-sided one enables culling again.
  SetUp();
  SceneBuilder b;
  b.Material(1, 1, 1, 1.0f, true);
  b.Material(0, 1, 0);
  b.Mesh(kBackFull, {0});
  b.Mesh(kBackFull, {1});
  b.Scene().Render();
  EXPECT_TRUE(Enabled(GL_CULL_FACE));
  ExpectColour(Centre(), 128, 128, 128, "the back face of the one-sided mesh is culled");
}

TEST_F(Render, PutModel3DSCullsFrontFacesWhileTheFileExists) {
  SceneBuilder b;
  b.Material(1, 0, 0);
  b.Material(0, 1, 0);
  b.Mesh(kFrontLeft, {0, 0});
  b.Mesh(kBackRight, {1, 1});
  ModelFile file;
  TGL3DSModel model;
  model.FileName = file.Path();
  model.Scene = &b.Scene();

  model.PutModel3DS();
  ExpectColour(Pixel(16, 32), 0, 0, 0, "the front face is culled");
  ExpectColour(Pixel(48, 32), 0, 128, 0, "the back face is drawn");
  GLint mode = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  EXPECT_EQ(mode, GL_BACK) << "back-face culling is restored";

  // Tested on every call: once the file is gone, nothing more is drawn.
  file.Remove();
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<GLCall> only = {{"glCullFace", {GL_FRONT}}, {"glCullFace", {GL_BACK}}};
  {
    GLLog log;
    model.PutModel3DS();
    EXPECT_EQ(log.Calls(), only);
  }
  ExpectColour(Pixel(48, 32), 0, 0, 0, "nothing drawn");

  // A wrapper that never loaded a scene draws nothing either.
  ModelFile again;
  TGL3DSModel empty;
  empty.FileName = again.Path();
  GLLog log;
  empty.PutModel3DS();
  EXPECT_EQ(log.Calls(), only);
}

TEST_F(Render, IgnoreMaterialsDrawsWithTheCurrentStateAndNoMaterialCalls) {
  SceneBuilder b;
  b.Material(1, 0, 0, 0.5f, true);
  b.Material(0, 1, 0);
  b.Faces({0, 1, 0});
  glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  IgnoringMaterials ignoring;
  GLLog log;
  b.Scene().Render();
  EXPECT_EQ(log.Count("glBegin"), 3u);
  for (const char* call :
       {"glColor4f", "glEnable", "glDisable", "glBlendFunc", "glActiveTexture", "glBindTexture"})
    EXPECT_EQ(log.Count(call), 0u) << call;
  ExpectColour(Centre(), 0, 0, 255, "the colour set before drawing");
  EXPECT_FALSE(Enabled(GL_BLEND));
}

TEST_F(Render, MaterialsAreAppliedOnlyWhenTheFaceMaterialChanges) {
  // Apply's first call is glDisable(GL_TEXTURE_2D): one per application.
  struct Case {
    const char* What;
    int Materials;
    std::vector<std::vector<uint16_t>> Meshes;  // FMatID of each mesh
    size_t Applies;
  } cases[] = {
      {"a run of equal faces applies once", 2, {{0, 0, 0, 0}}, 1},
      {"0, 1, 0 applies three times", 2, {{0, 1, 0}}, 3},
      {"runs", 2, {{0, 0, 1, 1, 1, 0}}, 3},
      {"each mesh starts afresh", 1, {{0, 0}, {0}}, 2},
      // The run starts from a value no face carries: material 999 of a large
      // scene, and after it a mesh starting with the same index, each apply.
      {"a first face of material 999 applies it", 1000, {{999, 999, 0}, {0}}, 3},
      {"the highest material index applies too", 65535, {{65534}}, 1},
      {"a face naming no material applies nothing", 1, {{kNoMaterial, 0, 7, 0}}, 2},
      {"a scene without materials", 0, {{0, 1}}, 0},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    for (int i = 0; i < c.Materials; ++i) b.Material(1, 1, 1);
    size_t faces = 0;
    for (const auto& ids : c.Meshes) {
      b.Faces(ids);
      faces += ids.size();
    }
    GLLog log;
    b.Scene().Render();
    EXPECT_EQ(log.Count("glDisable", GL_TEXTURE_2D), c.Applies) << c.What;
    EXPECT_EQ(log.Count("glColor4f"), c.Applies) << c.What;
    // Every face is drawn, applied or not.
    EXPECT_EQ(log.Count("glBegin", GL_TRIANGLES), faces) << c.What;
    EXPECT_EQ(log.Count("glEnd"), faces) << c.What;
  }
}

TEST_F(Render, EachFaceIsOneTriangleWithItsFlatNormalMappingAndVertices) {
  SceneBuilder b;
  b.Material(1, 1, 1);
  TGL3DSMesh* first = b.Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0});
  first->FaceNormal = {{0, 0, -1}};
  first->FVNormal = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};  // never sent
  TGL3DSMesh* second = b.Mesh({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {0});
  // Corner 2's vertex has no mapping entry: it is sent as (0, 0).
  second->FMapping.resize(2);
  b.Scene().FRenderOrder = {1, 0};  // the scene follows the render order

  GLLog log;
  b.Scene().Render();
  const std::vector<GLCall> want = {
      {"glBegin", {GL_TRIANGLES}}, {"glNormal3f", {0, 0, 1}},  {"glTexCoord2f", {0, 0.5}},
      {"glVertex3fv", {5, 5, 5}},  {"glTexCoord2f", {1, 0.5}}, {"glVertex3fv", {6, 5, 5}},
      {"glTexCoord2f", {0, 0}},    {"glVertex3fv", {5, 6, 5}}, {"glEnd", {}},
      {"glBegin", {GL_TRIANGLES}}, {"glNormal3f", {0, 0, -1}}, {"glTexCoord2f", {0, 0.5}},
      {"glVertex3fv", {0, 0, 0}},  {"glTexCoord2f", {1, 0.5}}, {"glVertex3fv", {1, 0, 0}},
      {"glTexCoord2f", {2, 0.5}},  {"glVertex3fv", {0, 1, 0}}, {"glEnd", {}},
  };
  EXPECT_EQ(log.Only({"glBegin", "glEnd", "glNormal3f", "glTexCoord2f", "glVertex3fv"}), want);
}

TEST_F(Render, InconsistentMeshesNeverReadOutOfBounds) {
  // Scenes that a partial or hostile load can leave behind. Under the
  // sanitizers any read past an array fails the test; the counts say which
  // faces are still drawn.
  struct Case {
    const char* What;
    void (*Spoil)(TGLTall3DSMesh&, TGL3DSMesh&);
    size_t Triangles;
  } cases[] = {
      {"a corner beyond the vertices skips its face",
       [](TGLTall3DSMesh&, TGL3DSMesh& m) { m.FIndices[4] = 60000; }, 2},
      {"FNumIndices beyond FIndices", [](TGLTall3DSMesh&, TGL3DSMesh& m) { m.FNumIndices = 300; },
       3},
      {"negative FNumIndices", [](TGLTall3DSMesh&, TGL3DSMesh& m) { m.FNumIndices = -3; }, 0},
      {"FNumIndices not a multiple of three",
       [](TGLTall3DSMesh&, TGL3DSMesh& m) { m.FNumIndices = 8; }, 2},
      {"fewer material ids and face normals than faces",
       [](TGLTall3DSMesh&, TGL3DSMesh& m) {
         m.FMatID.resize(1);
         m.FaceNormal.clear();
       },
       3},
      {"no mapping at all", [](TGLTall3DSMesh&, TGL3DSMesh& m) { m.FMapping.clear(); }, 3},
      {"render order beyond the meshes",
       [](TGLTall3DSMesh& s, TGL3DSMesh&) {
         s.FRenderOrder = {0, 5, -1};
         s.FNumMeshes = 3;
       },
       3},
      {"FNumMeshes beyond the render order",
       [](TGLTall3DSMesh& s, TGL3DSMesh&) { s.FNumMeshes = 9; }, 3},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    b.Material(1, 1, 1);
    TGL3DSMesh* mesh = b.Faces({0, 0, 0});
    c.Spoil(b.Scene(), *mesh);
    GLLog log;
    b.Scene().Render();
    EXPECT_EQ(log.Count("glBegin"), c.Triangles) << c.What;
    EXPECT_EQ(log.Count("glVertex3fv"), 3 * c.Triangles) << c.What;
  }
}

}  // namespace
