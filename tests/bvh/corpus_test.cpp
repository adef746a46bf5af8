// Every BVH file of the shared corpus, checked against a plain reading of the
// same file done here: bone names and parents as the blocks nest, one key per
// declared frame for every bone, and the root's first keys equal to the first
// frame line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "modellib/skeleton/pose.h"
#include "tests/bvh/bvh_plain.h"
#include "tests/support/bvh_scene.h"

namespace {

using bvhplain::CorpusFiles;
using bvhplain::Expected;
using bvhplain::ReadPlainly;

TEST(BvhCorpus, EveryFileLoadsAsItReads) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Expected e = ReadPlainly(path);
    ASSERT_FALSE(e.Names.empty());
    ASSERT_GT(e.Frames, 0);

    TLoadedBvh bvh;
    bvh.Skeleton->LoadFromFile(path);
    const TGLSkeleton& s = *bvh.Skeleton;
    EXPECT_EQ(bvh.Scene->FType, Mesh3DSBVH);
    ASSERT_EQ(s.FBone.size(), e.Names.size());
    EXPECT_EQ(s.FNumFrames, e.Frames);
    for (size_t i = 0; i < e.Names.size(); ++i) {
      const TGL3DSBone& bone = *s.FBone[i];
      EXPECT_EQ(bone.FName, e.Names[i]);
      EXPECT_EQ(bone.FParentName, e.Parents[i]) << bone.FName;
      EXPECT_EQ(bone.FParent ? bone.FParent->FName : "", e.Parents[i]) << bone.FName;
      EXPECT_EQ(bone.FTranslateFrame.size(), size_t(e.Frames)) << bone.FName;
      EXPECT_EQ(bone.FRotateFrame.size(), size_t(e.Frames)) << bone.FName;
      EXPECT_EQ(bone.FRotateFrame.back().Time, e.Frames) << bone.FName;
    }

    // The root's values of the first frame line, placed by channel name.
    const TGL3DSBone& root = *s.FBone[0];
    ASSERT_LE(e.RootChannels.size(), e.FirstFrame.size());
    for (size_t k = 0; k < e.RootChannels.size(); ++k) {
      const std::string& c = e.RootChannels[k];
      const T3DPoint& p = c.find("position") != c.npos ? root.FTranslateFrame[0].BVH_Value
                                                       : root.FRotateFrame[0].BVH_Value;
      const float got = c[0] == 'x' ? p.X : c[0] == 'y' ? p.Y : p.Z;
      EXPECT_FLOAT_EQ(got, e.FirstFrame[k]) << c;
    }
    EXPECT_EQ(root.FTranslateFrame[0].Time, 1);
    EXPECT_EQ(root.FRotateFrame[0].Time, 1);
  }
}

// Absolute positions of every bone at frame line f (from 0) by forward
// kinematics on the plain reading: a bone's local transform is its position
// channels (its OFFSET when it has none) and its rotation channels composed
// in file order, the first outermost; parents come before children.
std::vector<std::array<double, 3>> ForwardKinematics(const Expected& e, size_t f) {
  struct Rigid {
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double T[3] = {0, 0, 0};
  };
  const std::vector<double>& values = e.FrameValues.at(f);
  std::vector<Rigid> absolute(e.Names.size());
  size_t k = 0;
  for (size_t b = 0; b < e.Names.size(); ++b) {
    Rigid local;
    bool positioned = false;
    double position[3] = {0, 0, 0};
    for (const std::string& c : e.Channels[b]) {
      const double v = values.at(k++);
      const int axis = c[0] - 'x';
      if (c.find("position") != c.npos) {
        position[axis] = v;
        positioned = true;
      } else if (c.find("rotation") != c.npos) {
        const double a = v * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
        double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        turn[i][i] = cs, turn[i][j] = -sn, turn[j][i] = sn, turn[j][j] = cs;
        double r[3][3] = {};
        for (int x = 0; x < 3; ++x)
          for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z) r[x][y] += local.R[x][z] * turn[z][y];
        std::copy(&r[0][0], &r[0][0] + 9, &local.R[0][0]);
      }
    }
    for (int i = 0; i < 3; ++i) local.T[i] = positioned ? position[i] : e.Offsets[b][i];
    const int p = e.ParentIndex[b];
    if (p < 0) {
      absolute[b] = local;
      continue;
    }
    const Rigid& parent = absolute[size_t(p)];
    Rigid& out = absolute[b];
    for (int i = 0; i < 3; ++i) {
      out.T[i] = parent.T[i];
      for (int j = 0; j < 3; ++j) {
        out.T[i] += parent.R[i][j] * local.T[j];
        out.R[i][j] = 0;
        for (int z = 0; z < 3; ++z) out.R[i][j] += parent.R[i][z] * local.R[z][j];
      }
    }
  }
  std::vector<std::array<double, 3>> positions;
  for (const Rigid& r : absolute) positions.push_back({r.T[0], r.T[1], r.T[2]});
  return positions;
}

TEST(BvhCorpus, PosesMatchForwardKinematics) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Expected e = ReadPlainly(path);
    // Frame lines beyond the declared count are not read.
    const size_t frames = size_t(e.Frames);
    ASSERT_GE(e.FrameValues.size(), frames);
    TLoadedBvh bvh;
    bvh.Skeleton->LoadFromFile(path);
    const size_t bones = e.Names.size();
    ASSERT_EQ(bvh.Skeleton->FBone.size(), bones);
    // The root, a bone in the middle and the last (a leaf), at the first, a
    // middle and the last frame.
    for (size_t f : {size_t{0}, frames / 2, frames - 1}) {
      const std::vector<CLSMatrix> pose = PoseAt(*bvh.Skeleton, double(f + 1));
      const auto expected = ForwardKinematics(e, f);
      for (size_t b : {size_t{0}, bones / 2, bones - 1}) {
        const float* m = pose[b].m_Matrix;
        for (int i = 0; i < 3; ++i) {
          const double want = expected[b][size_t(i)];
          EXPECT_NEAR(m[12 + i], want, 1e-4 * (1 + std::abs(want)))
              << e.Names[b] << " frame " << f + 1 << " axis " << i;
        }
      }
    }
  }
}

}  // namespace
