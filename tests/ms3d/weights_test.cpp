// Vertex weights at work: a vertex shared between bones moves by the blend of
// their motions in poses.
#include <gtest/gtest.h>

#include <string>

#include "modellib/io/byte_buffer.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/ms3d_file.h"

namespace {

// Two root joints at the origin; "lift" rises by 10 in Y from frame 1 to
// frame 3 (25 frames a second). One triangle, its first vertex at (1, 0, 0)
// on joint "still".
ms3d::Model TwoJoints() {
  ms3d::Model m;
  m.Vertices = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}};
  m.Triangles = {ms3d::Triangle{}};
  m.Groups = {{"Skin", {0}, -1}};
  ms3d::Joint still;
  still.Name = "still";
  ms3d::Joint lift;
  lift.Name = "lift";
  lift.TranslationKeys = {{1 / 25.0f, 0, 0, 0}, {3 / 25.0f, 0, 10, 0}};
  m.Joints = {still, lift};
  return m;
}

T3DPoint PosedFirstVertex(const ms3d::Model& m, double frame) {
  TGLTall3DSMesh scene;
  const std::string bytes = ms3d::Bytes(m);
  const TByteBuffer exact{std::string_view(bytes)};
  scene.LoadMS3DFromBytes(exact.Bytes());
  const TGLSkeleton& skeleton = *SkinSkeleton(scene);
  return SkinnedVertices(scene, *scene.FMesh[0], PoseAt(skeleton, frame))[0];
}

TEST(Ms3dWeights, PosesBlendTheBonesAVertexFollows) {
  struct TRow {
    const char* Name;
    ms3d::Influences Extra;
    float RiseAtFrame3;
  };
  const TRow rows[] = {
      {"its own bone alone", {{1, -1, -1}, {0, 0, 0}}, 0},
      {"half each", {{1, -1, -1}, {50, 50, 0}}, 5},
      {"a quarter on the lifted bone, by the rest of 100", {{-1, -1, 1}, {75, 0, 0}}, 2.5f},
      {"wholly the other bone", {{1, -1, -1}, {0, 100, 0}}, 10},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    ms3d::Model m = TwoJoints();
    m.Trailing = true;
    m.VertexExtra.assign(m.Vertices.size(), {});
    m.VertexExtra[0] = row.Extra;
    const T3DPoint atStart = PosedFirstVertex(m, 1);
    EXPECT_FLOAT_EQ(atStart.X, 1);
    EXPECT_FLOAT_EQ(atStart.Y, 0);
    const T3DPoint atEnd = PosedFirstVertex(m, 3);
    EXPECT_FLOAT_EQ(atEnd.X, 1);
    EXPECT_FLOAT_EQ(atEnd.Y, row.RiseAtFrame3);
    // Between keys the blend follows the interpolated motion.
    EXPECT_FLOAT_EQ(PosedFirstVertex(m, 2).Y, row.RiseAtFrame3 / 2);
  }
  // Without vertex extra data the vertex follows its own bone only.
  EXPECT_FLOAT_EQ(PosedFirstVertex(TwoJoints(), 3).Y, 0);
}

TEST(Ms3dWeights, InfluencesOfAVertex) {
  ms3d::Model m = TwoJoints();
  m.Trailing = true;
  m.VertexExtra.assign(m.Vertices.size(), {{1, -1, -1}, {20, 80, 0}});
  m.Vertices[1].Bone = -1;  // bound to nothing: follows nothing
  TGLTall3DSMesh scene;
  const std::string bytes = ms3d::Bytes(m);
  const TByteBuffer exact{std::string_view(bytes)};
  scene.LoadMS3DFromBytes(exact.Bytes());
  const TGL3DSMesh& mesh = *scene.FMesh[0];
  int32_t bones[4];
  float weights[4];
  ASSERT_EQ(VertexInfluences(mesh, SkinSkeleton(scene), 0, bones, weights), 2);
  EXPECT_EQ(bones[0], 0);
  EXPECT_FLOAT_EQ(weights[0], 0.2f);
  EXPECT_EQ(bones[1], 1);
  EXPECT_FLOAT_EQ(weights[1], 0.8f);
  EXPECT_EQ(bones[2], -1);
  EXPECT_EQ(weights[3], 0);
  EXPECT_EQ(VertexInfluences(mesh, SkinSkeleton(scene), 1, bones, weights), 0);
  // Vertex 2's own bone is "lift"; its extra bone is itself.
  ASSERT_EQ(VertexInfluences(mesh, SkinSkeleton(scene), 2, bones, weights), 1);
  EXPECT_EQ(bones[0], 1);
  EXPECT_FLOAT_EQ(weights[0], 1);
}

}  // namespace
