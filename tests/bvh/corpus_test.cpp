// Every BVH file of the shared corpus, checked against a plain reading of the
// same file done here: bone names and parents as the blocks nest, one key per
// declared frame for every bone, and the root's first keys equal to the first
// frame line.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
