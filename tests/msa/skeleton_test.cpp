// The MilkShape skeleton pass, the skinning set-up, and the file entry that
// runs both after the mesh pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/msa_text.h"
#include "tests/support/scratch_dir.h"

namespace {

// Scene is declared before Skeleton, so the scene already exists when the skeleton is built with
// its address. The skeleton is not entered into FSkeleton.
struct Loaded {
  std::unique_ptr<TGLTall3DSMesh> Scene = std::make_unique<TGLTall3DSMesh>();
  TGLSkeleton* Skeleton = new TGLSkeleton(Scene.get());
};

// Runs only the skeleton's pass over the text. Mesh and material sections in it must be passed
// over.
std::unique_ptr<Loaded> LoadSkeleton(const std::string& text) {
  auto loaded = std::make_unique<Loaded>();
  TByteStream stream(text);
  loaded->Skeleton->LoadMSAFromStream(stream);
  return loaded;
}

// The matrix is column-major, as the bind-rotation test's m[4*c + r] indexing shows, so elements
// 12 to 14 hold the translation.
T3DPoint TranslationOf(const TGL3DSBone& bone) {
  return {bone.FMatrix.m_Matrix[12], bone.FMatrix.m_Matrix[13], bone.FMatrix.m_Matrix[14]};
}

TEST(MsaSkeleton, Sections) {
  using namespace msa;
  // After the leading 8, the pose gives translation (1, 2, 3) and no rotation. The position key
  // times 1.0, 1.5, 2.5 and 3.5 exercise the rounding.
  const Bone hips{"\"Hips\"",
                  "\"\"",
                  "8 1 2 3 0 0 0",
                  {"1.0 0 0 0", "1.5 1 1 1", "2.5 2 2 2", "3.5 3 3 3"},
                  {"1 0.5 0 0"}};
  // Parent "hips" in lower case must find Hips. Its pose adds (0, 5, 0) to the parent's (1, 2, 3),
  // giving an absolute translation of (1, 7, 3).
  const Bone spine{"\"Spine\"", "\"hips\"", "0 0 5 0 0 0 0", {}, {"-0.5 0 0 0.25", "30 0 1 0"}};
  // The child is listed before its parent Late. Child (0, 1, 0) composed onto Late (4, 0, 0) must
  // give (4, 1, 0).
  const Bone early{"\"Child\"", "\"Late\"", "0 0 1 0 0 0 0", {}, {}};
  const Bone late{"\"Late\"", "\"\"", "0 4 0 0 0 0 0", {}, {}};
  struct Case {
    const char* Name;
    std::string Text;
    std::function<void(const TGLSkeleton&)> Check;
  };
  const std::vector<Case> cases = {
      {"frames, current frame, bones in file order",
       kHead + Meshes({Mesh()}) + Materials({Material()}) + Bones({hips, spine}) + kTail,
       [](const TGLSkeleton& s) {
         // The frame count and current frame come from the shared text's frame lines, not from the
         // bones, as the row without bones also shows.
         EXPECT_EQ(s.FNumFrames, 30);
         EXPECT_EQ(s.FCurrentFrame, 1);
         EXPECT_EQ(s.FNumBones, 2);
         ASSERT_EQ(s.FBone.size(), 2u);
         const TGL3DSBone& h = *s.FBone[0];
         EXPECT_EQ(h.FName, "Hips");
         EXPECT_EQ(h.FParentName, "");
         EXPECT_EQ(h.FParent, nullptr);
         EXPECT_EQ(h.FTranslate, (T3DPoint{1, 2, 3}));
         EXPECT_EQ(h.FNumTranslateFrames, 4);
         ASSERT_EQ(h.FTranslateFrame.size(), 4u);
         // Key times round half to even.
         EXPECT_EQ(h.FTranslateFrame[0].Time, 1);
         // 1.5 and 2.5 both round to 2, and 3.5 rounds to 4.
         EXPECT_EQ(h.FTranslateFrame[1].Time, 2);
         EXPECT_EQ(h.FTranslateFrame[2].Time, 2);
         EXPECT_EQ(h.FTranslateFrame[3].Time, 4);
         EXPECT_EQ(h.FTranslateFrame[3].Value, (T3DPoint{3, 3, 3}));
         // The reader leaves BVH_Value at zero.
         EXPECT_EQ(h.FTranslateFrame[3].BVH_Value, (T3DPoint{}));
         EXPECT_EQ(h.FRotateFrame.size(), 1u);
         EXPECT_EQ(h.FRotateFrame[0].Value, (T3DPoint{0.5f, 0, 0}));
         const TGL3DSBone& sp = *s.FBone[1];
         EXPECT_EQ(sp.FParent, &h);  // parent names fold ASCII case
         EXPECT_EQ(sp.FNumTranslateFrames, 0);
         EXPECT_TRUE(sp.FTranslateFrame.empty());
         ASSERT_EQ(sp.FRotateFrame.size(), 2u);
         EXPECT_EQ(sp.FRotateFrame[0].Time, 0);  // -0.5 to the even 0
         EXPECT_EQ(sp.FRotateFrame[1].Value, (T3DPoint{0, 1, 0}));
         EXPECT_EQ(TranslationOf(sp), (T3DPoint{1, 7, 3}));
         EXPECT_EQ(sp.FBVHChannelType, ChannelTypeNone);
       }},
      {"a parent after its child: composed first all the same",
       kHead + Bones({early, late}) + kTail,
       [](const TGLSkeleton& s) {
         ASSERT_EQ(s.FBone.size(), 2u);
         EXPECT_EQ(s.FBone[0]->FParent, s.FBone[1]);
         EXPECT_EQ(TranslationOf(*s.FBone[0]), (T3DPoint{4, 1, 0}));
         // Late has no parent, so its absolute translation is just its own.
         EXPECT_EQ(TranslationOf(*s.FBone[1]), (T3DPoint{4, 0, 0}));
       }},
      {"no bone section: no bones, frames still read", kHead + Meshes({Mesh()}) + kTail,
       [](const TGLSkeleton& s) {
         EXPECT_EQ(s.FNumBones, 0);
         EXPECT_TRUE(s.FBone.empty());
         EXPECT_EQ(s.FNumFrames, 30);
       }},
      {"a bone header on the last line is never seen", kHead + "Bones: 1",
       [](const TGLSkeleton& s) { EXPECT_TRUE(s.FBone.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The Loaded object returned by LoadSkeleton lives until the end of this statement, so the
    // skeleton reference stays valid during Check.
    c.Check(*LoadSkeleton(c.Text)->Skeleton);
  }
}

TEST(MsaSkeleton, DamagedFiles) {
  using namespace msa;
  struct Error {
    const char* Name;
    std::string Text;
    std::string Type;
    std::string Message;
    int64_t Line;
  };
  const std::string head = kHead + "Bones: 1\n\"A\"\n\"\"\n";  // the pose line is line 9
  const std::vector<Error> cases = {
      {"a pose with six fields", head + "8 0 0 0 0 0\n0\n0\n", "ListIndexError",
       "List index (6) out of bounds", 9},
      {"a negative key count", head + "8 0 0 0 0 0 0\n-1\n0\n", "RangeError", "Range check error",
       10},
      {"a key time beyond 32 bits", head + "8 0 0 0 0 0 0\n1\n3e9 0 0 0\n0\n", "RangeError",
       "Range check error", 11},
      {"a key value that is not a number", head + "8 0 0 0 0 0 0\n0\n1\n1 0 x 0\n\n",
       "ConversionError", "\"x\" is an invalid float", 12},
      {"a bone block running past the end", head + "8 0 0 0 0 0 0\n1\n", "ListIndexError",
       "List index (10) out of bounds", 11},
  };
  for (const Error& c : cases) {
    SCOPED_TRACE(c.Name);
    Loaded loaded;
    TByteStream stream(c.Text);
    try {
      loaded.Skeleton->LoadMSAFromStream(stream);
      ADD_FAILURE() << "no error";
      continue;
    } catch (const ModelError& e) {
      EXPECT_EQ(e.TypeName(), c.Type);
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(e.Line, c.Line);
    }
    // The bone read so far stays, not initialised.
    ASSERT_EQ(loaded.Skeleton->FBone.size(), 1u);
    EXPECT_EQ(loaded.Skeleton->FBone[0]->FMatrix.m_Matrix[0], 1.0f);
  }
}

// A scene with one mesh of the given vertices and bone indices, one face
// (unless faceless) and a skeleton of bones with the given absolute matrices.
struct SkinScene {
  // Declared first so that Mesh and Skeleton below are built with the scene's address.
  TGLTall3DSMesh Scene;
  TGL3DSMesh* Mesh = new TGL3DSMesh(&Scene);
  TGLSkeleton* Skeleton = new TGLSkeleton(&Scene);

  SkinScene(std::vector<T3DPoint> vertices, std::vector<int32_t> bones,
            std::vector<std::function<void(CLSMatrix&)>> matrices, bool faces = true) {
    Mesh->FNumVertex = int32_t(vertices.size());
    Mesh->FVertex = vertices;
    Mesh->FBoneID = bones;
    // Every normal starts as (0, 0, 1), so the checks can show that skinning leaves normals alone.
    Mesh->FVNormal.assign(vertices.size(), T3DPoint{0, 0, 1});
    if (faces) {
      // One face made of vertex 0 three times. Only its presence matters here.
      Mesh->FIndices = {0, 0, 0};
      Mesh->FNumIndices = 3;
    }
    Scene.FMesh = {Mesh};
    Scene.FNumMeshes = 1;
    Scene.FSkeleton = {Skeleton};
    Scene.FNumSkeletons = 1;
    // Each setter writes one bone's absolute matrix, in order, so bone index i in the vertices
    // names the bone of setter i.
    for (auto& set : matrices) {
      auto* bone = new TGL3DSBone(Skeleton);
      set(bone->FMatrix);
      Skeleton->FBone.push_back(bone);
    }
    Skeleton->FNumBones = int32_t(Skeleton->FBone.size());
  }
};

void MoveBy(CLSMatrix& m, float x, float y, float z) {
  const float t[3] = {x, y, z};
  m.SetTranslation(t);
}

// Sets a rotation of pi/2 about Z, with zero about X and Y.
void TurnZ(CLSMatrix& m) {
  const float r[3] = {0, 0, std::numbers::pi_v<float> / 2};
  m.SetRotationRadians(r);
}

TEST(InitSkin, MovesBoundVerticesIntoBoneSpace) {
  auto move173 = [](CLSMatrix& m) { MoveBy(m, 1, 7, 3); };
  struct Case {
    const char* Name;
    SkinScene* Scene;
    int Calls;
    std::vector<T3DPoint> Expected;
  };
  // Each case has its own scene, so repeated calls in one case cannot move another case's
  // vertices.
  SkinScene unbound({{1, 7, 3}}, {-1}, {move173});
  SkinScene faceless({{1, 7, 3}}, {0}, {move173}, /*faces=*/false);
  // (1,7,3) - (1,7,3) = (0,0,0) and (2,7,3) - (1,7,3) = (1,0,0).
  SkinScene translated({{1, 7, 3}, {2, 7, 3}}, {0, 0}, {move173});
  // Vertex (0,1,0) is bound to bone 1, turned +90 degrees about Z. Undoing the turn maps it to
  // (1,0,0).
  SkinScene turned({{0, 1, 0}}, {1}, {move173, TurnZ});
  // A second call subtracts the translation again: (0,0,0) - (1,7,3) = (-1,-7,-3).
  SkinScene twice({{1, 7, 3}}, {0}, {move173});
  // With two bones, indices 2, -2 and 1000000 each name no bone.
  SkinScene noSuchBone({{1, 7, 3}, {4, 5, 6}, {7, 8, 9}}, {2, -2, 1000000}, {move173, move173});
  // FBoneID has one entry for two vertices. Vertex 0 moves; vertex 1 has no entry and stays.
  SkinScene shortBoneIDs({{1, 7, 3}, {1, 7, 3}}, {0}, {move173});
  // (1,8,3) - (1,7,3) = (0,1,0), and undoing the quarter turn takes that to (1,0,0).
  SkinScene turnedAndMoved({{1, 8, 3}}, {0}, {[](CLSMatrix& m) {
                             TurnZ(m);
                             MoveBy(m, 1, 7, 3);
                           }});
  SkinScene noSkeleton({{1, 7, 3}}, {0}, {move173});
  // Index 1 names no skeleton in a one-skeleton scene, so nothing may move.
  noSkeleton.Scene.FCurrentGLSkeleton = 1;
  const std::vector<Case> cases = {
      {"bone index -1 keeps its place", &unbound, 1, {{1, 7, 3}}},
      {"a mesh without faces is left alone", &faceless, 1, {{1, 7, 3}}},
      {"a translated bone", &translated, 1, {{0, 0, 0}, {1, 0, 0}}},
      {"a bone turned a quarter about Z", &turned, 1, {{1, 0, 0}}},
      // The translation is undone before the rotation: the other order
      // gives (7, -8, 0).
      {"a bone turned and moved", &turnedAndMoved, 1, {{1, 0, 0}}},
      {"twice is two moves", &twice, 2, {{-1, -7, -3}}},
      {"a bone index naming no bone keeps its place",
       &noSuchBone,
       1,
       {{1, 7, 3}, {4, 5, 6}, {7, 8, 9}}},
      {"vertices without a bone index keep their place", &shortBoneIDs, 1, {{0, 0, 0}, {1, 7, 3}}},
      {"no skeleton at the current index", &noSkeleton, 1, {{1, 7, 3}}},
  };
  for (const Case& c : cases) {
    // Runs InitSkin Calls times on the same scene before checking.
    for (int i = 0; i < c.Calls; ++i) c.Scene->Scene.InitSkin();
    const TGL3DSMesh& m = *c.Scene->Mesh;
    ASSERT_EQ(m.FVertex.size(), c.Expected.size()) << c.Name;
    for (size_t v = 0; v < c.Expected.size(); ++v) {
      EXPECT_NEAR(m.FVertex[v].X, c.Expected[v].X, 1e-6f) << c.Name << " #" << v;
      EXPECT_NEAR(m.FVertex[v].Y, c.Expected[v].Y, 1e-6f) << c.Name << " #" << v;
      EXPECT_NEAR(m.FVertex[v].Z, c.Expected[v].Z, 1e-6f) << c.Name << " #" << v;
      EXPECT_EQ(m.FVNormal[v], (T3DPoint{0, 0, 1})) << c.Name << " normals untouched";
    }
  }
}

// Rz(c) Ry(b) Rx(a) p + t in double precision, written out from the
// rotation convention rather than through CLSMatrix.
struct Rigid {
  double R[3][3];
  double T[3];
};

// Angles are radians about X, Y and Z in that order. R is built as Rz times Ry, then times Rx, so
// the X turn applies first.
Rigid FromPose(const double angles[3], const double t[3]) {
  const double ca = std::cos(angles[0]), sa = std::sin(angles[0]);
  const double cb = std::cos(angles[1]), sb = std::sin(angles[1]);
  const double cc = std::cos(angles[2]), sc = std::sin(angles[2]);
  const double rx[3][3] = {{1, 0, 0}, {0, ca, -sa}, {0, sa, ca}};
  const double ry[3][3] = {{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}};
  const double rz[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
  Rigid r{};
  double zy[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) zy[i][j] += rz[i][k] * ry[k][j];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.R[i][j] += zy[i][k] * rx[k][j];
    r.T[i] = t[i];
  }
  return r;
}

// The map that applies b and then a: R = Ra Rb and T = Ra Tb + Ta. Compose(parent, child) is the
// parent-times-child absolute matrix.
Rigid Compose(const Rigid& a, const Rigid& b) {
  Rigid r{};
  for (int i = 0; i < 3; ++i) {
    r.T[i] = a.T[i];
    for (int j = 0; j < 3; ++j) {
      r.T[i] += a.R[i][j] * b.T[j];
      for (int k = 0; k < 3; ++k) r.R[i][j] += a.R[i][k] * b.R[k][j];
    }
  }
  return r;
}

TEST(MsaFile, BindRotationsOnEveryAxisWithTheChildListedFirst) {
  // Both bones turn about all three axes; the child comes before its parent.
  // Its absolute matrix and the skinned vertex follow from an independent
  // computation of parent x child.
  using namespace msa;
  TScratchDir dir;
  Mesh bound;
  // Vertices 0 and 1 are both bound to bone 0, which is the child because it is listed first.
  // Vertex 2 is unbound.
  bound.Vertices = {"0 1 2 3 0 0 0", "0 -2 0.5 4 0 0 0", "0 0 0 0 0 0 -1"};
  const Bone child{"\"child\"", "\"root\"", "8 0.5 1 -2 0.4 -0.5 0.6", {}, {}};
  const Bone root{"\"root\"", "\"\"", "8 1 2 3 0.1 0.2 0.3", {}, {}};
  const std::string path =
      dir.Write("turned.txt",
                kHead + Meshes({bound}) + Materials({Material()}) + Bones({child, root}) + kTail);
  TGLTall3DSMesh scene;
  scene.LoadFromFile(path);
  ASSERT_EQ(scene.FSkeleton.size(), 1u);
  const TGLSkeleton& s = *scene.FSkeleton[0];
  ASSERT_EQ(s.FBone.size(), 2u);
  EXPECT_EQ(s.FBone[0]->FRotate, (T3DPoint{0.4f, -0.5f, 0.6f}));
  EXPECT_EQ(s.FBone[1]->FRotate, (T3DPoint{0.1f, 0.2f, 0.3f}));

  // Float literals make these doubles equal to the float values the reader stores, so the checks
  // compare the composition rather than parsing rounding.
  const double rootAngles[3] = {0.1f, 0.2f, 0.3f}, rootT[3] = {1, 2, 3};
  const double childAngles[3] = {0.4f, -0.5f, 0.6f}, childT[3] = {0.5, 1, -2};
  const Rigid absolute = Compose(FromPose(rootAngles, rootT), FromPose(childAngles, childT));
  const float* m = s.FBone[0]->FMatrix.m_Matrix;
  for (int r = 0; r < 3; ++r) {
    // m[4*c + r] reads row r, column c of the column-major matrix.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[4 * c + r], absolute.R[r][c], 1e-6) << r << c;
    EXPECT_NEAR(m[12 + r], absolute.T[r], 1e-5) << r;
  }
  // Vertex 0 is bound to the child: it becomes R^T (p - t).
  const double p[3] = {1, 2, 3};
  const T3DPoint got = scene.FMesh[0]->FVertex[0];
  const float gotAxes[3] = {got.X, got.Y, got.Z};
  for (int i = 0; i < 3; ++i) {
    double q = 0;
    // q_i = sum over k of R[k][i] (p_k - T_k), which is the transpose of R applied to p - T, the
    // inverse of the rigid map.
    for (int k = 0; k < 3; ++k) q += absolute.R[k][i] * (p[k] - absolute.T[k]);
    EXPECT_NEAR(gotAxes[i], q, 1e-5) << i;
  }
}

TEST(MsaFile, ParentLoopsAreRefused) {
  using namespace msa;
  TScratchDir dir;
  struct Case {
    const char* Name;
    std::vector<Bone> Bones;
    std::string Message;
  };
  // ARM matches Arm under ASCII case folding, which makes the first row a bone that is its own
  // parent.
  const std::vector<Case> cases = {
      {"a bone naming itself",
       {Bone{"\"Arm\"", "\"ARM\"", "8 0 0 0 0 0 0", {}, {}}},
       "Bone \"Arm\" is its own parent"},
      {"two bones naming each other",
       {Bone{"\"a\"", "\"b\"", "8 0 0 0 0 0 0", {}, {}},
        Bone{"\"b\"", "\"a\"", "8 0 0 0 0 0 0", {}, {}}},
       "Bone \"a\" is its own ancestor through \"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Write(
        "loop.txt", kHead + Meshes({Mesh()}) + Materials({Material()}) + Bones(c.Bones) + kTail);
    TGLTall3DSMesh scene;
    try {
      // Must throw RangeError. Any other exception type escapes this catch and fails the test.
      scene.LoadFromFile(path);
      ADD_FAILURE() << "no error";
    } catch (const RangeError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(MsaFile, LoadsMeshesThenTheSkeletonThenSkins) {
  using namespace msa;
  TScratchDir dir;
  Mesh bound;
  bound.Vertices = {"0 1 2 3 0 0 0", "0 2 2 3 0 0 1", "0 0 0 0 0 0 -1"};
  const Bone root{"\"root\"", "\"\"", "8 1 2 3 0 0 0", {}, {}};
  const Bone child{"\"child\"", "\"root\"", "8 1 0 0 0 0 0", {}, {}};
  const std::string withBones =
      dir.Write("model.TXT",
                kHead + Meshes({bound}) + Materials({Material()}) + Bones({root, child}) + kTail);
  const std::string noBones =
      dir.Write("plain.txt", kHead + Meshes({bound}) + Materials({Material()}) + Bones({}) + kTail);

  {
    TGLTall3DSMesh scene;
    scene.LoadFromFile(withBones);
    EXPECT_EQ(scene.FType, MeshMSA);
    ASSERT_EQ(scene.FNumSkeletons, 1);
    ASSERT_EQ(scene.FSkeleton.size(), 1u);
    const TGLSkeleton& s = *scene.FSkeleton[0];
    // The skeleton takes the loaded file's path as its name.
    EXPECT_EQ(s.FName, withBones);
    EXPECT_EQ(s.FNumBones, 2);
    // Bound vertices moved into their bone's space, the unbound one kept.
    const TGL3DSMesh& m = *scene.FMesh[0];
    // Vertex 0 (1,2,3) minus root (1,2,3) gives 0. Vertex 1 (2,2,3) minus the child's absolute
    // (1,2,3) + (1,0,0) gives 0. Vertex 2 was already (0,0,0) and is unbound.
    EXPECT_EQ(m.FVertex[0], (T3DPoint{0, 0, 0}));
    EXPECT_EQ(m.FVertex[1], (T3DPoint{0, 0, 0}));
    EXPECT_EQ(m.FVertex[2], (T3DPoint{0, 0, 0}));
    // The bone indices stay on the mesh after skinning.
    EXPECT_EQ(m.FBoneID, (std::vector<int32_t>{0, 1, -1}));

    // A second load appends a second skeleton; skinning stays on the first.
    scene.LoadFromFile(withBones);
    EXPECT_EQ(scene.FNumSkeletons, 2);
    EXPECT_EQ(scene.FSkeleton.size(), 2u);
  }
  {
    TGLTall3DSMesh scene;
    scene.LoadFromFile(noBones);
    // An empty bone section adds no skeleton, and vertex 0 keeps (1, 2, 3).
    EXPECT_EQ(scene.FNumSkeletons, 0);
    EXPECT_TRUE(scene.FSkeleton.empty());
    EXPECT_EQ(scene.FMesh[0]->FVertex[0], (T3DPoint{1, 2, 3}));
  }
  {
    // Called directly, without the name in FName: the skeleton stays empty
    // and nothing moves.
    TGLTall3DSMesh scene;
    scene.LoadMSAFromFile(withBones);
    ASSERT_EQ(scene.FSkeleton.size(), 1u);
    EXPECT_TRUE(scene.FSkeleton[0]->FBone.empty());
    EXPECT_EQ(scene.FMesh[0]->FVertex[0], (T3DPoint{1, 2, 3}));
  }
  {
    // The skeleton comes from the file the scene's name names, even when
    // that is not the file whose meshes were read.
    const std::string other = dir.Write(
        "other.txt", kHead + Bones({Bone{"\"solo\"", "\"\"", "8 0 0 0 0 0 0", {}, {}}}) + kTail);
    TGLTall3DSMesh scene;
    // FName chooses the skeleton's file, while the meshes still come from the argument.
    scene.FName = other;
    scene.LoadMSAFromFile(withBones);
    ASSERT_EQ(scene.FSkeleton.size(), 1u);
    ASSERT_EQ(scene.FSkeleton[0]->FBone.size(), 1u);
    EXPECT_EQ(scene.FSkeleton[0]->FBone[0]->FName, "solo");
    EXPECT_EQ(scene.FSkeleton[0]->FName, other);
    EXPECT_EQ(scene.FNumMeshes, 1);
  }
  {
    TGLTall3DSMesh scene;
    // Appending missing.txt to a freshly written file's path gives a path that was never written,
    // so opening it fails.
    EXPECT_THROW(scene.LoadFromFile(dir.Write("x", "") + "missing.txt"), FileOpenError);
    // FType is already MeshMSA even though opening the file failed.
    EXPECT_EQ(scene.FType, MeshMSA);
  }
  {
    // The skeleton's own dispatch reads the same file's bone sections.
    TGLTall3DSMesh scene;
    // Built on the scene but not entered into FSkeleton.
    auto* skeleton = new TGLSkeleton(&scene);
    skeleton->LoadFromFile(withBones);
    EXPECT_EQ(scene.FType, MeshMSA);
    EXPECT_EQ(skeleton->FNumBones, 2);
    EXPECT_EQ(skeleton->FBone[1]->FParent, skeleton->FBone[0]);
  }
}

}  // namespace
