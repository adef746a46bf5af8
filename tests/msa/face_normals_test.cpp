// Every face of every MilkShape mesh gets its own flat normal from its
// corners, on the side the other readers' face normals take (the side from
// which the corners run clockwise), whatever the file's vertex normals say.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modellib/scene.h"
#include "tests/support/msa_text.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(MsaFaceNormals, EveryFaceOfEveryMesh) {
  msa::Mesh first;
  first.Vertices = {"0 0 0 0 0 0 -1", "0 2 0 0 0 0 -1", "0 0 3 0 0 0 -1", "0 0 0 -1 0 0 -1"};
  first.Normals = {"0 1 0"};
  first.Triangles = {"0 0 1 2 0 0 0 1", "0 0 3 1 0 0 0 1"};
  msa::Mesh second;
  second.Line = "\"Second\" 0 -1";
  second.Vertices = {"0 1 1 1 0 0 -1", "0 2 3 1 0 0 -1", "0 1 2 4 0 0 -1"};
  second.Normals = {"1 0 0"};
  second.Triangles = {"0 2 1 0 0 0 0 1", "0 0 1 2 0 0 0 1"};
  TScratchDir dir;
  TGLTall3DSMesh scene;
  scene.LoadFromFile(dir.Write("normals.txt", msa::kHead + msa::Meshes({first, second}) +
                                                   msa::Materials({msa::Material()}) + msa::kTail));
  ASSERT_EQ(scene.FNumMeshes, 2);
  for (int i = 0; i < scene.FNumMeshes; ++i) {
    const TGL3DSMesh& m = *scene.FMesh[size_t(i)];
    ASSERT_EQ(m.FaceNormal.size(), size_t(m.FNumIndices / 3)) << "mesh " << i;
    for (size_t f = 0; f < m.FaceNormal.size(); ++f) {
      const T3DPoint &a = m.FVertex[m.FIndices[3 * f]], &b = m.FVertex[m.FIndices[3 * f + 1]],
                     &c = m.FVertex[m.FIndices[3 * f + 2]];
      // (c - a) x (b - a), made unit.
      const double u[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z}, v[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      const T3DPoint& got = m.FaceNormal[f];
      EXPECT_NEAR(got.X, n[0] / length, 1e-6) << "mesh " << i << " face " << f;
      EXPECT_NEAR(got.Y, n[1] / length, 1e-6) << "mesh " << i << " face " << f;
      EXPECT_NEAR(got.Z, n[2] / length, 1e-6) << "mesh " << i << " face " << f;
    }
  }
}

}  // namespace
