// The skin and animation of a glTF export, read back from the written bytes as
// a glTF viewer reads them: a MilkShape model whose bones are turned about
// every axis in their bind pose and whose keys turn them about other axes.
// Every joint's bind matrix times its inverse bind matrix is the identity,
// and every vertex skinned from the file's data at a frame lands where the
// library's own pose puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "modellib/writers/gltf_writer.h"
#include "tests/gltf/gltf_file.h"
#include "tests/support/msa_text.h"
#include "tests/support/rigid.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace rigid;

constexpr double kFramesPerSecond = 10;

// Three bones in a chain, each turned about all three axes in its bind pose;
// the root's and the arm's rotation keys turn about other axes than their
// bind rotations (so the two do not commute) and their translation keys
// slide them; the hand follows its parents. One vertex on each bone, one
// more on the arm and one on none.
std::string TurnedMilkShape() {
  msa::Mesh body;
  body.Line = "\"Body\" 0 0";
  body.Vertices = {"0 1 3 0.5 0 0 0", "0 0.5 4 1 0 0 1", "0 -1 2 2 0 0 1", "0 2 0 -1 0 0 -1",
                   "0 1.5 5 0 0 0 2"};
  body.Normals = {"0 0 1"};
  body.Triangles = {"0 0 1 2 0 0 0 1", "0 2 3 4 0 0 0 1", "0 0 4 1 0 0 0 1"};
  msa::Bone root;
  root.Name = "\"root\"";
  root.Pose = "8 1 2 3 0.3 -0.4 0.9";
  root.PositionKeys = {"2 0 0 0", "9 0.5 -1 2"};
  root.RotationKeys = {"2 0 0 0", "6 1.2 0 0", "9 0.2 0.8 -0.5"};
  msa::Bone arm;
  arm.Name = "\"arm\"";
  arm.Parent = "\"root\"";
  arm.Pose = "8 0 2 0.5 0.2 0.1 1.2";
  arm.PositionKeys = {"5 0.25 0 -0.5"};
  arm.RotationKeys = {"1 0 0.9 0", "5 0.6 -0.7 0.3"};
  msa::Bone hand;
  hand.Name = "\"hand\"";
  hand.Parent = "\"arm\"";
  hand.Pose = "8 0 1.5 0 -0.5 0.2 0.4";
  return msa::kHead + msa::Meshes({body}) + msa::Materials({msa::Material()}) +
         msa::Bones({root, arm, hand}) + msa::kTail;
}

struct TExport {
  TGLTall3DSMesh Scene;
  TGltfFile File;

  TExport() {
    // The file entry, which reads the skeleton and skins the meshes.
    TScratchDir dir;
    Scene.LoadFromFile(dir.Write("turned.txt", TurnedMilkShape()));
    TGltfOptions options;
    options.Binary = true;
    options.MilkShapeFramesPerSecond = kFramesPerSecond;
    File = TGltfFile::FromGlb(SaveGltfToBytes(Scene, options));
  }
};

TEST(GltfSkin, EachJointsBindMatrixTimesItsInverseIsTheIdentity) {
  TExport e;
  const TGLSkeleton& skeleton = *e.Scene.FSkeleton.at(0);
  const std::vector<CLSMatrix> bind = BindPose(skeleton);
  const TJsonValue& skin = e.File.Json["skins"][0];
  const std::vector<std::vector<double>> inverse =
      e.File.Accessor(size_t(skin["inverseBindMatrices"].AsNumber()));
  const TJsonValue& joints = skin["joints"];
  ASSERT_EQ(inverse.size(), joints.Size());
  // The three bones and the joint of unbound vertices.
  ASSERT_EQ(joints.Size(), 4u);
  for (size_t j = 0; j < joints.Size(); ++j) {
    const size_t node = size_t(joints[j].AsNumber());
    const std::string name = e.File.Json["nodes"][node]["name"].Text;
    SCOPED_TRACE("joint " + name);
    const TRigid world = e.File.World(node);
    ExpectNear(world * RigidFromColumns(inverse[j]), TRigid{}, 1e-5, "bind x inverse");
    // The node tree holds the library's bind pose.
    const TGL3DSBone* bone = skeleton.GetBoneByName(name);
    if (name == "unbound") continue;
    ASSERT_NE(bone, nullptr);
    const size_t b = size_t(std::find(skeleton.FBone.begin(), skeleton.FBone.end(), bone) -
                            skeleton.FBone.begin());
    ExpectNear(world, FromCLS(bind[b]), 1e-5, "world bind matrix");
    ExpectNear(world, FromCLS(bone->FMatrix), 1e-5, "the bone's own FMatrix");
  }
}

TEST(GltfSkin, JointsAtTheLastKeysTurnByTheKeysOnTopOfTheBindPose) {
  // At frame 9 every track has passed its last key: each bone is its bind
  // pose, then its last key's translation, then its last key's rotation,
  // composed here from the axis matrices (the keys turn about other axes
  // than the bind poses, so the other order would turn the mesh elsewhere).
  TExport e;
  auto local = [](const TVec& t, const TVec& r, const TVec& kt, const TVec& kr) {
    return Move(t[0], t[1], t[2]) * Turn(AnglesXYZ(r[0], r[1], r[2])) * Move(kt[0], kt[1], kt[2]) *
           Turn(AnglesXYZ(kr[0], kr[1], kr[2]));
  };
  const TRigid root = local({1, 2, 3}, {0.3, -0.4, 0.9}, {0.5, -1, 2}, {0.2, 0.8, -0.5});
  const TRigid arm = root * local({0, 2, 0.5}, {0.2, 0.1, 1.2}, {0.25, 0, -0.5}, {0.6, -0.7, 0.3});
  const TRigid hand = arm * local({0, 1.5, 0}, {-0.5, 0.2, 0.4}, {}, {});
  const std::map<std::string, TRigid> expected = {{"root", root}, {"arm", arm}, {"hand", hand}};
  const TJsonValue& nodes = e.File.Json["nodes"];
  size_t found = 0;
  for (size_t n = 0; n < nodes.Size(); ++n) {
    auto it = expected.find(nodes[n]["name"].Text);
    if (it == expected.end()) continue;
    ++found;
    ExpectNear(e.File.WorldAt(n, 0, (9 - 1) / kFramesPerSecond), it->second, 1e-5, it->first);
  }
  EXPECT_EQ(found, expected.size());
}

TEST(GltfSkin, SkinnedVerticesFollowTheLibrarysPoseAtEveryFrame) {
  TExport e;
  const TGLSkeleton& skeleton = *e.Scene.FSkeleton.at(0);
  const TGL3DSMesh& mesh = *e.Scene.FMesh.at(0);
  const std::vector<T3DPoint> model = ModelSpaceVertices(e.Scene, mesh);
  ASSERT_EQ(e.File.Json["animations"].Size(), 1u);
  const TJsonValue& skin = e.File.Json["skins"][0];
  const std::vector<std::vector<double>> inverse =
      e.File.Accessor(size_t(skin["inverseBindMatrices"].AsNumber()));

  // The mesh's vertices as written, each matched to the scene's vertex at
  // the same place in the bind pose.
  struct TWritten {
    TVec Position;
    std::vector<std::pair<size_t, double>> Joints;  // skin joint, weight
    size_t Vertex;                                  // in the scene's mesh
  };
  std::vector<TWritten> written;
  const TJsonValue& primitives = e.File.Json["meshes"][0]["primitives"];
  for (const TJsonValue& p : primitives.Items) {
    const TJsonValue& attributes = p["attributes"];
    const auto positions = e.File.Accessor(size_t(attributes["POSITION"].AsNumber()));
    const auto joints = e.File.Accessor(size_t(attributes["JOINTS_0"].AsNumber()));
    const auto weights = e.File.Accessor(size_t(attributes["WEIGHTS_0"].AsNumber()));
    ASSERT_EQ(joints.size(), positions.size());
    ASSERT_EQ(weights.size(), positions.size());
    for (size_t v = 0; v < positions.size(); ++v) {
      TWritten w{{positions[v][0], positions[v][1], positions[v][2]}, {}, model.size()};
      for (size_t k = 0; k < 4; ++k)
        if (weights[v][k] != 0) w.Joints.push_back({size_t(joints[v][k]), weights[v][k]});
      for (size_t j = 0; j < model.size(); ++j) {
        if (std::abs(model[j].X - w.Position[0]) < 1e-5 &&
            std::abs(model[j].Y - w.Position[1]) < 1e-5 &&
            std::abs(model[j].Z - w.Position[2]) < 1e-5)
          w.Vertex = j;
      }
      ASSERT_LT(w.Vertex, model.size()) << "a written vertex at no vertex of the scene";
      written.push_back(w);
    }
  }
  ASSERT_EQ(written.size(), model.size());

  // On keys, between keys (a quarter, half way, unevenly spaced), before the
  // first and after the last.
  for (double frame : {1.0, 2.0, 3.0, 4.5, 5.0, 6.0, 7.3, 9.0, 12.0}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const double seconds = (frame - 1) / kFramesPerSecond;
    const std::vector<T3DPoint> posed = SkinnedVertices(e.Scene, mesh, PoseAt(skeleton, frame));
    for (const TWritten& w : written) {
      TVec sum{};
      for (const auto& [joint, weight] : w.Joints) {
        const size_t node = size_t(skin["joints"][joint].AsNumber());
        const TVec p = e.File.WorldAt(node, 0, seconds) * RigidFromColumns(inverse[joint]) *
                       w.Position;
        for (int i = 0; i < 3; ++i) sum[size_t(i)] += weight * p[size_t(i)];
      }
      const T3DPoint& want = posed[w.Vertex];
      ExpectNear(sum, {want.X, want.Y, want.Z}, 1e-4, "vertex " + std::to_string(w.Vertex));
    }
  }
}

}  // namespace
