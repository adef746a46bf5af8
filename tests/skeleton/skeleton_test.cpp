// Bones and skeletons: absolute matrices from parent chains, lookup by name,
// the file-name dispatch, owner checks and ownership on destruction.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/scratch_dir.h"

namespace {

// One bone to build: its name, its parent's name (empty for a root), and its local translation and
// rotation angles.
struct BoneSpec {
  std::string Name;
  std::string Parent;
  T3DPoint Translate;
  T3DPoint Rotate;
};

// Creates a skeleton owned by scene and one bone per spec owned by that skeleton, in list order,
// with FNumBones set to match; it calls no Init, so resolving parents and composing matrices is
// left to each test.
TGLSkeleton* Build(TGLTall3DSMesh& scene, const std::vector<BoneSpec>& specs) {
  auto* skeleton = new TGLSkeleton(&scene);
  for (const BoneSpec& s : specs) {
    auto* bone = new TGL3DSBone(skeleton);
    bone->FName = s.Name;
    bone->FParentName = s.Parent;
    bone->FTranslate = s.Translate;
    bone->FRotate = s.Rotate;
    skeleton->FBone.push_back(bone);
  }
  skeleton->FNumBones = static_cast<int32_t>(specs.size());
  return skeleton;
}

// The absolute translation sits at elements 12 to 14 of the column-major FMatrix.
T3DPoint TranslationOf(const TGL3DSBone& bone) {
  return {bone.FMatrix.m_Matrix[12], bone.FMatrix.m_Matrix[13], bone.FMatrix.m_Matrix[14]};
}

void ExpectNear(const T3DPoint& a, const T3DPoint& b, const std::string& what) {
  EXPECT_NEAR(a.X, b.X, 1e-6f) << what;
  EXPECT_NEAR(a.Y, b.Y, 1e-6f) << what;
  EXPECT_NEAR(a.Z, b.Z, 1e-6f) << what;
}

// Each case lists bones and, for each, the index of the bone Init resolves as its parent and the
// absolute translation it composes.
TEST(Bone, InitComposesTheParentChain) {
  const float quarter = std::numbers::pi_v<float> / 2;
  struct Expect {
    std::optional<int> Parent;  // index of the resolved parent, none for a root
    T3DPoint Translation;
  };
  struct Case {
    const char* Name;
    std::vector<BoneSpec> Bones;
    std::vector<Expect> Expected;
  };
  // Worked numbers: Neck = (1, 2, 3) + (0, 5, 0) + (0, 0, 1) = (1, 7, 4); the quarter turn on Root
  // takes Child's (1, 0, 0) to (0, 1, 0); "hIPS" finds "Hips" by ASCII folding, but "\xE4rm" does
  // not find "\xC4rm", so Hand keeps its own (0, 0, 1); "hips" resolves to the first of Hips and
  // HIPS, so Leg is at (1, 1, 0).
  const std::vector<Case> cases = {
      {"parent before child",
       {{"Hips", "", {1, 2, 3}, {}},
        {"Spine", "Hips", {0, 5, 0}, {}},
        {"Neck", "Spine", {0, 0, 1}, {}}},
       {{{}, {1, 2, 3}}, {0, {1, 7, 3}}, {1, {1, 7, 4}}}},
      {"unresolved parent name: own matrix, no parent",
       {{"Hips", "", {1, 2, 3}, {}}, {"Arm", "Nobody", {2, 0, 0}, {}}},
       {{{}, {1, 2, 3}}, {{}, {2, 0, 0}}}},
      {"rotated parent turns the child's offset",
       {{"Root", "", {}, {0, 0, quarter}}, {"Child", "Root", {1, 0, 0}, {}}},
       {{{}, {0, 0, 0}}, {0, {0, 1, 0}}}},
      {"ASCII letters fold, other bytes do not",
       {{"Hips", "", {1, 0, 0}, {}},
        {"\xC4rm", "", {0, 1, 0}, {}},
        {"Leg", "hIPS", {0, 0, 1}, {}},
        {"Hand", "\xE4rm", {0, 0, 1}, {}}},
       {{{}, {1, 0, 0}}, {{}, {0, 1, 0}}, {0, {1, 0, 1}}, {{}, {0, 0, 1}}}},
      {"the first of two bones with one name",
       {{"Hips", "", {1, 0, 0}, {}}, {"HIPS", "", {2, 0, 0}, {}}, {"Leg", "hips", {0, 1, 0}, {}}},
       {{{}, {1, 0, 0}}, {{}, {2, 0, 0}}, {0, {1, 1, 0}}}},
  };
  for (const Case& c : cases) {
    // Bone by bone in list order, and all at once: the same result where
    // parents come first.
    for (bool together : {false, true}) {
      TGLTall3DSMesh scene;
      TGLSkeleton* skeleton = Build(scene, c.Bones);
      if (together) {
        skeleton->InitBones();
      } else {
        // Init bone by bone in list order: since every case lists parents first, each parent's
        // FMatrix is already final when its child composes with it.
        for (TGL3DSBone* bone : skeleton->FBone) bone->Init();
      }
      for (size_t i = 0; i < c.Expected.size(); ++i) {
        const TGL3DSBone& bone = *skeleton->FBone[i];
        const std::string what =
            std::string(c.Name) + ", bone " + bone.FName + (together ? " (InitBones)" : " (Init)");
        const Expect& e = c.Expected[i];
        // No parent index means FParent must be null, both for roots and for names that match no
        // bone.
        EXPECT_EQ(bone.FParent, e.Parent ? skeleton->FBone[*e.Parent] : nullptr) << what;
        ExpectNear(TranslationOf(bone), e.Translation, what);
        // The bottom-right element stays 1 in every case and under both ways of initialising.
        EXPECT_EQ(bone.FMatrix.m_Matrix[15], 1.0f) << what;
      }
    }
  }
}

TEST(Skeleton, InitBonesComposesParentsFirstWhateverTheOrder) {
  // Listed leaf first; the root is turned a quarter about Z, so a child
  // composed with anything but its parent's final matrix lands elsewhere.
  const float quarter = std::numbers::pi_v<float> / 2;
  TGLTall3DSMesh scene;
  TGLSkeleton* skeleton = Build(scene, {{"Hand", "Arm", {0, 0, 1}, {}},
                                        {"Arm", "Hips", {0, 5, 0}, {}},
                                        {"Hips", "", {1, 2, 3}, {0, 0, quarter}}});
  // InitBones composes Hips, then Arm, then Hand whatever the order: Arm = (1, 2, 3) +
  // Rz(quarter)(0, 5, 0) = (1, 2, 3) + (-5, 0, 0) = (-4, 2, 3), and Hand adds (0, 0, 1) to give
  // (-4, 2, 4).
  skeleton->InitBones();
  EXPECT_EQ(skeleton->FBone[0]->FParent, skeleton->FBone[1]);
  EXPECT_EQ(skeleton->FBone[1]->FParent, skeleton->FBone[2]);
  ExpectNear(TranslationOf(*skeleton->FBone[2]), {1, 2, 3}, "Hips");
  ExpectNear(TranslationOf(*skeleton->FBone[1]), {-4, 2, 3}, "Arm");
  ExpectNear(TranslationOf(*skeleton->FBone[0]), {-4, 2, 4}, "Hand");
}

TEST(Skeleton, ParentLinksThatLoopAreRefused) {
  struct Case {
    const char* Name;
    std::vector<BoneSpec> Bones;
    std::string Message;
  };
  // In the loop of three, B's parent is D, D's is C and C's is B; the message names B and its
  // direct parent D, and the sound Root is left unchanged too.
  const std::vector<Case> cases = {
      {"a bone naming itself (letter case folds)",
       {{"Hips", "", {}, {}}, {"Arm", "arm", {}, {}}},
       "Bone \"Arm\" is its own parent"},
      {"two bones naming each other",
       {{"A", "B", {}, {}}, {"B", "A", {}, {}}},
       "Bone \"A\" is its own ancestor through \"B\""},
      {"a loop of three below a sound root",
       {{"Root", "", {}, {}}, {"B", "D", {}, {}}, {"C", "B", {}, {}}, {"D", "C", {}, {}}},
       "Bone \"B\" is its own ancestor through \"D\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh scene;
    TGLSkeleton* skeleton = Build(scene, c.Bones);
    // FTranslate is set but FMatrix is written only by Init, so a partial initialisation before
    // the refusal would show as a nonzero translation below.
    skeleton->FBone[0]->FTranslate = {1, 1, 1};
    try {
      skeleton->InitBones();
      ADD_FAILURE() << "no error";
    } catch (const RangeError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // Refused before any bone changed.
    for (const TGL3DSBone* bone : skeleton->FBone) {
      EXPECT_EQ(bone->FParent, nullptr);
      ExpectNear(TranslationOf(*bone), {0, 0, 0}, bone->FName);
    }
  }
}

TEST(Bone, InitKeepsTheRotationOfTheChain) {
  TGLTall3DSMesh scene;
  // Two turns about X, 0.3 on the parent and 0.4 on the child, must compose to a single turn of
  // 0.7; only the nine rotation elements are compared, as the translation is zero.
  TGLSkeleton* skeleton = Build(scene, {{"A", "", {}, {0.3f, 0, 0}}, {"B", "A", {}, {0.4f, 0, 0}}});
  skeleton->InitBones();
  CLSMatrix expected;
  const float angles[3] = {0.7f, 0, 0};
  expected.SetRotationRadians(angles);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    EXPECT_NEAR(skeleton->FBone[1]->FMatrix.m_Matrix[i], expected.m_Matrix[i], 1e-6f) << i;
}

TEST(Bone, InitNeedsASkeletonOnlyToFindAParent) {
  // A bone with no owner, held by unique_ptr; with no parent name it needs no lookup, so Init
  // composes just its own translation.
  auto root = std::make_unique<TGL3DSBone>(nullptr);
  root->FTranslate = {1, 2, 3};
  EXPECT_NO_THROW(root->Init());
  ExpectNear(TranslationOf(*root), {1, 2, 3}, "root without owner");

  TGLTall3DSMesh scene;
  auto* child = new TGL3DSBone(&scene);  // owned by a scene, not a skeleton
  child->FParentName = "Hips";
  try {
    // Here a parent name forces the lookup, and an owner that is a scene rather than a skeleton
    // raises OwnerError.
    child->Init();
    FAIL() << "no error";
  } catch (const OwnerError& e) {
    EXPECT_EQ(e.Message(), "Bone has no skeleton as owner");
  }
}

TEST(Skeleton, GetBoneByName) {
  TGLTall3DSMesh scene;
  // An empty skeleton finds nothing, not even for the empty name.
  TGLSkeleton empty(&scene);
  EXPECT_EQ(empty.GetBoneByName("Hips"), nullptr);
  EXPECT_EQ(empty.GetBoneByName(""), nullptr);

  TGLSkeleton* skeleton =
      Build(scene, {{"Hips", "", {}, {}}, {"hips", "", {}, {}}, {"", "", {}, {}}});
  // Lookup folds ASCII case and returns the first match, so "HIPS" finds bone 0 though bone 1 is
  // "hips"; the empty name matches the third bone, and the prefix "Hip" matches nothing.
  EXPECT_EQ(skeleton->GetBoneByName("HIPS"), skeleton->FBone[0]);
  EXPECT_EQ(skeleton->GetBoneByName(""), skeleton->FBone[2]);
  EXPECT_EQ(skeleton->GetBoneByName("Hip"), nullptr);
}

// Two bones and one frame of BVH; a loaded skeleton shows it was read by holding exactly two
// bones.
const char* kTwoBones =
    "HIERARCHY\nROOT Hips\n{\n OFFSET 1 2 3\n CHANNELS 3 Xrotation Yrotation Zrotation\n"
    " JOINT Spine\n {\n  OFFSET 0 5 0\n  CHANNELS 3 Xrotation Yrotation Zrotation\n }\n}\n"
    "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 0 0 0\n";

TEST(Skeleton, LoadFromFileDispatchesOnTheEnding) {
  TScratchDir dir;
  struct Case {
    std::string Name;
    int32_t Type;  // the scene's FType afterwards
    int32_t Bones;
  };
  // ".bvh" is matched in any letter case and only as the very end of the name; other names,
  // including "vh", shorter than the ending, load nothing and leave FType at 0.
  const std::vector<Case> cases = {
      {"walk.bvh", Mesh3DSBVH, 2}, {"WALK.BVH", Mesh3DSBVH, 2}, {"walk.Bvh", Mesh3DSBVH, 2},
      {"walk.bvh2", 0, 0},         {"walk.bvh.bak", 0, 0},      {"vh", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(c.Name, kTwoBones);
    TGLTall3DSMesh scene;
    auto* skeleton = new TGLSkeleton(&scene);
    skeleton->LoadFromFile(path);
    // FName takes the path for every name, whether or not it loaded.
    EXPECT_EQ(skeleton->FName, path) << c.Name;
    EXPECT_EQ(scene.FType, c.Type) << c.Name;
    EXPECT_EQ(skeleton->FNumBones, c.Bones) << c.Name;
    EXPECT_EQ(skeleton->FBone.size(), size_t(c.Bones)) << c.Name;
  }
}

// FType is set to Mesh3DSBVH and FName to the path before the open fails, so both are visible
// after FileOpenError is caught.
TEST(Skeleton, MissingFileFailsAfterTheTypeIsSet) {
  TScratchDir dir;
  TGLTall3DSMesh scene;
  auto* skeleton = new TGLSkeleton(&scene);
  const std::string path = dir.File("missing.bvh");
  try {
    skeleton->LoadFromFile(path);
    FAIL() << "no error";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.Message(), "Unable to open file \"" + path + "\"");
  }
  EXPECT_EQ(scene.FType, Mesh3DSBVH);
  EXPECT_EQ(skeleton->FName, path);
}

TEST(Skeleton, LoadersNeedASceneAsOwner) {
  TScratchDir dir;
  const std::string path = dir.Write("walk.bvh", kTwoBones);
  TGLSkeleton alone;
  TGLSkeleton* inBone = nullptr;
  TGL3DSBone holder(nullptr);
  // Neither skeleton has a scene as owner: one has no owner, the other is owned by a bone.
  inBone = new TGLSkeleton(&holder);
  for (TGLSkeleton* skeleton : {&alone, inBone}) {
    EXPECT_THROW(skeleton->LoadFromFile(path), OwnerError);
    EXPECT_THROW(skeleton->LoadBVHFromFile(path), OwnerError);
    // The stream holds the same well-formed text as the file, so the expected error concerns the
    // owner, not the content.
    TByteStream stream{std::string(kTwoBones)};
    try {
      skeleton->LoadBVHFromStream(stream);
      FAIL() << "no error";
    } catch (const OwnerError& e) {
      EXPECT_EQ(e.Message(), "Skeleton has no scene as owner");
    }
    // None of the three failed loads added a bone.
    EXPECT_TRUE(skeleton->FBone.empty());
  }
}

// Counts destructions, to show each bone goes exactly once.
class TCountedBone : public TGL3DSBone {
 public:
  // Holds a reference to the caller's counter, which must outlive every bone; here destroyed is
  // declared outside the scene's block.
  TCountedBone(TComponentBase* owner, int& count) : TGL3DSBone(owner), FCount(count) {}
  // Runs once per destruction, so a bone destroyed twice or never leaves the total different from
  // 4.
  ~TCountedBone() override { ++FCount; }

 private:
  int& FCount;
};

// The scene owns the skeleton, and the skeleton owns every bone created with it as owner,
// including those later dropped from FBone.
TEST(Skeleton, DestroyingTheSceneDestroysEveryBoneOnce) {
  int destroyed = 0;
  {
    TGLTall3DSMesh scene;
    auto* skeleton = new TGLSkeleton(&scene);
    scene.FSkeleton = {skeleton};
    for (int i = 0; i < 3; ++i) {
      auto* bone = new TCountedBone(skeleton, destroyed);
      // Each bone carries four key frames of each kind, so the bones destroyed are not empty ones.
      bone->FTranslateFrame.resize(4);
      bone->FRotateFrame.resize(4);
      skeleton->FBone.push_back(bone);
    }
    // A later load drops these from the list; they stay owned.
    skeleton->FBone.clear();
    skeleton->FBone.push_back(new TCountedBone(skeleton, destroyed));
    // Components() counts all four: the three dropped from FBone and the new one.
    EXPECT_EQ(skeleton->Components().size(), 4u);
  }
  // Leaving the block destroyed the scene, and with it each of the four bones exactly once.
  EXPECT_EQ(destroyed, 4);
}

}  // namespace
