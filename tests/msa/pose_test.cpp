// MilkShape poses against the tests' own composition of the axis matrices:
// a key's rotation and translation apply on top of a bind pose that is turned
// too, with keys that do not commute with the bind rotation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/msa_text.h"
#include "tests/support/rigid.h"

namespace {

using namespace rigid;

std::string Numbers(const TVec& v) {
  return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

// A bone's bind pose and its one key (at frame 4), angles in radians.
struct TBoneCase {
  TVec BindTranslation, BindAngles, KeyTranslation, KeyAngles;

  msa::Bone Text(const std::string& name, const std::string& parent) const {
    msa::Bone b;
    b.Name = "\"" + name + "\"";
    b.Parent = "\"" + parent + "\"";
    b.Pose = "8 " + Numbers(BindTranslation) + " " + Numbers(BindAngles);
    b.PositionKeys = {"4 " + Numbers(KeyTranslation)};
    b.RotationKeys = {"4 " + Numbers(KeyAngles)};
    return b;
  }
  // What the bone means at its key: the bind pose, then the key's
  // translation in the bone's own (bind-turned) axes, then its rotation.
  TRigid Local(bool keyed) const {
    const TVec& t = BindTranslation;
    const TRigid bind =
        Move(t[0], t[1], t[2]) * Turn(AnglesXYZ(BindAngles[0], BindAngles[1], BindAngles[2]));
    if (!keyed) return bind;
    const TVec& k = KeyTranslation;
    return bind * Move(k[0], k[1], k[2]) *
           Turn(AnglesXYZ(KeyAngles[0], KeyAngles[1], KeyAngles[2]));
  }
};

TEST(MsaPose, KeysApplyOnTopOfATurnedBindPose) {
  const double q = Radians(90);
  // The child's bind pose is turned about Z and its key about X: composed
  // the other way round they give another rotation.
  const TBoneCase child{{0, 2, 0.5}, {0, 0, q}, {0.25, 0, -0.5}, {q, 0, 0}};
  struct TCase {
    const char* Name;
    TBoneCase Root;
  };
  const TCase cases[] = {
      {"bind about Z, key about X", {{1, 2, 3}, {0, 0, q}, {0, 0, 0}, {q, 0, 0}}},
      {"bind about X, key about Y", {{0, 0, 0}, {q, 0, 0}, {0, 0, 0}, {0, q, 0}}},
      {"bind about Y, key about Z and a slide", {{-1, 0, 2}, {0, -q, 0}, {2, 0, 0}, {0, 0, 0.5}}},
      {"every angle of both",
       {{1, -2, 0.5}, {0.3, -0.4, 0.9}, {0.5, -1, 2}, {-0.5, 0.6, 0.2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = msa::kHead +
                             msa::Bones({child.Text("arm", "root"), c.Root.Text("root", "")}) +
                             msa::kTail;
    TGLTall3DSMesh scene;
    auto* skeleton = new TGLSkeleton(&scene);
    TByteStream stream(text);
    skeleton->LoadMSAFromStream(stream);
    ASSERT_EQ(skeleton->FBone.size(), 2u);
    // The key holds before and after itself; the bind pose has no key.
    for (double frame : {1.0, 4.0, 30.0}) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const std::vector<CLSMatrix> pose = PoseAt(*skeleton, frame);
      const TRigid root = c.Root.Local(true);
      ExpectNear(FromCLS(pose[1]), root, 2e-5, "root");
      ExpectNear(FromCLS(pose[0]), root * child.Local(true), 2e-5, "arm");
    }
    const std::vector<CLSMatrix> bind = BindPose(*skeleton);
    const TRigid root = c.Root.Local(false);
    ExpectNear(FromCLS(bind[1]), root, 2e-5, "root in the bind pose");
    ExpectNear(FromCLS(bind[0]), root * child.Local(false), 2e-5, "arm in the bind pose");
    // The reader's own absolute matrices are the same bind pose.
    ExpectNear(FromCLS(skeleton->FBone[0]->FMatrix), root * child.Local(false), 2e-5,
               "arm's FMatrix");
  }
}

}  // namespace
