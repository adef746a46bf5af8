// Poses between key frames, on skeletons built in code, against the tests'
// own interpolation: translations along the straight line, rotations by the
// share of the turn between the two keys about its axis, at shares other
// than a half, across the half-turn, over keys unevenly spaced, for
// MilkShape keys on a turned bind pose and BVH frame lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/bvh_scene.h"
#include "tests/support/rigid.h"

namespace {

using namespace rigid;

struct TKey {
  int Frame;
  TVec Value;  // radians for rotations
};

struct TQuery {
  double Frame;
  size_t From, To;  // the keys around the frame (equal outside the keys)
  double Share;     // of the way from one to the other
};

TMat3 Angles(const TVec& a) {
  return AnglesXYZ(a[0], a[1], a[2]);
}

TEST(PoseBetweenKeys, MilkShapeRotationsAndTranslations) {
  const double d = Radians(1);
  struct TCase {
    const char* Name;
    std::vector<TKey> Rotations, Translations;
    std::vector<TQuery> Queries;  // for both tracks, keyed alike
  };
  const std::vector<TCase> cases = {
      {"a quarter and three quarters of the way",
       {{2, {0, 0, 0}}, {6, {0, 0, 120 * d}}},
       {{2, {0, 0, 0}}, {6, {4, -8, 2}}},
       {{3, 0, 1, 0.25}, {5, 0, 1, 0.75}, {5.5, 0, 1, 0.875}, {1, 0, 0, 0}, {8, 1, 1, 0}}},
      {"across the half-turn, the shorter way",
       {{1, {0, 0, 170 * d}}, {5, {0, 0, -170 * d}}},
       {{1, {0, 0, 0}}, {5, {1, 1, 1}}},
       {{2, 0, 1, 0.25}, {4, 0, 1, 0.75}}},
      {"keys unevenly spaced",
       {{1, {0, 0, 0}}, {2, {40 * d, 0, 0}}, {10, {40 * d, 0, 0}}, {11, {40 * d, 90 * d, 0}}},
       {{1, {0, 0, 0}}, {2, {2, 0, 0}}, {10, {2, 0, 0}}, {11, {2, 0, -3}}},
       {{1.5, 0, 1, 0.5}, {1.25, 0, 1, 0.25}, {6, 1, 2, 0.5}, {10.75, 2, 3, 0.75}}},
      {"turns about every axis",
       {{3, {0.3, -0.4, 0.9}}, {7, {1.1, 0.2, -0.5}}},
       {{3, {-1, 0.5, 2}}, {7, {3, -2.5, 0}}},
       {{4, 0, 1, 0.25}, {6.2, 0, 1, 0.8}, {3.1, 0, 1, 0.025}}},
  };
  const TVec bindTranslation{1, 2, 3}, bindAngles{0.2, -0.1, 0.6};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh scene;
    auto* skeleton = new TGLSkeleton(&scene);
    auto* bone = new TGL3DSBone(skeleton);
    skeleton->FBone = {bone};
    skeleton->FNumBones = 1;
    bone->FName = "bone";
    bone->FTranslate = {float(bindTranslation[0]), float(bindTranslation[1]),
                        float(bindTranslation[2])};
    bone->FRotate = {float(bindAngles[0]), float(bindAngles[1]), float(bindAngles[2])};
    auto key = [](const TKey& k) {
      return TKeyFrame{k.Frame, {float(k.Value[0]), float(k.Value[1]), float(k.Value[2])}, {}};
    };
    for (const TKey& k : c.Rotations) bone->FRotateFrame.push_back(key(k));
    for (const TKey& k : c.Translations) bone->FTranslateFrame.push_back(key(k));
    skeleton->InitBones();
    // The keys' angles and translations taken as floats, as the bone holds them.
    auto f = [](const TVec& v) { return TVec{float(v[0]), float(v[1]), float(v[2])}; };
    const TRigid bind = Move(1, 2, 3) * Turn(Angles(f(bindAngles)));
    for (const TQuery& q : c.Queries) {
      SCOPED_TRACE("frame " + std::to_string(q.Frame));
      const TVec a = f(c.Translations[q.From].Value), b = f(c.Translations[q.To].Value);
      const TVec slide{a[0] + (b[0] - a[0]) * q.Share, a[1] + (b[1] - a[1]) * q.Share,
                       a[2] + (b[2] - a[2]) * q.Share};
      const TMat3 turn =
          Between(bind.R * Angles(f(c.Rotations[q.From].Value)),
                  bind.R * Angles(f(c.Rotations[q.To].Value)), q.Share);
      const TVec at = bind * slide;
      ExpectNear(FromCLS(PoseAt(*skeleton, q.Frame)[0]), TRigid{turn, at}, 2e-5, "bone");
    }
  }
}

TEST(PoseBetweenKeys, BvhFrameLines) {
  // Frame lines 1 to 3 are frames 1 to 3; the root turns in Z, X, Y order,
  // the child in X, Y, Z, each about all three axes.
  const std::string text =
      "HIERARCHY\nROOT a\n{\n OFFSET 0 0 0\n"
      " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      " JOINT b\n {\n  OFFSET 0 3 0\n  CHANNELS 3 Xrotation Yrotation Zrotation\n"
      "  End Site\n  {\n   OFFSET 0 1 0\n  }\n }\n}\n"
      "MOTION\nFrames: 3\nFrame Time: 0.1\n"
      "0 0 0 10 20 30 -15 25 40\n"
      "4 -2 6 60 -30 80 35 -45 10\n"
      "4 -2 6 60 -30 80 35 -45 10\n";
  auto bvh = LoadBvh(text);
  auto rootTurn = [](double z, double x, double y) {
    return Axis(2, Radians(z)) * Axis(0, Radians(x)) * Axis(1, Radians(y));
  };
  auto childTurn = [](double x, double y, double z) {
    return Axis(0, Radians(x)) * Axis(1, Radians(y)) * Axis(2, Radians(z));
  };
  const TMat3 root1 = rootTurn(10, 20, 30), root2 = rootTurn(60, -30, 80);
  const TMat3 child1 = childTurn(-15, 25, 40), child2 = childTurn(35, -45, 10);
  for (double share : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    SCOPED_TRACE("share " + std::to_string(share));
    const std::vector<CLSMatrix> pose = PoseAt(*bvh->Skeleton, 1 + share);
    const TRigid root{Between(root1, root2, share), {4 * share, -2 * share, 6 * share}};
    const TRigid child = root * Move(0, 3, 0) * Turn(Between(child1, child2, share));
    ExpectNear(FromCLS(pose[0]), root, 2e-5, "a");
    ExpectNear(FromCLS(pose[1]), child, 2e-5, "b");
  }
  // Equal frame lines hold the pose between them.
  ExpectNear(FromCLS(PoseAt(*bvh->Skeleton, 2.5)[1]), FromCLS(PoseAt(*bvh->Skeleton, 2)[1]), 1e-6,
             "between equal lines");
}

}  // namespace
