// Poses of a two-bone skeleton whose root turns 90 degrees between two keys:
// bone matrices and skinned vertices before, between and after the keys, for
// MilkShape keys (on top of the bind pose) and BVH keys (in channel order).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "modellib/io/byte_buffer.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
constexpr double kR = std::numbers::sqrt2 / 2;  // sin 45 = cos 45

TGL3DSBone* AddBone(TGLSkeleton& skeleton, const char* name, const char* parent,
                    T3DPoint translate) {
  auto* bone = new TGL3DSBone(&skeleton);
  bone->FName = name;
  bone->FParentName = parent;
  bone->FTranslate = translate;
  skeleton.FBone.push_back(bone);
  skeleton.FNumBones = static_cast<int32_t>(skeleton.FBone.size());
  return bone;
}

void ExpectPoint(const T3DPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.X, x, 1e-5);
  EXPECT_NEAR(p.Y, y, 1e-5);
  EXPECT_NEAR(p.Z, z, 1e-5);
}

// Column c of the rotation block, or c = 3 for the translation.
T3DPoint Column(const CLSMatrix& m, int c) {
  return {m.m_Matrix[4 * c], m.m_Matrix[4 * c + 1], m.m_Matrix[4 * c + 2]};
}

// A scene as the MilkShape reader leaves it: root "a" at the origin, child
// "b" one unit up; the root turns about Z from 0 (frame 2) to 90 degrees
// (frame 4) and the child slides by (1, 0, 0) over the same frames. Its
// triangle has a vertex on each bone and one bound to none.
struct MilkShapeScene {
  TGLTall3DSMesh Scene;
  TGL3DSMesh* Mesh;

  MilkShapeScene() {
    auto* skeleton = new TGLSkeleton(&Scene);
    Scene.FSkeleton = {skeleton};
    Scene.FNumSkeletons = 1;
    TGL3DSBone* a = AddBone(*skeleton, "a", "", {0, 0, 0});
    TGL3DSBone* b = AddBone(*skeleton, "b", "A", {0, 1, 0});  // parent names fold case
    a->FRotateFrame = {{2, {0, 0, 0}, {}}, {4, {0, 0, kHalfPi}, {}}};
    b->FTranslateFrame = {{4, {1, 0, 0}, {}}, {2, {0, 0, 0}, {}}};  // unsorted, as files may be
    skeleton->InitBones();

    Mesh = new TGL3DSMesh(&Scene);
    Scene.FMesh = {Mesh};
    Scene.FNumMeshes = 1;
    Mesh->FVertex = {{0, 2, 0}, {1, 0, 0}, {5, 5, 5}};
    Mesh->FBoneID = {1, 0, -1};
    Mesh->FNumVertex = 3;
    Mesh->FIndices = {0, 1, 2};
    Mesh->FNumIndices = 3;
    Scene.InitSkin();
  }
};

TEST(Pose, MilkShapeKeysApplyOnTopOfTheBindPose) {
  MilkShapeScene m;
  const TGLSkeleton& skeleton = *m.Scene.FSkeleton[0];
  struct Case {
    double Frame;
    double Angle;  // of the root about Z
    double Slide;  // of the child along its parent's X
  };
  const Case cases[] = {
      {0, 0, 0},                       // before the first key: it holds
      {2, 0, 0},                       // on it
      {3, std::numbers::pi / 4, 0.5},  // between: half way, the rotation by slerp
      {4, std::numbers::pi / 2, 1},    // on the last key
      {9.5, std::numbers::pi / 2, 1},  // after it: it holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.Frame));
    const std::vector<CLSMatrix> pose = PoseAt(skeleton, c.Frame);
    ASSERT_EQ(pose.size(), 2u);
    const double cs = std::cos(c.Angle), sn = std::sin(c.Angle);
    ExpectPoint(Column(pose[0], 0), cs, sn, 0);
    ExpectPoint(Column(pose[0], 1), -sn, cs, 0);
    ExpectPoint(Column(pose[0], 3), 0, 0, 0);
    // b = Rz(angle) x T(0, 1, 0) x T(slide, 0, 0): its origin is the root's
    // rotation of (slide, 1, 0).
    ExpectPoint(Column(pose[1], 0), cs, sn, 0);
    ExpectPoint(Column(pose[1], 3), c.Slide * cs - sn, c.Slide * sn + cs, 0);

    const std::vector<T3DPoint> skinned = SkinnedVertices(m.Scene, *m.Mesh, pose);
    ASSERT_EQ(skinned.size(), 3u);
    ExpectPoint(skinned[0], c.Slide * cs - 2 * sn, c.Slide * sn + 2 * cs, 0);  // was (0, 2, 0)
    ExpectPoint(skinned[1], cs, sn, 0);                                        // was (1, 0, 0)
    ExpectPoint(skinned[2], 5, 5, 5);                                          // bound to none
  }
  // In the bind pose every vertex is back where the file put it.
  const std::vector<T3DPoint> model = ModelSpaceVertices(m.Scene, *m.Mesh);
  ExpectPoint(model[0], 0, 2, 0);
  ExpectPoint(model[1], 1, 0, 0);
  ExpectPoint(model[2], 5, 5, 5);
}

// Frames that are not finite pick an end key (NaN: the first), never a
// segment past the key array; keys between whole frames count at their
// exact time, also where two share a whole frame.
TEST(Pose, NonFiniteFramesAndFractionalKeys) {
  MilkShapeScene m;
  TGLSkeleton& skeleton = *m.Scene.FSkeleton[0];
  const auto rootAngle = [&](double frame) {
    const CLSMatrix root = PoseAt(skeleton, frame)[0];
    return std::atan2(root.m_Matrix[1], root.m_Matrix[0]);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_NEAR(rootAngle(nan), 0, 1e-6);
  EXPECT_NEAR(rootAngle(-inf), 0, 1e-6);
  EXPECT_NEAR(rootAngle(inf), std::numbers::pi / 2, 1e-6);

  // Keys at 2, 3.6 (whole frame 4) and 4: the one before frame 4 still counts.
  TGL3DSBone& a = *skeleton.FBone[0];
  a.FRotateFrame = {{2, {0, 0, 0}, {}}, {4, {0, 0, kHalfPi}, {}, -0.4f}, {4, {0, 0, 0}, {}}};
  EXPECT_NEAR(rootAngle(3.6), std::numbers::pi / 2, 1e-5);
  EXPECT_NEAR(rootAngle(2.8), std::numbers::pi / 4, 1e-5);
  EXPECT_NEAR(rootAngle(4), 0, 1e-5);
  ASSERT_EQ(BoneMotion(skeleton, a).Rotation.size(), 3u);
  EXPECT_NEAR(BoneMotion(skeleton, a).Rotation[1].Frame, 3.6, 1e-6);
}

TEST(Pose, MilkShapeKeysTurnWithANonZeroBindRotation) {
  // A bone turned 90 degrees about Z in its bind pose slides along its own
  // X, which is the model's Y, and a key rotation adds to the bind rotation.
  TGLTall3DSMesh scene;
  auto* skeleton = new TGLSkeleton(&scene);
  TGL3DSBone* a = AddBone(*skeleton, "a", "", {1, 2, 3});
  a->FRotate = {0, 0, kHalfPi};
  a->FTranslateFrame = {{1, {2, 0, 0}, {}}};
  a->FRotateFrame = {{1, {0, 0, kHalfPi}, {}}};
  skeleton->InitBones();
  const std::vector<CLSMatrix> pose = PoseAt(*skeleton, 1);
  ExpectPoint(Column(pose[0], 3), 1, 4, 3);
  ExpectPoint(Column(pose[0], 0), -1, 0, 0);  // turned 180 degrees in all
}

TEST(Pose, BvhKeysReplaceTheBindPoseInChannelOrder) {
  // The root's position channels replace its OFFSET; the child's rotation
  // channels are Z, X, Y: Rz x Rx x Ry, which sends its Y axis along Z when
  // both Z and X are 90 degrees (the other order would send it along -X).
  const std::string text =
      "HIERARCHY\nROOT a\n{\n  OFFSET 5 5 5\n"
      "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "  JOINT b\n  {\n    OFFSET 0 1 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    End Site\n    {\n      OFFSET 0 1 0\n    }\n  }\n}\n"
      "MOTION\nFrames: 2\nFrame Time: 0.5\n"
      "0 0 0 0 0 0 0 0 0\n"
      "2 0 0 90 0 0 90 90 0\n";
  TGLTall3DSMesh scene;
  auto* skeleton = new TGLSkeleton(&scene);
  skeleton->LoadBVHFromBytes(AsBytes(text));
  EXPECT_TRUE(skeleton->FBVHKeys);
  EXPECT_DOUBLE_EQ(skeleton->FFrameTime, 0.5);

  struct Case {
    double Frame;
    double RootX;         // root position
    double RootAngle;     // root about Z
    T3DPoint ChildAxisY;  // the child's Y axis in the model
  };
  const Case cases[] = {
      {0, 0, 0, {0, 1, 0}},
      {1, 0, 0, {0, 1, 0}},
      {2, 2, std::numbers::pi / 2, {0, 0, 1}},
      {5, 2, std::numbers::pi / 2, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.Frame));
    const std::vector<CLSMatrix> pose = PoseAt(*skeleton, c.Frame);
    const double cs = std::cos(c.RootAngle), sn = std::sin(c.RootAngle);
    ExpectPoint(Column(pose[0], 3), c.RootX, 0, 0);
    ExpectPoint(Column(pose[0], 0), cs, sn, 0);
    ExpectPoint(Column(pose[1], 3), c.RootX - sn, cs, 0);
    const T3DPoint& y = c.ChildAxisY;
    ExpectPoint(Column(pose[1], 1), y.X, y.Y, y.Z);
  }
  // Half way the root has turned 45 degrees and moved half the way.
  const std::vector<CLSMatrix> half = PoseAt(*skeleton, 1.5);
  ExpectPoint(Column(half[0], 3), 1, 0, 0);
  ExpectPoint(Column(half[0], 0), kR, kR, 0);
  // The bind pose keeps the OFFSETs.
  const std::vector<CLSMatrix> bind = BindPose(*skeleton);
  ExpectPoint(Column(bind[1], 3), 5, 6, 5);
}

TEST(Pose, ParentLoopsAreBrokenAndChildrenBeforeParentsFollowThem) {
  // Bone 0 names bone 1 as its parent, which names bone 0: the loop is cut
  // at bone 0. Bone 2 comes before its parent 3 in the list.
  TGLTall3DSMesh scene;
  auto* skeleton = new TGLSkeleton(&scene);
  AddBone(*skeleton, "p", "q", {1, 0, 0});
  AddBone(*skeleton, "q", "p", {0, 1, 0});
  AddBone(*skeleton, "child", "late", {0, 0, 1});
  AddBone(*skeleton, "late", "", {0, 0, 2});
  // The readers refuse such links; bone by bone they can still be made.
  for (TGL3DSBone* bone : skeleton->FBone) bone->Init();
  EXPECT_EQ(BoneParents(*skeleton), (std::vector<int32_t>{-1, 0, 3, -1}));
  const std::vector<CLSMatrix> bind = BindPose(*skeleton);
  ExpectPoint(Column(bind[1], 3), 1, 1, 0);
  ExpectPoint(Column(bind[2], 3), 0, 0, 3);
}

}  // namespace
