// Corner normals from smoothing groups, on models built in code and loaded
// through the 3DS reader: which faces join at a corner, and which keep their
// own normal.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "modellib/corner_normals.h"
#include "modellib/vector.h"
#include "tests/support/scene_3ds.h"

namespace {

void ExpectNear(const T3DPoint& a, const T3DPoint& b, const char* what, size_t corner) {
  EXPECT_NEAR(a.X, b.X, 1e-5) << what << " corner " << corner;
  EXPECT_NEAR(a.Y, b.Y, 1e-5) << what << " corner " << corner;
  EXPECT_NEAR(a.Z, b.Z, 1e-5) << what << " corner " << corner;
}

T3DPoint Unit(double x, double y, double z) {
  const double l = std::sqrt(x * x + y * y + z * z);
  return {float(x / l), float(y / l), float(z / l)};
}

// A unit cube on eight shared vertices, two faces a side, wound outwards.
T3DSObjectDesc Cube(const std::vector<uint32_t>& smoothing) {
  T3DSObjectDesc o;
  o.Name = "Cube";
  for (int i = 0; i < 8; ++i) o.Vertices.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2)});
  const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    o.Faces.push_back({q[0], q[1], q[2]});
    o.Faces.push_back({q[0], q[2], q[3]});
  }
  o.Smoothing = smoothing;
  return o;
}

std::unique_ptr<TGLTall3DSMesh> LoadObject(const T3DSObjectDesc& o) {
  T3DSFileDesc file;
  file.Objects = {o};
  return Load3DSBytes(Write3DS(file));
}

// Each face's own normal at its three corners.
void ExpectFaceted(const TGLTall3DSMesh& scene) {
  const TGL3DSMesh& mesh = *scene.FMesh[0];
  const std::vector<T3DPoint> n = CornerNormals(scene, mesh);
  ASSERT_EQ(n.size(), mesh.FaceNormal.size() * 3);
  for (size_t c = 0; c < n.size(); ++c) EXPECT_EQ(n[c], mesh.FaceNormal[c / 3]) << "corner " << c;
}

TEST(CornerNormals, FacesOfNoCommonGroupKeepTheirFaceNormals) {
  const std::vector<uint32_t> sixGroups = {1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32};
  struct TCase {
    const char* Name;
    std::vector<uint32_t> Smoothing;
  } cases[] = {
      {"six groups", sixGroups},
      {"group 0 everywhere", std::vector<uint32_t>(12, 0)},
      {"no smoothing chunk", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectFaceted(*LoadObject(Cube(c.Smoothing)));
  }
}

TEST(CornerNormals, OneGroupIsSmoothWithTheSidesTwoTrianglesCountedByAngle) {
  // All in one group: every corner of the cube points out along its
  // diagonal, whichever two triangles of a side meet there (angle weighting
  // makes a side's two triangles count as one side).
  auto scene = LoadObject(Cube(std::vector<uint32_t>(12, 1)));
  const TGL3DSMesh& mesh = *scene->FMesh[0];
  const std::vector<T3DPoint> n = CornerNormals(*scene, mesh);
  for (size_t c = 0; c < n.size(); ++c) {
    const T3DPoint& v = mesh.FVertex[mesh.FIndices[c]];
    ExpectNear(n[c], Unit(v.X - 0.5, v.Y - 0.5, v.Z - 0.5), "cube", c);
  }
}

TEST(CornerNormals, ACylinderSideIsSmoothAcrossItsSeamWhereVerticesAreSplit) {
  // Eight segments around the Z axis (file axes); the seam at angle 0 has
  // its own vertices twice, with texture U 0 and 1, as modelling programs
  // write it. Side: group 1; the caps: group 0.
  constexpr int kSegments = 8;
  T3DSObjectDesc o;
  o.Name = "Cylinder";
  for (int i = 0; i <= kSegments; ++i) {
    const double a = 2 * std::numbers::pi * i / kSegments;
    const float x = float(std::cos(i == kSegments ? 0.0 : a)), y = float(std::sin(i == kSegments ? 0.0 : a));
    o.Vertices.push_back({x, y, 0});
    o.Vertices.push_back({x, y, 2});
    o.Mapping.push_back({float(i) / kSegments, 0});
    o.Mapping.push_back({float(i) / kSegments, 1});
  }
  for (uint16_t i = 0; i < kSegments; ++i) {
    const uint16_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    o.Faces.push_back({b0, b1, t1});
    o.Faces.push_back({b0, t1, t0});
    o.Smoothing.push_back(1);
    o.Smoothing.push_back(1);
  }
  // A cap triangle at the seam, in group 0.
  o.Faces.push_back({0, 6, 2});
  o.Smoothing.push_back(0);
  auto scene = LoadObject(o);
  const TGL3DSMesh& mesh = *scene->FMesh[0];
  const std::vector<T3DPoint> n = CornerNormals(*scene, mesh);
  ASSERT_EQ(n.size(), 3u * (2 * kSegments + 1));
  for (size_t c = 0; c < 6 * kSegments; ++c) {
    // Radial in the library's axes (file Y and Z exchanged): (x, 0, y).
    const T3DPoint& v = mesh.FVertex[mesh.FIndices[c]];
    ExpectNear(n[c], Unit(v.X, 0, v.Z), "side", c);
  }
  for (size_t c = 6 * kSegments; c < n.size(); ++c)
    EXPECT_EQ(n[c], mesh.FaceNormal[2 * kSegments]) << "cap corner " << c;
}

TEST(CornerNormals, AFaceInTwoGroupsJoinsBothNeighbours) {
  // Three triangles fanned about the origin, each at a right angle to the
  // next (normals X, Y, Z in file axes): the middle one is in groups 1 and 2,
  // the outer ones in 1 and in 2 only.
  T3DSObjectDesc o;
  o.Vertices = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  o.Faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}};
  o.Smoothing = {1, 3, 2};
  auto scene = LoadObject(o);
  const TGL3DSMesh& mesh = *scene->FMesh[0];
  const std::vector<T3DPoint> n = CornerNormals(*scene, mesh);
  const T3DPoint a = mesh.FaceNormal[0], b = mesh.FaceNormal[1], c = mesh.FaceNormal[2];
  auto sum = [](std::initializer_list<T3DPoint> ps) {
    double x = 0, y = 0, z = 0;
    for (const T3DPoint& p : ps) x += p.X, y += p.Y, z += p.Z;
    return Unit(x, y, z);
  };
  // At the origin every face has a right angle, so the weights are equal.
  ExpectNear(n[0], sum({a, b}), "first face", 0);
  ExpectNear(n[3], sum({a, b, c}), "middle face", 3);
  ExpectNear(n[6], sum({b, c}), "last face", 6);
  // Vertex 2 is shared by the first two faces only, vertex 3 by the last two.
  ExpectNear(n[2], sum({a, b}), "first face at vertex 2", 2);
  ExpectNear(n[7], sum({b, c}), "last face at vertex 3", 7);
  // Vertex 1 is shared by the first and last faces, which have no group in
  // common: each keeps its own normal.
  ExpectNear(n[1], a, "first face at vertex 1", 1);
  ExpectNear(n[8], c, "last face at vertex 1", 8);
}

TEST(CornerNormals, ManyMasksAtOnePositionStayLinearAndGiveUnitNormals) {
  // A fan of 2000 slivers about one point, each with a mask of its own: no
  // program writes it, and it must not take quadratic time.
  T3DSObjectDesc o;
  o.Vertices.push_back({0, 0, 0});
  constexpr int kFaces = 2000;
  for (int i = 0; i <= kFaces; ++i) {
    const double a = std::numbers::pi * i / kFaces;
    o.Vertices.push_back({float(std::cos(a)), float(std::sin(a)), float(0.1 * std::sin(7.0 * a))});
  }
  for (uint16_t i = 1; i <= kFaces; ++i) {
    o.Faces.push_back({0, i, uint16_t(i + 1)});
    o.Smoothing.push_back(uint32_t(i) * 2654435761u | 1u);
  }
  auto scene = LoadObject(o);
  const std::vector<T3DPoint> n = CornerNormals(*scene, *scene->FMesh[0]);
  ASSERT_EQ(n.size(), 3u * kFaces);
  for (const T3DPoint& p : n) EXPECT_NEAR(p.X * p.X + p.Y * p.Y + p.Z * p.Z, 1.0, 1e-4);
}

TEST(CornerNormals, StoredNormalsAreKeptWhereTheFileHasThem) {
  // A MilkShape-like scene: corner normals as FNormalIndices name them; one
  // index out of range takes the face normal.
  TGLTall3DSMesh scene;
  scene.FType = MeshMSA;
  auto* mesh = new TGL3DSMesh(&scene);
  scene.FMesh.push_back(mesh);
  scene.FNumMeshes = 1;
  mesh->FVertex = std::vector<T3DPoint>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->FNumVertex = 3;
  mesh->FIndices = std::vector<uint16_t>{0, 1, 2};
  mesh->FNumIndices = 3;
  mesh->FVNormal = std::vector<T3DPoint>{{0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}};
  mesh->FNormalIndices = std::vector<uint16_t>{1, 0, 7};
  const std::vector<T3DPoint> n = CornerNormals(scene, *mesh);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0], (T3DPoint{0, 0.6f, 0.8f}));
  EXPECT_EQ(n[1], (T3DPoint{0.6f, 0, 0.8f}));
  EXPECT_EQ(n[2], CalcNormalVector(mesh->FVertex[0], mesh->FVertex[1], mesh->FVertex[2]));
}

TEST(CornerNormals, WorkingMemoryKeptFromMeshToMeshChangesNoNormal) {
  // One working memory and one output for a big smooth mesh, then smaller
  // ones: nothing of an earlier mesh may show in a later one's normals, in
  // particular not at the corners of a face whose vertex is out of range
  // (zero) or of an unsmoothed face.
  T3DSObjectDesc fan;
  fan.Name = "Fan";
  fan.Vertices.push_back({0, 0, 0});
  for (int i = 0; i <= 40; ++i) {
    const double a = std::numbers::pi * i / 40;
    fan.Vertices.push_back({float(std::cos(a)), float(std::sin(a)), float(0.3 * std::sin(3.0 * a))});
  }
  for (uint16_t i = 1; i <= 40; ++i) {
    fan.Faces.push_back({0, i, uint16_t(i + 1)});
    fan.Smoothing.push_back(i % 3 == 0 ? 3u : 1u << (i % 2));
  }
  T3DSObjectDesc cube = Cube({1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0});
  cube.Name = "Cube";
  T3DSObjectDesc broken = Cube(std::vector<uint32_t>(12, 1));
  broken.Name = "Broken";
  T3DSFileDesc file;
  file.Objects = {fan, cube, broken};
  auto scene = Load3DSBytes(Write3DS(file));
  ASSERT_EQ(scene->FMesh.size(), 3u);
  TGL3DSMesh& last = *scene->FMesh[2];
  last.FIndices[4] = 200;  // face 1 names a vertex out of range

  TCornerNormalsWork work;
  std::vector<T3DPoint> out;
  for (const TGL3DSMesh* mesh : scene->FMesh) {
    SCOPED_TRACE(mesh->FName);
    CornerNormals(*scene, *mesh, work, out);
    EXPECT_EQ(out, CornerNormals(*scene, *mesh));
  }
  for (size_t c = 3; c < 6; ++c) EXPECT_EQ(out[c], T3DPoint{}) << "corner " << c;
}

}  // namespace
