// A scene's skinned meshes posed in place frame after frame, as the viewer
// plays them: every pose is the one a fresh scene gets, whatever came before.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modellib/fit.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/posed_scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/msa_text.h"
#include "tests/support/scratch_dir.h"

namespace {

// A bar along x of two quads in the xy plane: the left on the root, the
// right on an arm at the middle that turns a quarter turn up about z from
// frame 1 to 11 while moving up by 2.
std::string BendingBar() {
  msa::Mesh bar;
  bar.Line = "\"Bar\" 0 -1";
  bar.Vertices = {"0 -4 -1 0 0 0 0",  "0 0 -1 0 0 0 0", "0 0 1 0 0 0 0", "0 -4 1 0 0 0 0",
                  "0 0.5 -1 0 0 0 1", "0 4 -1 0 0 0 1", "0 4 1 0 0 0 1", "0 0.5 1 0 0 0 1"};
  bar.Triangles = {"0 0 1 2 0 0 0 1", "0 0 2 3 0 0 0 1", "0 4 5 6 0 0 0 1", "0 4 6 7 0 0 0 1"};
  msa::Bone root;
  root.Name = "\"root\"";
  msa::Bone arm;
  arm.Name = "\"arm\"";
  arm.Parent = "\"root\"";
  arm.RotationKeys = {"1 0 0 0", "11 0 0 1.5707963"};
  arm.PositionKeys = {"1 0 0 0", "11 0 2 0"};
  return msa::kHead + msa::Meshes({bar}) + msa::Materials({}) + msa::Bones({root, arm}) +
         msa::kTail;
}

// Through a file: only the file entry reads a MilkShape skeleton and binds
// the vertices to it.
std::unique_ptr<TGLTall3DSMesh> Load(const std::string& text) {
  static TScratchDir folder;
  static int files = 0;
  const std::string name = folder.Write("model" + std::to_string(++files) + ".txt", text);
  auto scene = std::make_unique<TGLTall3DSMesh>();
  scene->LoadFromFile(name);
  return scene;
}

void ExpectSamePoints(const TDynArray<T3DPoint>& got, const std::vector<T3DPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].X, want[i].X);
    EXPECT_EQ(got[i].Y, want[i].Y);
    EXPECT_EQ(got[i].Z, want[i].Z);
  }
}

TEST(PosedScene, EveryFrameIsTheOneAFreshSceneGetsWhateverWasShownBefore) {
  auto played = Load(BendingBar());
  TPosedScene posed(*played);
  ASSERT_TRUE(posed.Skinned());
  for (double frame : {6.0, 11.0, 1.0, 3.5, 6.0, 40.0}) {
    SCOPED_TRACE(frame);
    posed.PoseAt(frame);
    // What modelshot --frame draws: a fresh load posed once.
    auto fresh = Load(BendingBar());
    TGL3DSMesh& mesh = *fresh->FMesh[0];
    mesh.FVertex = SkinnedVertices(*fresh, mesh, PoseAt(*SkinSkeleton(*fresh), frame));
    if (!mesh.FaceNormal.empty()) mesh.CalcFaceNormals();
    ExpectSamePoints(played->FMesh[0]->FVertex,
                     std::vector<T3DPoint>(mesh.FVertex.begin(), mesh.FVertex.end()));
    ExpectSamePoints(played->FMesh[0]->FaceNormal,
                     std::vector<T3DPoint>(mesh.FaceNormal.begin(), mesh.FaceNormal.end()));
  }
  // At frame 11 the arm stands up, 2 higher: its corner (4, -1) is at (1, 6).
  posed.PoseAt(11);
  EXPECT_NEAR(played->FMesh[0]->FVertex[5].X, 1, 1e-5);
  EXPECT_NEAR(played->FMesh[0]->FVertex[5].Y, 6, 1e-5);
  posed.ShowBindPose();
  const auto file = Load(BendingBar());
  ExpectSamePoints(played->FMesh[0]->FVertex, ModelSpaceVertices(*file, *file->FMesh[0]));
}

TEST(PosedScene, MotionBoundsHoldEveryFrameAndAScenePosedAtTheLast) {
  auto scene = Load(BendingBar());
  TPosedScene posed(*scene);
  TSceneBounds bounds;
  ASSERT_TRUE(posed.MotionBounds(1, 11, 21, &bounds));
  EXPECT_NEAR(bounds.Min.X, -4, 1e-5);
  // The arm's corner (4, -1) swings out to sqrt(17) from the middle on its
  // way up (near frame 2.5), before the arm stands up at frame 11.
  EXPECT_GT(bounds.Max.X, 4.1);
  EXPECT_LT(bounds.Max.X, 4.124);
  EXPECT_NEAR(bounds.Max.Y, 6, 1e-5);
  EXPECT_NEAR(bounds.Min.Y, -1, 1e-5);
  EXPECT_NEAR(scene->FMesh[0]->FVertex[5].Y, 6, 1e-5);
}

TEST(PosedScene, AFaceWithACornerPastTheVerticesGetsNoNormalAndNoError) {
  auto scene = Load(BendingBar());
  TGL3DSMesh& mesh = *scene->FMesh[0];
  mesh.FIndices[4] = 60;  // the second face
  TPosedScene posed(*scene);
  EXPECT_NO_THROW(posed.PoseAt(6));
  ASSERT_EQ(mesh.FaceNormal.size(), 4u);
  EXPECT_EQ(mesh.FaceNormal[1].X, 0);
  EXPECT_EQ(mesh.FaceNormal[1].Y, 0);
  EXPECT_EQ(mesh.FaceNormal[1].Z, 0);
  EXPECT_NE(mesh.FaceNormal[2].Z, 0) << "the others are the pose's";
}

TEST(PosedScene, StoredNormalsTurnWithTheirBonesAndComeBackInTheBindPose) {
  // The bar's faces with normals along +y as the file stores them: the
  // root's stay, the arm's turn its quarter turn about z with it.
  std::string text = BendingBar();
  const std::string normals = "1\n0 0 1\n";
  text.replace(text.find(normals), normals.size(), "2\n0 1 0\n0 1 0\n");
  for (const char* face : {"0 4 5 6 0 0 0 1", "0 4 6 7 0 0 0 1"}) {
    const std::string from = face, to = from.substr(0, 8) + "1 1 1 1";
    text.replace(text.find(from), from.size(), to);
  }
  auto scene = Load(text);
  TGL3DSMesh& mesh = *scene->FMesh[0];
  ASSERT_EQ(mesh.FVNormal.size(), 2u);
  const std::vector<T3DPoint> stored(mesh.FVNormal.begin(), mesh.FVNormal.end());
  TPosedScene posed(*scene);
  posed.PoseAt(11);
  EXPECT_NEAR(mesh.FVNormal[0].Y, 1, 1e-6);
  EXPECT_NEAR(std::abs(mesh.FVNormal[1].X), 1, 1e-6);
  EXPECT_NEAR(mesh.FVNormal[1].Y, 0, 1e-6);
  // The arm's normal turned the way its faces did.
  // The arm's length (+x in the bind pose) turned to +y or -y, and its
  // normal (+y) to the x opposite.
  const float along = mesh.FVertex[5].Y - mesh.FVertex[4].Y;
  ASSERT_NEAR(std::abs(along), 3.5, 1e-4);
  EXPECT_NEAR(mesh.FVNormal[1].X, along > 0 ? -1 : 1, 1e-6);
  posed.ShowBindPose();
  ExpectSamePoints(mesh.FVNormal, stored);
}

TEST(PosedScene, AnUnskinnedSceneStaysAsItIs) {
  msa::Mesh triangle;
  triangle.Line = "\"Tri\" 0 -1";
  auto scene = Load(msa::kHead + msa::Meshes({triangle}) + msa::Materials({}) + msa::kTail);
  const std::vector<T3DPoint> before(scene->FMesh[0]->FVertex.begin(),
                                     scene->FMesh[0]->FVertex.end());
  TPosedScene posed(*scene);
  EXPECT_FALSE(posed.Skinned());
  posed.PoseAt(3);
  ExpectSamePoints(scene->FMesh[0]->FVertex, before);
}

}  // namespace
