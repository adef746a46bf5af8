// The BVH reader on texts built in code: the hierarchy and its parents, the
// channel layouts, frame keys, and the errors of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/numbers.h"
#include "tests/support/bvh_scene.h"

namespace {

// One bone as the reader should leave it: its name, its parent's name (empty for none) and its
// OFFSET, which ExpectBones compares with FTranslate.
struct BoneExpect {
  std::string Name;
  std::string Parent;
  T3DPoint Offset;
};

// Checks the bone count both as FBone's size and as FNumBones. Then, for each bone, it checks the
// name, the parent name, the OFFSET, a zero FRotate, and an FParent pointer that leads to the
// named parent; the what text and the index label each failure. An ASSERT here returns only from
// this helper, so the calling test goes on to its next case.
void ExpectBones(const TLoadedBvh& bvh, const std::vector<BoneExpect>& expected,
                 const std::string& what) {
  ASSERT_EQ(bvh.Skeleton->FBone.size(), expected.size()) << what;
  EXPECT_EQ(bvh.Skeleton->FNumBones, int32_t(expected.size())) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const TGL3DSBone& bone = bvh.Bone(i);
    EXPECT_EQ(bone.FName, expected[i].Name) << what << " #" << i;
    EXPECT_EQ(bone.FParentName, expected[i].Parent) << what << " #" << i;
    EXPECT_EQ(bone.FTranslate, expected[i].Offset) << what << " #" << i;
    EXPECT_EQ(bone.FRotate, (T3DPoint{})) << what << " #" << i;
    // Resolved parent as named.
    if (expected[i].Parent.empty()) {
      EXPECT_EQ(bone.FParent, nullptr) << what << " #" << i;
    } else {
      ASSERT_NE(bone.FParent, nullptr) << what << " #" << i;
      EXPECT_EQ(bone.FParent->FName, expected[i].Parent) << what << " #" << i;
    }
  }
}

// Each case's text goes through LoadBvh and must give exactly its bones in file order. The scene's
// type must be Mesh3DSBVH in every case, even the one with no hierarchy.
TEST(BvhReader, Hierarchy) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<BoneExpect> Bones;
  };
  // In the brace-line case, an OFFSET after an opening brace on the same line is not read, so A
  // keeps a zero offset. The one line "}}" closes both B and A, which leaves D without a parent.
  // Stray closing braces before ROOT A or after its block close nothing, so C is a root too.
  const std::vector<Case> cases = {
      {"nested joints and end sites",
       "HIERARCHY\n"
       "ROOT Hips\n{\n\tOFFSET 0 1 2\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation "
       "Xrotation Yrotation\n"
       "\tJOINT Chest\n\t{\n\t\tOFFSET 0 5 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
       "\t\tJOINT Head\n\t\t{\n\t\t\tOFFSET 0 3 0\n\t\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
       "\t\t\tEnd Site\n\t\t\t{\n\t\t\t\tOFFSET 0 9 9\n\t\t\t}\n\t\t}\n\t}\n"
       "\tJOINT LeftUpLeg\n\t{\n\t\tOFFSET 1 -1 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
       "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -4 0\n\t\t}\n\t}\n}\n"
       "MOTION\nFrames: 0\nFrame Time: 0.033333\n",
       {{"Hips", "", {0, 1, 2}},
        {"Chest", "Hips", {0, 5, 0}},
        {"Head", "Chest", {0, 3, 0}},
        {"LeftUpLeg", "Hips", {1, -1, 0}}}},
      {"the parent is the enclosing block, after any number of closed blocks",
       "ROOT Hips\n{\nOFFSET 0 0 0\n"
       " JOINT LeftLeg\n {\n OFFSET 1 0 0\n  End Site\n  {\n  OFFSET 0 -1 0\n  }\n }\n"
       " JOINT Spine\n {\n OFFSET 0 1 0\n"
       "  JOINT Chest\n  {\n  OFFSET 0 2 0\n"
       "   JOINT Neck\n   {\n   OFFSET 0 3 0\n    End Site\n    {\n    OFFSET 0 1 0\n    }\n   }\n"
       "   JOINT LeftArm\n   {\n   OFFSET 1 0 0\n   }\n"
       "  }\n }\n}\n",
       {{"Hips", "", {}},
        {"LeftLeg", "Hips", {1, 0, 0}},
        {"Spine", "Hips", {0, 1, 0}},
        {"Chest", "Spine", {0, 2, 0}},
        {"Neck", "Chest", {0, 3, 0}},
        {"LeftArm", "Chest", {1, 0, 0}}}},
      {"names are trimmed after blanks or a tab; keywords in any case",
       "root  Hips  \n{\njoint\tChest\n{\nOffset 1 2 3\nend SITE\n{\nOFFSET 7 7 7\n}\n}\nJoInT   "
       "Leg\n{\n}\n}\n",
       {{"Hips", "", {}}, {"Chest", "Hips", {1, 2, 3}}, {"Leg", "Hips", {}}}},
      {"keywords inside names are just names",
       "ROOT Chest_Root\n{\n OFFSET 1 0 0\n JOINT HandOffset\n {\n  OFFSET 0 1 0\n"
       "  JOINT FramesHolder\n  {\n   OFFSET 0 0 1\n  }\n  JOINT ChannelsEnd_Site\n  {\n  }\n "
       "}\n}\n",
       {{"Chest_Root", "", {1, 0, 0}},
        {"HandOffset", "Chest_Root", {0, 1, 0}},
        {"FramesHolder", "HandOffset", {0, 0, 1}},
        {"ChannelsEnd_Site", "HandOffset", {}}}},
      {"offset and channels before the first bone are ignored",
       "HIERARCHY\nOFFSET 9 9 9\nCHANNELS 3 Xrotation Yrotation Zrotation\nROOT Hips\n{\n OFFSET 4 "
       "5 6\n}\n",
       {{"Hips", "", {4, 5, 6}}}},
      {"a joint outside every open block has no parent",
       "ROOT A\n{\n OFFSET 1 0 0\n}\nJOINT B\n{\n OFFSET 0 1 0\n}\n",
       {{"A", "", {1, 0, 0}}, {"B", "", {0, 1, 0}}}},
      {"unbalanced closing braces never underflow",
       "}\n}\nROOT A\n{\n JOINT B\n {\n }\n}\n}\n}\n}\nJOINT C\n{\n}\n",
       {{"A", "", {}}, {"B", "A", {}}, {"C", "", {}}}},
      {"an end site without its offset does not take the next bone's",
       "ROOT A\n{\n End Site\n {\n }\n JOINT B\n {\n  OFFSET 0 2 0\n }\n}\n",
       {{"A", "", {}}, {"B", "A", {0, 2, 0}}}},
      {"braces on the keyword line",
       "ROOT A\n{ OFFSET 1 1 1\n JOINT B\n { \n  OFFSET 2 2 2\n  JOINT C\n  {\n  }\n }}\nJOINT "
       "D\n{\n}\n",
       {{"A", "", {}}, {"B", "A", {2, 2, 2}}, {"C", "B", {}}, {"D", "", {}}}},
      {"no hierarchy at all", "MOTION\nFrames: 0\n", {}},
  };
  for (const Case& c : cases) {
    auto bvh = LoadBvh(c.Text);
    ExpectBones(*bvh, c.Bones, c.Name);
    EXPECT_EQ(bvh->Scene->FType, Mesh3DSBVH) << c.Name;
  }
}

// There are two arms, called Arm and arm or twice Arm, each with a child named Hand. The expected
// parents and absolute positions show that each Hand hangs from the block it is written in: the
// second Hand sits at (-1, 0, 0) + (0, -1, 0) = (-1, -1, 0).
TEST(BvhReader, ParentsAreLinkedByPositionNeverByName) {
  // Two arms whose names are the same, or differ only in letter case, each
  // with a hand: every hand hangs from its own arm.
  struct Case {
    const char* Name;
    std::string SecondArm;
  };
  const std::vector<Case> cases = {{"case variants", "arm"}, {"duplicates", "Arm"}};
  for (const Case& c : cases) {
    auto bvh = LoadBvh(
        "ROOT Hips\n{\n OFFSET 0 0 0\n JOINT Arm\n {\n  OFFSET 1 0 0\n"
        "  JOINT Hand\n  {\n   OFFSET 0 1 0\n  }\n }\n JOINT " +
        c.SecondArm + "\n {\n  OFFSET -1 0 0\n  JOINT Hand\n  {\n   OFFSET 0 -1 0\n  }\n }\n}\n");
    ASSERT_EQ(bvh->Skeleton->FBone.size(), 5u) << c.Name;
    // Bones in file order: Hips 0, the first arm 1, its Hand 2, the second arm 3, its Hand 4.
    const std::vector<int> parents = {-1, 0, 1, 0, 3};
    const std::vector<T3DPoint> absolute = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    for (size_t i = 0; i < parents.size(); ++i) {
      const TGL3DSBone& bone = bvh->Bone(i);
      // FParent is compared by address, so a Hand linked to the other arm would fail even where
      // the names agree.
      EXPECT_EQ(bone.FParent, parents[i] < 0 ? nullptr : &bvh->Bone(size_t(parents[i])))
          << c.Name << " #" << i;
      const float* m = bone.FMatrix.m_Matrix;
      // All offsets are small integers, so the translation column m[12..14] can be compared
      // exactly.
      EXPECT_EQ((T3DPoint{m[12], m[13], m[14]}), absolute[i]) << c.Name << " #" << i;
    }
    // The parent name keeps the spelling written in the file, "arm" in the case-variant run.
    EXPECT_EQ(bvh->Bone(4).FParentName, c.SecondArm) << c.Name;
  }
}

// With no channels, each absolute matrix is the sum of OFFSETs from the root. C is (1,2,3) +
// (0,5,0) + (0,0,-1) = (1,7,2). D is written after B's block closes, so it hangs from A at (1,2,3)
// + (10,0,0) = (11,2,3).
TEST(BvhReader, AbsoluteMatricesSumTheOffsetsAlongTheChain) {
  auto bvh = LoadBvh(
      "ROOT A\n{\n OFFSET 1 2 3\n JOINT B\n {\n  OFFSET 0 5 0\n  JOINT C\n  {\n   OFFSET 0 0 -1\n  "
      "}\n }\n"
      " JOINT D\n {\n  OFFSET 10 0 0\n }\n}\n");
  const std::vector<T3DPoint> expected = {{1, 2, 3}, {1, 7, 3}, {1, 7, 2}, {11, 2, 3}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const float* m = bvh->Bone(i).FMatrix.m_Matrix;
    EXPECT_EQ((T3DPoint{m[12], m[13], m[14]}), expected[i]) << i;
    // The diagonal sums to 4, as in a matrix with no rotation: three ones in the 3x3 block and one
    // in the corner.
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4.0f) << i;
  }
}

// A root with the given CHANNELS line, then a child with Z X Y rotation whose
// values (7, 8, 9) follow the root's on the one frame line.
std::string ChannelFile(const std::string& rootChannels, const std::string& rootValues) {
  // With the "0" layout the root's values are empty, so the frame line starts with a blank and
  // holds only the child's 7 8 9.
  return "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS " + rootChannels +
         "\n JOINT Chest\n {\n  OFFSET 0 1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n }\n}\n"
         "MOTION\nFrames: 1\nFrame Time: 0.1\n" +
         rootValues + " 7 8 9\n";
}

// Each case swaps the root's CHANNELS line and values. In this table each of the six rotation
// orders has its own FBVHChannelType, and a leading position triple adds 2 (Z X Y alone is 8, with
// positions first it is 10). Positions alone give 2, and no channels or only two rotations give 0.
// Rotations written before the positions give 8, yet the translation is still read.
TEST(BvhReader, ChannelLayouts) {
  struct Case {
    std::string Channels;
    std::string Values;
    int32_t Type;
    std::optional<T3DPoint> Translation;  // none: the key stays zero with Time 0
    std::optional<T3DPoint> Rotation;     // degrees
  };
  const std::string pos = "Xposition Yposition Zposition ";
  // BVH_Value stores angles by axis, not by file order: "Zrotation Xrotation Yrotation" with 10 20
  // 30 means Z 10, X 20, Y 30, hence {20, 30, 10}. Positions written X Z Y give {1, 3, 2} with the
  // same type as in order. The scale values, including the "x" among them, load without an error,
  // and upper- or mixed-case channel names are read.
  const std::vector<Case> cases = {
      {"3 Xrotation Yrotation Zrotation", "10 20 30", 4, {}, T3DPoint{10, 20, 30}},
      {"3 Zrotation Xrotation Yrotation", "10 20 30", 8, {}, T3DPoint{20, 30, 10}},
      {"3 Yrotation Zrotation Xrotation", "10 20 30", 16, {}, T3DPoint{30, 10, 20}},
      {"3 Zrotation Yrotation Xrotation", "10 20 30", 32, {}, T3DPoint{30, 20, 10}},
      {"3 Xrotation Zrotation Yrotation", "10 20 30", 64, {}, T3DPoint{10, 30, 20}},
      {"3 Yrotation Xrotation Zrotation", "10 20 30", 128, {}, T3DPoint{20, 10, 30}},
      {"6 " + pos + "Xrotation Yrotation Zrotation", "1 2 3 10 20 30", 6, T3DPoint{1, 2, 3},
       T3DPoint{10, 20, 30}},
      {"6 " + pos + "Zrotation Xrotation Yrotation", "1 2 3 10 20 30", 10, T3DPoint{1, 2, 3},
       T3DPoint{20, 30, 10}},
      {"6 " + pos + "Yrotation Zrotation Xrotation", "1 2 3 10 20 30", 18, T3DPoint{1, 2, 3},
       T3DPoint{30, 10, 20}},
      {"6 " + pos + "Zrotation Yrotation Xrotation", "1 2 3 10 20 30", 34, T3DPoint{1, 2, 3},
       T3DPoint{30, 20, 10}},
      {"6 " + pos + "Xrotation Zrotation Yrotation", "1 2 3 10 20 30", 66, T3DPoint{1, 2, 3},
       T3DPoint{10, 30, 20}},
      {"6 " + pos + "Yrotation Xrotation Zrotation", "1 2 3 10 20 30", 130, T3DPoint{1, 2, 3},
       T3DPoint{20, 10, 30}},
      {"3 " + pos, "1 2 3", 2, T3DPoint{1, 2, 3}, {}},
      {"0", "", 0, {}, {}},
      {"6 Xposition Zposition Yposition Zrotation Xrotation Yrotation", "1 2 3 10 20 30", 10,
       T3DPoint{1, 3, 2}, T3DPoint{20, 30, 10}},
      {"6 Zrotation Xrotation Yrotation " + pos, "10 20 30 1 2 3", 8, T3DPoint{1, 2, 3},
       T3DPoint{20, 30, 10}},
      {"9 " + pos + "Zrotation Xrotation Yrotation Xscale Yscale Zscale", "1 2 3 10 20 30 5 x 5",
       10, T3DPoint{1, 2, 3}, T3DPoint{20, 30, 10}},
      {"3 XROTATION yrotation ZRotation", "10 20 30", 4, {}, T3DPoint{10, 20, 30}},
      {"2 Yrotation Xrotation", "10 20", 0, {}, T3DPoint{20, 10, 0}},
  };
  // In every case the child's Z X Y values 7 8 9 are expected by axis, as {8, 9, 7}.
  for (const Case& c : cases) {
    auto bvh = LoadBvh(ChannelFile(c.Channels, c.Values));
    const TGL3DSBone& root = bvh->Bone(0);
    EXPECT_EQ(root.FBVHChannelType, c.Type) << c.Channels;
    ASSERT_EQ(root.FTranslateFrame.size(), 1u) << c.Channels;
    const TKeyFrame& t = root.FTranslateFrame[0];
    const TKeyFrame& r = root.FRotateFrame[0];
    // A key of a kind the layout holds gets Time 1, the frame's number, and the other kind keeps
    // Time 0 and zero values. The translation Value equals its BVH_Value, while the rotation Value
    // is those degrees in radians, cast to float.
    EXPECT_EQ(t.Time, c.Translation ? 1 : 0) << c.Channels;
    EXPECT_EQ(t.BVH_Value, c.Translation.value_or(T3DPoint{})) << c.Channels;
    EXPECT_EQ(t.Value, t.BVH_Value) << c.Channels;
    EXPECT_EQ(r.Time, c.Rotation ? 1 : 0) << c.Channels;
    const T3DPoint deg = c.Rotation.value_or(T3DPoint{});
    EXPECT_EQ(r.BVH_Value, deg) << c.Channels;
    EXPECT_EQ(r.Value,
              (T3DPoint{float(DegToRad(deg.X)), float(DegToRad(deg.Y)), float(DegToRad(deg.Z))}))
        << c.Channels;
    // The next bone reads its own values: the root took exactly its own.
    EXPECT_EQ(bvh->Bone(1).FRotateFrame[0].BVH_Value, (T3DPoint{8, 9, 7})) << c.Channels;
  }
}

// The root's six channels and Leg's three rotations make nine values per frame line. The root's X
// translation is the line's first value and its X rotation the fourth, so "2 0 0 180 ..." gives
// RootX 2 and a rotation of 90 * 2 = 180 degrees.
TEST(BvhReader, FrameKeys) {
  const std::string hierarchy =
      "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Xrotation "
      "Yrotation Zrotation\n"
      " JOINT Leg\n {\n  OFFSET 0 -1 0\n  CHANNELS 3 Xrotation Yrotation Zrotation\n  End Site\n  "
      "{\n   OFFSET 0 -1 0\n  }\n }\n}\n";
  struct Case {
    const char* Name;
    std::string Motion;
    int32_t Frames;
    // Per key of the root: the X translation and X rotation it holds, and its Time.
    std::vector<float> RootX;
    std::vector<int32_t> Times;
  };
  // A key read from frame line k holds Time k + 1, and a key with no line holds 0. With at least
  // one line the tracks take the declared count, with the missing keys left zero. With no line
  // they stay empty, while FNumFrames still reads 4. Lines before MOTION, beyond the count or made
  // only of blanks are skipped, and without MOTION the "Frames:" line and comma-separated values
  // still load.
  const std::vector<Case> cases = {
      {"two frames",
       "MOTION\nFrames: 2\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n2 0 0 180 0 0 0 0 0\n",
       2,
       {1, 2},
       {1, 2}},
      {"a frame line beyond the count is ignored",
       "MOTION\nFrames: 1\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n2 0 0 180 0 0 0 0 0\n",
       1,
       {1},
       {1}},
      {"a frame line before the count is ignored",
       "5 5 5 5 5 5 5 5 5\nMOTION\nFrames: 1\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n",
       1,
       {1},
       {1}},
      {"a missing last frame line leaves a zero key",
       "MOTION\nFrames: 2\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n",
       2,
       {1, 0},
       {1, 0}},
      {"no frame lines: no keys", "MOTION\nFrames: 4\nFrame Time: 0.5\n\n\n\n", 4, {}, {}},
      {"a count of zero ignores every frame line",
       "MOTION\nFrames: 0\n1 0 0 90 0 0 0 0 0\n",
       0,
       {},
       {}},
      {"lines of blanks among the frames are skipped",
       "MOTION\nFrames: 2\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n \t \n\r\n2 0 0 180 0 0 0 0 0\n",
       2,
       {1, 2},
       {1, 2}},
      {"a bone declared after the last frame line has as many keys as the others",
       "MOTION\nFrames: 2\nFrame Time: 0.5\n1 0 0 90 0 0 0 0 0\n2 0 0 180 0 0 0 0 0\n"
       "ROOT Late\n{\n OFFSET 0 0 0\n}\n",
       2,
       {1, 2},
       {1, 2}},
      {"comma-text fields",
       "Frames:\t2\n1,0,0,90,0,0,0,0,0\n 2 , 0 ,0,180  0 0 0 0 0 \n",
       2,
       {1, 2},
       {1, 2}},
  };
  for (const Case& c : cases) {
    auto bvh = LoadBvh(hierarchy + c.Motion);
    EXPECT_EQ(bvh->Skeleton->FNumFrames, c.Frames) << c.Name;
    // Loading leaves the skeleton at frame 0.
    EXPECT_EQ(bvh->Skeleton->FCurrentFrame, 0) << c.Name;
    // Every bone, Late included where present, must carry one translate key and one rotate key per
    // entry of RootX. The declared counts are checked only when there are keys.
    for (size_t b = 0; b < bvh->Skeleton->FBone.size(); ++b) {
      const TGL3DSBone& bone = bvh->Bone(b);
      ASSERT_EQ(bone.FTranslateFrame.size(), c.RootX.size()) << c.Name;
      ASSERT_EQ(bone.FRotateFrame.size(), c.RootX.size()) << c.Name;
      if (!c.RootX.empty()) {
        EXPECT_EQ(bone.FNumTranslateFrames, c.Frames) << c.Name;
        EXPECT_EQ(bone.FNumRotateFrames, c.Frames) << c.Name;
      }
    }
    const TGL3DSBone& root = bvh->Bone(0);
    const TGL3DSBone& leg = bvh->Bone(1);
    for (size_t k = 0; k < c.RootX.size(); ++k) {
      EXPECT_EQ(root.FTranslateFrame[k].BVH_Value.X, c.RootX[k]) << c.Name << " key " << k;
      EXPECT_EQ(root.FTranslateFrame[k].Value.X, c.RootX[k]) << c.Name << " key " << k;
      EXPECT_EQ(root.FRotateFrame[k].BVH_Value.X, 90 * c.RootX[k]) << c.Name << " key " << k;
      EXPECT_EQ(root.FRotateFrame[k].Value.X, float(DegToRad(90 * c.RootX[k]))) << c.Name;
      EXPECT_EQ(root.FTranslateFrame[k].Time, c.Times[k]) << c.Name << " key " << k;
      EXPECT_EQ(root.FRotateFrame[k].Time, c.Times[k]) << c.Name << " key " << k;
      // Rotation only: its translation key keeps Time 0.
      EXPECT_EQ(leg.FRotateFrame[k].Time, c.Times[k]) << c.Name << " key " << k;
      EXPECT_EQ(leg.FTranslateFrame[k].Time, 0) << c.Name << " key " << k;
    }
  }
}

TEST(BvhReader, DamagedFiles) {
  const std::string head =
      "ROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n}\n";  // lines 1-5
  struct Case {
    const char* Name;
    std::string Text;
    std::string Type;
    std::string Message;
    int64_t Line;
    size_t Bones;  // created before the failure, and kept
  };
  const std::vector<Case> cases = {
      {"offset with two values", "ROOT Hips\n{\n OFFSET 1 2\n}\n", "ListIndexError",
       "List index (2) out of bounds", 3, 1},
      {"offset value not a number", "ROOT Hips\n{\n OFFSET 1 x 3\n}\n", "ConversionError",
       "\"x\" is an invalid float", 3, 1},
      {"frames line without a colon", head + "MOTION\nFrames 1\n1 2 3\n", "ConversionError",
       "\"Frames 1\" is an invalid integer", 7, 1},
      {"frame count not a number", head + "Frames: one\n1 2 3\n", "ConversionError",
       "\"one\" is an invalid integer", 6, 1},
      {"frame count beyond what memory allows for the file",
       head + "Frames: 2000000\n1 2 3\n4 5 6\n", "RangeError",
       "Range check error: the file declares 2000000 frames but holds 2 frame lines; keys for "
       "every frame of its 1 bone would take more memory than a file of 98 bytes justifies",
       7, 1},
      {"a bone after the frame lines, whose keys would pass what memory allows for the file",
       head + "Frames: 1000000\n1 2 3\nROOT B\n{\n}\n", "RangeError",
       "Range check error: the file declares 1000000 frames but holds 1 frame line; keys for "
       "every frame of its 2 bones would take more memory than a file of " +
           std::to_string((head + "Frames: 1000000\n1 2 3\nROOT B\n{\n}\n").size()) +
           " bytes justifies",
       8, 1},
      {"negative frame count", head + "Frames: -1\n1 2 3\n", "RangeError", "Range check error", 6,
       1},
      {"frame line with too few values", head + "Frames: 2\n1 2 3\n1 2\n", "ListIndexError",
       "List index (2) out of bounds", 8, 1},
      {"frame value not a number", head + "Frames: 1\n1 2 3e\n", "ConversionError",
       "\"3e\" is an invalid float", 7, 1},
      {"bones without channels asking for keys out of proportion to the file",
       [] {
         std::string t = "ROOT A\n{\n";
         for (int i = 0; i < 1200; ++i) t += "JOINT j\n{\n}\n";
         t += "}\nFrames: 1000\n";
         for (int i = 0; i < 1000; ++i) t += "x\n";
         return t;
       }(),
       "RangeError",
       "Range check error: the file declares 1000 frames but holds 1000 frame lines; keys for "
       "every frame of its 1201 bones would take more memory than a file of 16424 bytes "
       "justifies",
       3605, 1201},
  };
  // LoadBVHFromStream reads the text through a TByteStream, and returning without a throw counts
  // as a failure.
  for (const Case& c : cases) {
    TLoadedBvh bvh;
    TByteStream stream(c.Text);
    try {
      bvh.Skeleton->LoadBVHFromStream(stream);
      ADD_FAILURE() << c.Name << ": no error";
      continue;
    } catch (const ModelError& e) {
      EXPECT_EQ(e.TypeName(), c.Type) << c.Name;
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
      EXPECT_EQ(e.Line, c.Line) << c.Name;
    }
    // Even after the error, the scene is typed Mesh3DSBVH and the bones made so far remain, 1201
    // of them in the last case.
    EXPECT_EQ(bvh.Scene->FType, Mesh3DSBVH) << c.Name;
    EXPECT_EQ(bvh.Skeleton->FBone.size(), c.Bones) << c.Name;
  }
}

}  // namespace

namespace {

// A frame count that does not match the frame lines: the tracks keep the
// declared count (zero keys for frames the file lacks, lines beyond it
// unread) and the owner scene's warnings say what the file declares and holds.
TEST(BvhReader, FrameCountsThatDoNotMatchTheLinesWarn) {
  // head ends with MOTION, and its Z X Y channels put each line's first value in BVH_Value.Z, so
  // "1 2 3" gives a FirstZ of 1.
  const std::string head =
      "ROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n}\nMOTION\n";
  const struct {
    const char* Name;
    std::string Text;
    size_t Keys;
    std::vector<float> FirstZ;  // BVH_Value.Z of the first keys
    std::vector<std::string> Warnings;
  } cases[] = {
      {"as declared", head + "Frames: 2\n1 2 3\n4 5 6\n", 2, {1, 4}, {}},
      {"fewer lines than declared, as a real file declares 250 over 1",
       head + "Frames: 250\nFrame Time: 0.04\n1 2 3\n",
       250,
       {1, 0, 0},
       {"the file declares 250 frames but holds 1 frame line: the keys of the 249 frames after "
        "the last line are zero"}},
      {"no frame line at all", head + "Frames: 3\n", 0, {},
       {"the file declares 3 frames but holds no frame line: its bones have no keys"}},
      {"more lines than declared", head + "Frames: 1\n1 2 3\n4 5 6\n\n7 8 9\n",
       1,
       {1},
       {"the file declares 1 frame but holds 3 frame lines: the 2 lines after frame 1 were not "
        "read"}},
  };
  // A mismatch must load without throwing and report through FWarnings, which is compared in full
  // and is empty when the count matches. With 250 declared and one line, the tracks hold 250 keys,
  // all zero after the first. With no line they hold none. With one declared and then 4 5 6, a
  // blank line and 7 8 9, the blank is not counted, so the file holds 3 frame lines, 2 of them
  // unread.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TLoadedBvh> bvh;
    ASSERT_NO_THROW(bvh = LoadBvh(c.Text));
    EXPECT_EQ(bvh->Bone(0).FRotateFrame.size(), c.Keys);
    EXPECT_EQ(bvh->Bone(0).FTranslateFrame.size(), c.Keys);
    for (size_t k = 0; k < c.FirstZ.size(); ++k)
      EXPECT_EQ(bvh->Bone(0).FRotateFrame[k].BVH_Value.Z, c.FirstZ[k]) << k;
    EXPECT_EQ(bvh->Scene->FWarnings, c.Warnings);
  }
}

// Every prefix of a valid file, each in a buffer of exactly its size (so
// AddressSanitizer sees a one-byte over-read): the load either completes with
// every bone in place and both key tracks alike, or stops with one of the
// reader's own errors at a line of the text.
TEST(BvhReader, EveryTruncationLoadsOrFailsAtALine) {
  // Twenty lines in all: the root with six channels, Chest with three and an End Site, then two
  // frame lines of nine values each.
  const std::string full =
      "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 1 2\n"
      "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "\tJOINT Chest\n\t{\n\t\tOFFSET 0 5 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
      "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 9 9\n\t\t}\n\t}\n}\n"
      "MOTION\nFrames: 2\nFrame Time: 0.033333\n"
      "1 2 3 10 20 30 -1.5 2.5 90\n4 5 6 40 50 60 7 8 9\n";
  const int64_t lineCount = std::count(full.begin(), full.end(), '\n');
  // n runs from the empty text up to the whole file, inclusive.
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    const TByteBuffer prefix(std::string_view(full).substr(0, n));
    TLoadedBvh bvh;
    try {
      // A load that finishes must leave no null bone and equal counts of rotate and translate keys
      // for each bone, wherever the cut falls.
      bvh.Skeleton->LoadBVHFromBytes(prefix.Bytes());
      for (const TGL3DSBone* bone : bvh.Skeleton->FBone) {
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->FRotateFrame.size(), bone->FTranslateFrame.size());
      }
    } catch (const ModelError& e) {
      EXPECT_TRUE(e.TypeName() == "ListIndexError" || e.TypeName() == "ConversionError" ||
                  e.TypeName() == "RangeError")
          << e.TypeName();
      ASSERT_TRUE(e.Line.has_value());
      EXPECT_LE(*e.Line, lineCount + 1);
    }
    // Only the uncut text is checked for content: both bones and two rotate keys on the root.
    if (n == full.size()) {
      ASSERT_EQ(bvh.Skeleton->FNumBones, 2);
      EXPECT_EQ(bvh.Bone(0).FRotateFrame.size(), 2u);
    }
  }
}

}  // namespace
