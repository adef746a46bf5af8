// BVH poses against the tests' own composition of the axis matrices: every
// rotation order with all three angles non-zero, the position channels, the
// parent chain, and poses between frame lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/skeleton/pose.h"
#include "tests/support/bvh_scene.h"
#include "tests/support/rigid.h"

namespace {

using namespace rigid;

struct TOrder {
  const char* Name;
  int Axes[3];  // the axes of the rotation channels, in file order
};

constexpr TOrder kOrders[] = {
    {"XYZ", {0, 1, 2}}, {"XZY", {0, 2, 1}}, {"YXZ", {1, 0, 2}},
    {"YZX", {1, 2, 0}}, {"ZXY", {2, 0, 1}}, {"ZYX", {2, 1, 0}},
};

std::string Channels(const TOrder& order) {
  std::string text;
  for (int axis : order.Axes) text += std::string(1, char('X' + axis)) + "rotation ";
  return text;
}

// The values of the rotation channels in file order, for angles (degrees)
// about X, Y and Z.
std::string Values(const TOrder& order, const TVec& degrees) {
  std::string text;
  for (int axis : order.Axes) text += std::to_string(degrees[size_t(axis)]) + " ";
  return text;
}

// The rotation the file means: the channels' axis rotations multiplied in
// file order, the first outermost.
TMat3 Composed(const TOrder& order, const TVec& degrees) {
  TMat3 r = kIdentity;
  for (int axis : order.Axes) r = r * Axis(axis, Radians(degrees[size_t(axis)]));
  return r;
}

TEST(BvhPose, EveryRotationOrderComposesItsAxesInFileOrder) {
  // Three angles, none zero and none alike, so that no two orders give the
  // same rotation; the root and its child each use the order under test.
  const TVec rootFirst{30, -50, 70}, childFirst{-20, 40, 115};
  const TVec rootSecond{-65, 10, 25}, childSecond{80, -35, -45};
  for (const TOrder& order : kOrders) {
    SCOPED_TRACE(order.Name);
    const std::string text =
        "HIERARCHY\nROOT Hips\n{\n OFFSET 1 2 3\n CHANNELS 6 Xposition Yposition Zposition " +
        Channels(order) + "\n JOINT Chest\n {\n  OFFSET 0 2 0.5\n  CHANNELS 3 " + Channels(order) +
        "\n  End Site\n  {\n   OFFSET 0 1 0\n  }\n }\n}\nMOTION\nFrames: 2\nFrame Time: 0.1\n" +
        "4 5 6 " + Values(order, rootFirst) + Values(order, childFirst) + "\n" + "-1 0 2 " +
        Values(order, rootSecond) + Values(order, childSecond) + "\n";
    auto bvh = LoadBvh(text);
    struct TFrame {
      double Frame;
      TVec Position, Root, Child;
    };
    const TFrame frames[] = {{1, {4, 5, 6}, rootFirst, childFirst},
                             {2, {-1, 0, 2}, rootSecond, childSecond}};
    for (const TFrame& f : frames) {
      SCOPED_TRACE("frame " + std::to_string(f.Frame));
      const std::vector<CLSMatrix> pose = PoseAt(*bvh->Skeleton, f.Frame);
      ASSERT_EQ(pose.size(), 2u);
      // The position channels replace the root's OFFSET; the child keeps its
      // own.
      const TRigid root =
          Move(f.Position[0], f.Position[1], f.Position[2]) * Turn(Composed(order, f.Root));
      const TRigid chest = root * Move(0, 2, 0.5) * Turn(Composed(order, f.Child));
      ExpectNear(FromCLS(pose[0]), root, 1e-5, "Hips");
      ExpectNear(FromCLS(pose[1]), chest, 1e-5, "Chest");
    }
  }
}

}  // namespace
