// Vector helpers, post-processing and render order on scenes built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/scene.h"
#include "modellib/vector.h"
#include "tests/support/scene_3ds.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A mesh owned by the scene and counted in FNumMeshes, FMesh and FRenderOrder.
TGL3DSMesh& AddMesh(TGLTall3DSMesh& scene, std::vector<T3DPoint> vertices,
                    std::vector<uint16_t> indices) {
  auto* mesh = new TGL3DSMesh(&scene);
  mesh->FNumVertex = static_cast<int32_t>(vertices.size());
  mesh->FVertex = std::move(vertices);
  mesh->FNumIndices = static_cast<int32_t>(indices.size());
  mesh->FIndices = std::move(indices);
  scene.FRenderOrder.push_back(static_cast<int32_t>(scene.FMesh.size()));
  scene.FMesh.push_back(mesh);
  scene.FNumMeshes = static_cast<int32_t>(scene.FMesh.size());
  return *mesh;
}

TEST(VectorHelpers, ComputeAtHigherPrecisionAndRoundOnce) {
  const float e = 1.0f + 0x1p-12f;
  struct Case {
    const char* Name;
    T3DPoint Got, Want;
  } cases[] = {
      {"cross x by y", VCross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}},
      {"cross y by x", VCross({0, 1, 0}, {1, 0, 0}), {0, 0, -1}},
      {"cross general", VCross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}},
      // e*e - 1 is 2^-11 + 2^-24: float products would lose the 2^-24.
      {"cross rounds once", VCross({0, e, 1}, {0, 1, e}), {0x1p-11f + 0x1p-24f, 0, 0}},
      {"normalize", Normalize({3, 0, 4}), {0.6f, 0, 0.8f}},
      {"normalize zero", Normalize({0, 0, 0}), {0, 0, 0}},
      {"normalize not a number", Normalize({kNaN, 1, 1}), {0, 0, 0}},
      {"subtract", VectorSubtract({1, 2, 3}, {0.5f, 4, -3}), {0.5f, -2, 6}},
      {"normal of a counter-clockwise triangle points down",
       CalcNormalVector({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
       {0, 0, -1}},
      {"normal scaled to unit length",
       CalcNormalVector({0, 0, 0}, {0, 0, 5}, {5, 0, 0}),
       {0, -1, 0}},
      {"degenerate: two equal corners",
       CalcNormalVector({1, 1, 1}, {1, 1, 1}, {2, 3, 4}),
       {0, 0, 0}},
      {"degenerate: collinear corners",
       CalcNormalVector({0, 0, 0}, {1, 1, 1}, {2, 2, 2}),
       {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
}

TEST(PostProcessing, MoveToPivotThenScale) {
  TGLTall3DSMesh scene;
  scene.FMasterScale = 0.25f;
  TGL3DSMesh& a = AddMesh(scene, {{4, 8, -2}, {5, 9, -1}}, {});
  a.FPivot = {1, 1, 1};
  TGL3DSMesh& b = AddMesh(scene, {{4, 8, -2}}, {});
  // Beyond FNumVertex: not a vertex of the mesh, left alone.
  b.FVertex.push_back({100, 100, 100});
  // Beyond FNumMeshes: not walked.
  TGL3DSMesh& c = AddMesh(scene, {{4, 8, -2}}, {});
  scene.FNumMeshes = 2;

  scene.MoveToPivot();
  scene.CalculateScale();
  EXPECT_EQ(a.FVertex, (std::vector<T3DPoint>{{0.75f, 1.75f, -0.75f}, {1, 2, -0.5f}}));
  EXPECT_EQ(b.FVertex, (std::vector<T3DPoint>{{1, 2, -0.5f}, {100, 100, 100}}));
  EXPECT_EQ(c.FVertex, (std::vector<T3DPoint>{{4, 8, -2}}));

  // Both change vertices in place: a second run applies them again.
  scene.CalculateScale();
  EXPECT_EQ(b.FVertex[0], (T3DPoint{0.25f, 0.5f, -0.125f}));
}

TEST(PostProcessing, VertexNormalsComeFromTheLastFaceThatUsesTheVertex) {
  TGLTall3DSMesh scene;
  // Vertex 0 is shared by faces 0 (normal -Z) and 1 (normal -Y); vertex 5 is
  // used by no face; face 2 is degenerate.
  TGL3DSMesh& m = AddMesh(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {9, 9, 9}},
                          {0, 1, 2, 0, 3, 1, 4, 4, 2});
  // Existing normals survive where no face writes; new entries start at zero.
  m.FVNormal = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}};

  scene.CalcVNormals();
  const T3DPoint down{0, 0, -1}, front{0, -1, 0}, zero{0, 0, 0};
  EXPECT_EQ(m.FaceNormal, (std::vector<T3DPoint>{down, front, zero}));
  EXPECT_EQ(m.FVNormal, (std::vector<T3DPoint>{front, front, zero, front, zero, zero}));
  EXPECT_EQ(m.FNormalIndices, m.FIndices);

  // Recomputed from the current vertices, so it can be repeated.
  scene.CalcVNormals();
  EXPECT_EQ(m.FaceNormal, (std::vector<T3DPoint>{down, front, zero}));
}

TEST(PostProcessing, NormalsCheckVertexIndices) {
  {
    TGLTall3DSMesh scene;
    TGL3DSMesh& empty = AddMesh(scene, {{1, 2, 3}}, {});
    AddMesh(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3});
    EXPECT_THROW(scene.CalcVNormals(), RangeError);
    EXPECT_TRUE(empty.FVNormal.empty());  // meshes without faces are not touched
  }
  {
    // Vertices left over from an earlier list while FNumVertex says 0: the
    // normal list has no entry for them.
    TGLTall3DSMesh scene;
    TGL3DSMesh& m = AddMesh(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    m.FNumVertex = 0;
    EXPECT_THROW(scene.CalcVNormals(), RangeError);
  }
}

TEST(PostProcessing, BoundingBoxes) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::vector<T3DPoint>, std::vector<uint16_t>>> Meshes;
    T3DPoint Min, Max;
  } cases[] = {
      {"no meshes", {}, {0, 0, 0}, {0, 0, 0}},
      {"the scene box always holds the origin",
       {{{{1, 1, 1}, {2, 1, 1}, {1, 2, 2}}, {0, 1, 2}}},
       {0, 0, 0},
       {2, 2, 2}},
      {"a vertex no face uses does not count",
       {{{{-1, -1, -1}, {1, 1, 1}, {0, 1, 0}, {500, -500, 500}}, {0, 1, 2}}},
       {-1, -1, -1},
       {1, 1, 1}},
      {"meshes without faces take no part",
       {{{{-9, -9, -9}}, {}}, {{{-1, 2, 3}, {1, 2, 3}, {0, 4, 3}}, {0, 1, 2}}},
       {-1, 0, 0},
       {1, 4, 3}},
      {"several meshes",
       {{{{-1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}},
        {{{0, 0, 3}, {0, 0, 0}, {0, -2, 0}}, {0, 1, 2}}},
       {-1, -2, 0},
       {0, 0, 3}},
  };
  for (const Case& c : cases) {
    TGLTall3DSMesh scene;
    scene.FMinimum = {-50, -50, -50};
    scene.FMaximum = {50, 50, 50};
    for (const auto& [vertices, indices] : c.Meshes) AddMesh(scene, vertices, indices);
    scene.CalculateSize();
    EXPECT_EQ(scene.FMinimum, c.Min) << c.Name;
    EXPECT_EQ(scene.FMaximum, c.Max) << c.Name;
  }

  // The mesh's own box has no origin in it.
  TGLTall3DSMesh scene;
  TGL3DSMesh& m = AddMesh(scene, {{1, 1, 1}, {2, 1, 1}, {1, 2, 2}}, {0, 1, 2});
  scene.CalculateSize();
  EXPECT_EQ(m.FMinimum, (T3DPoint{1, 1, 1}));
  EXPECT_EQ(m.FMaximum, (T3DPoint{2, 2, 2}));

  // A corner naming no vertex raises RangeError; the box holds the corners
  // before it (a failed load shows what it built).
  TGL3DSMesh& bad = AddMesh(scene, {{1, 1, 1}, {2, 1, 1}, {9, 9, 9}}, {0, 1, 7, 2});
  EXPECT_THROW(bad.CalculateSize(), RangeError);
  EXPECT_EQ(bad.FMinimum, (T3DPoint{1, 1, 1}));
  EXPECT_EQ(bad.FMaximum, (T3DPoint{2, 1, 1}));
}

// A scene for the render order: one mesh per entry of `meshes`, whose
// faces carry the given material indices; material 0 is opaque (1.0),
// 1 is transparent (0.5), 2 is 0.999 and 3 is exactly 1.0.
std::unique_ptr<TGLTall3DSMesh> OrderScene(const std::vector<std::vector<uint16_t>>& meshes) {
  auto scene = std::make_unique<TGLTall3DSMesh>();
  for (float t : {1.0f, 0.5f, 0.999f, 1.0f}) {
    auto* material = new TGL3DSMaterial(scene.get());
    material->FTransparency = t;
    scene->FMaterial.push_back(material);
  }
  scene->FNumMaterials = 4;
  for (const auto& ids : meshes) AddMesh(*scene, {}, {}).FMatID = ids;
  return scene;
}

TEST(RenderOrder, MovesMeshesWithTransparentFacesToTheBack) {
  const std::vector<uint16_t> O{0}, T{1};
  struct Case {
    const char* Name;
    std::vector<std::vector<uint16_t>> Meshes;
    std::vector<int32_t> Order;
  } cases[] = {
      {"no meshes", {}, {}},
      {"one transparent mesh", {T}, {0}},
      {"all opaque keep the identity", {O, O, O}, {0, 1, 2}},
      {"0T 1 2", {T, O, O}, {2, 1, 0}},
      {"0 1T 2", {O, T, O}, {0, 2, 1}},
      {"0T 1 2T: the mesh from the back is examined again", {T, O, T}, {1, 2, 0}},
      {"0T 1T 2: the second move exchanges a position with itself", {T, T, O}, {2, 1, 0}},
      {"all transparent", {T, T, T}, {1, 2, 0}},
      {"the last position is never examined", {O, O, T}, {0, 1, 2}},
      {"0 1T 2 3", {O, T, O, O}, {0, 3, 2, 1}},
      {"0T 1 2 3T", {T, O, O, T}, {2, 1, 3, 0}},
      {"only the last face transparent", {{0, 0, 1}, O, O}, {2, 1, 0}},
      {"0.999 is transparent", {{2}, O}, {1, 0}},
      {"exactly 1.0 is opaque", {{3}, O}, {0, 1}},
      {"no material entries is opaque", {{}, O}, {0, 1}},
      {"no material (65535) is opaque", {{kNoMaterial, kNoMaterial}, O}, {0, 1}},
      {"an index past the materials is opaque", {{4}, O}, {0, 1}},
  };
  for (const Case& c : cases) {
    auto scene = OrderScene(c.Meshes);
    scene->CalculateRenderOrder();
    EXPECT_EQ(scene->FRenderOrder, c.Order) << c.Name;
  }
}

}  // namespace
