// The MilkShape 3D binary reader: the scene of the ASCII export of the same
// model, what only the binary says (seconds, weights, smoothing, a texture
// coordinate per corner), and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// Compares every mesh field the binary and text readers both fill. FSmoothingGroup and
// FBoneWeights are left out here because only the binary carries them; the next two tests check
// those.
void ExpectSameMesh(const TGL3DSMesh& a, const TGL3DSMesh& b) {
  EXPECT_EQ(a.FName, b.FName);
  EXPECT_EQ(a.FMatName, b.FMatName);
  EXPECT_EQ(a.FNumVertex, b.FNumVertex);
  EXPECT_EQ(a.FVertex, b.FVertex);
  EXPECT_EQ(a.FMapping, b.FMapping);
  EXPECT_EQ(a.FBoneID, b.FBoneID);
  EXPECT_EQ(a.FVNormal, b.FVNormal);
  EXPECT_EQ(a.FNumIndices, b.FNumIndices);
  EXPECT_EQ(a.FIndices, b.FIndices);
  EXPECT_EQ(a.FNormalIndices, b.FNormalIndices);
  EXPECT_EQ(a.FMatID, b.FMatID);
  EXPECT_EQ(a.FaceNormal, b.FaceNormal);
}

// FName and the flags are compared directly. The nine colour floats are gathered into two rows so
// that one loop can compare them all.
void ExpectSameMaterial(const TGL3DSMaterial& a, const TGL3DSMaterial& b) {
  EXPECT_EQ(a.FName, b.FName);
  const float colours[2][9] = {
      {a.FAmbR, a.FAmbG, a.FAmbB, a.FDifR, a.FDifG, a.FDifB, a.FSpcR, a.FSpcG, a.FSpcB},
      {b.FAmbR, b.FAmbG, b.FAmbB, b.FDifR, b.FDifG, b.FDifB, b.FSpcR, b.FSpcG, b.FSpcB}};
  // The streamed index names the failing component: 0 to 2 are ambient, 3 to 5 diffuse and 6 to 8
  // specular.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(colours[0][i], colours[1][i]) << i;
  EXPECT_EQ(a.FIsAmbient, b.FIsAmbient);
  EXPECT_EQ(a.FIsDiffuse, b.FIsDiffuse);
  EXPECT_EQ(a.FIsSpecular, b.FIsSpecular);
  EXPECT_EQ(a.FTransparency, b.FTransparency);
  EXPECT_EQ(a.FBumpMapStrength, b.FBumpMapStrength);
  EXPECT_EQ(a.FFileName, b.FFileName);
  EXPECT_EQ(a.FHasTextureMap, b.FHasTextureMap);
  EXPECT_EQ(a.FBumpMapFileName, b.FBumpMapFileName);
  EXPECT_EQ(a.FHasBumpMap, b.FHasBumpMap);
}

// The ASSERT on size keeps the loop within both vectors. A failed ASSERT returns from this helper
// only, so the caller goes on to the next bone.
void ExpectSameKeys(const std::vector<TKeyFrame>& a, const std::vector<TKeyFrame>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].Time, b[k].Time);
    EXPECT_EQ(a[k].FrameFraction, b[k].FrameFraction);
    EXPECT_EQ(a[k].Value, b[k].Value);
  }
}

// Both binary tests and the prefix test load through here. The prefix test relies on each load
// seeing a buffer of exactly the given length. The scene is returned so a call can be used in
// place.
TGLTall3DSMesh& Load(TGLTall3DSMesh& scene, const std::string& bytes) {
  const TByteBuffer exact{std::string_view(bytes)};
  scene.LoadMS3DFromBytes(exact.Bytes());
  return scene;
}

// Three models are each written both as binary and as ASCII text and loaded through the file
// entry. Their meshes, bounds, materials and skeletons must then agree field by field.
TEST(Ms3dReader, GivesTheSceneOfTheAsciiExport) {
  ms3d::Model withBlocks = ms3d::Skinned();
  withBlocks.Version = 3;
  withBlocks.Trailing = true;
  withBlocks.GroupComment = "the body";
  withBlocks.ModelComment = "made in code";
  ms3d::Model still = ms3d::Skinned();
  still.Joints.clear();
  // Once the joints are cleared, any bone index would name a joint that is no longer there, so
  // every vertex is set to -1.
  for (ms3d::Vertex& v : still.Vertices) v.Bone = -1;
  const struct {
    const char* Name;
    ms3d::Model Model;
  } rows[] = {{"skinned", ms3d::Skinned()},
              {"version 3, comments and the other optional blocks", withBlocks},
              {"no joints", still}};

  // Each row writes over the same two file names in one scratch directory, so one directory is
  // enough for all rows.
  TScratchDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Both through the loading entry, which picks the reader by the ending
    // in any letter case.
    TGLTall3DSMesh binary, text;
    binary.LoadFromFile(dir.Write("model.MS3D", ms3d::Bytes(row.Model)));
    text.LoadFromFile(dir.Write("model.txt", ms3d::AsciiText(row.Model)));
    EXPECT_EQ(binary.FType, MeshMS3D);
    // The streamed message is only evaluated when the expectation fails, which means front() is
    // only reached on a non-empty vector.
    EXPECT_TRUE(binary.FWarnings.empty()) << binary.FWarnings.front();

    // This is an ASSERT, not an EXPECT, so the loop below indexes FMesh of both scenes in range.
    ASSERT_EQ(binary.FNumMeshes, text.FNumMeshes);
    for (int32_t i = 0; i < text.FNumMeshes; ++i) {
      SCOPED_TRACE(text.FMesh[size_t(i)]->FName);
      ExpectSameMesh(*binary.FMesh[size_t(i)], *text.FMesh[size_t(i)]);
    }
    EXPECT_EQ(binary.FRenderOrder, text.FRenderOrder);
    EXPECT_EQ(binary.FMinimum, text.FMinimum);
    EXPECT_EQ(binary.FMaximum, text.FMaximum);
    // The file's materials only: the text reader's empty last entry is its own.
    ASSERT_EQ(binary.FNumMaterials, text.FNumMaterials);
    // The binary scene holds exactly FNumMaterials entries. The corpus test instead expects the
    // text reader's FMaterial to be one longer.
    ASSERT_EQ(binary.FMaterial.size(), size_t(binary.FNumMaterials));
    for (int32_t j = 0; j < text.FNumMaterials; ++j)
      ExpectSameMaterial(*binary.FMaterial[size_t(j)], *text.FMaterial[size_t(j)]);

    // The "no joints" row has no skeleton on either side and skips the bone checks through the
    // continue below.
    ASSERT_EQ(binary.FSkeleton.size(), text.FSkeleton.size());
    if (text.FSkeleton.empty()) continue;
    const TGLSkeleton& a = *binary.FSkeleton[0];
    const TGLSkeleton& b = *text.FSkeleton[0];
    EXPECT_EQ(a.FNumFrames, b.FNumFrames);
    EXPECT_EQ(a.FCurrentFrame, b.FCurrentFrame);
    ASSERT_EQ(a.FNumBones, b.FNumBones);
    for (int32_t i = 0; i < b.FNumBones; ++i) {
      const TGL3DSBone& x = *a.FBone[size_t(i)];
      const TGL3DSBone& y = *b.FBone[size_t(i)];
      SCOPED_TRACE(y.FName);
      EXPECT_EQ(x.FName, y.FName);
      EXPECT_EQ(x.FParentName, y.FParentName);
      EXPECT_EQ(x.FTranslate, y.FTranslate);
      EXPECT_EQ(x.FRotate, y.FRotate);
      // Parents are compared by name because the pointers belong to different scenes. A root
      // compares as an empty name on both sides.
      EXPECT_EQ(x.FParent ? x.FParent->FName : "", y.FParent ? y.FParent->FName : "");
      for (int k = 0; k < 16; ++k) EXPECT_EQ(x.FMatrix.m_Matrix[k], y.FMatrix.m_Matrix[k]);
      EXPECT_EQ(x.FNumTranslateFrames, y.FNumTranslateFrames);
      EXPECT_EQ(x.FNumRotateFrames, y.FNumRotateFrames);
      ExpectSameKeys(x.FTranslateFrame, y.FTranslateFrame);
      ExpectSameKeys(x.FRotateFrame, y.FRotateFrame);
    }
    // This is checked on the binary side only. The default model gives 1/25 s per frame, and the
    // next test sets 20 frames a second and expects 1/20.
    EXPECT_EQ(a.FFrameTime, 1.0 / 25);
  }
}

// What the text export cannot carry, or carries otherwise.
TEST(Ms3dReader, WhatOnlyTheBinarySays) {
  ms3d::Model m = ms3d::Skinned();
  // A key between frames: 0.05 s at 25 frames a second is frame 1.25.
  m.Joints[0].RotationKeys[1].Time = 0.05f;
  // Triangle 1 gives vertex 1 a second texture coordinate.
  m.Triangles[1].S[1] = 0.5f;
  // A group byte that names the wrong group, a name that fills its field.
  m.Triangles[0].Group = 7;
  m.Groups[0].Name = std::string(32, 'N');
  // Key times are converted at 20 frames a second. The 0.05 s rotation key becomes 0.05 × 20 = 1,
  // so it lands on frame 1 with a fraction of 0.05f × 20 − 1, and the 0.8 s key lands on frame 16.
  m.FramesPerSecond = 20;
  TGLTall3DSMesh scene;
  Load(scene, ms3d::Bytes(m));
  // The group byte 7 set on triangle 0 draws no warning.
  EXPECT_TRUE(scene.FWarnings.empty());

  const TGL3DSMesh& body = *scene.FMesh[0];
  EXPECT_EQ(body.FName, std::string(32, 'N'));
  // Vertices in file order, vertex 1 once per coordinate: 0, 1 (1, 0),
  // 1 (0.5, 0), 2, 3.
  ASSERT_EQ(body.FNumVertex, 5);
  // Entries 1 and 2 both come from file vertex 1, so they share a position and differ only in
  // their texture coordinate.
  EXPECT_EQ(body.FVertex[1], body.FVertex[2]);
  // The expected pairs show the second coordinate stored as 1 minus the file's value. For example,
  // (1, 0) reads as {1, 1} and (0.5, 0) reads as {0.5, 1}.
  EXPECT_EQ(body.FMapping[1], (TGLMap{1, 1}));
  EXPECT_EQ(body.FMapping[2], (TGLMap{0.5f, 1}));
  EXPECT_EQ(body.FMapping[4], (TGLMap{0.25f, 0.875f}));
  // Triangle 0's corners map to entries 0, 1 and 3. Triangle 1 uses vertex 1 with the new
  // coordinate, which is entry 2, so its corners are 3, 2 and 4.
  EXPECT_EQ(std::vector<uint16_t>(body.FIndices.begin(), body.FIndices.end()),
            (std::vector<uint16_t>{0, 1, 3, 3, 2, 4}));
  // Smoothing group n is bit n - 1.
  EXPECT_EQ(std::vector<uint32_t>(body.FSmoothingGroup.begin(), body.FSmoothingGroup.end()),
            (std::vector<uint32_t>{1, 4}));
  // A group without material: faces drawn with no material, none added.
  const TGL3DSMesh& loose = *scene.FMesh[1];
  // The material-less group keeps a single empty name and kNoMaterial as its ID. The count of 2
  // shows that no placeholder material was added.
  EXPECT_EQ(loose.FMatName, std::vector<std::string>{""});
  EXPECT_EQ(loose.FMatID[0], kNoMaterial);
  EXPECT_EQ(scene.FNumMaterials, 2);

  const TGLSkeleton& skeleton = *scene.FSkeleton[0];
  EXPECT_EQ(skeleton.FFrameTime, 1.0 / 20);
  const TKeyFrame& between = skeleton.FBone[0]->FRotateFrame[1];
  EXPECT_EQ(between.Time, 1);
  EXPECT_FLOAT_EQ(between.FrameFraction, 0.05f * 20 - 1);
  const TKeyFrame& whole = skeleton.FBone[1]->FTranslateFrame[2];  // 0.8 s
  // 0.8 s × 20 frames a second = 16, a whole frame, so the fraction is exactly 0.
  EXPECT_EQ(whole.Time, 16);
  EXPECT_EQ(whole.FrameFraction, 0);
  // No vertex extra data: one bone per vertex, FBoneID alone.
  EXPECT_TRUE(body.FBoneWeights.empty());
}

TEST(Ms3dReader, VertexWeights) {
  struct TRow {
    const char* Name;
    ms3d::Influences Extra;  // of vertex 0, whose own bone is 1
    std::vector<std::pair<int32_t, float>> Expected;
  };
  // The weights are percentages, in this order: the vertex's own bone first, then extra bones 0
  // and 1. Extra bone 2 gets 100 minus their sum. The kept shares are then scaled to add up to 1.
  // For example, 90 and 60 give 0.6 and 0.4, and the remainder −50 gives nothing.
  const TRow rows[] = {
      {"all weights zero: the own bone alone", {{0, -1, -1}, {0, 0, 0}}, {{1, 1.0f}}},
      {"own bone and one more", {{0, -1, -1}, {60, 40, 0}}, {{1, 0.6f}, {0, 0.4f}}},
      {"the rest of 100 goes to the third extra bone",
       {{-1, -1, 0}, {70, 0, 0}},
       {{1, 0.7f}, {0, 0.3f}}},
      {"a bone named twice adds up", {{1, -1, -1}, {50, 50, 0}}, {{1, 1.0f}}},
      {"shares of bones that are not there are left out, the rest scaled",
       {{-1, 0, -1}, {25, 0, 25}},
       {{1, 0.5f}, {0, 0.5f}}},
      {"shares over 100: the last gets nothing", {{0, 0, 0}, {90, 60, 0}}, {{1, 0.6f}, {0, 0.4f}}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    ms3d::Model m = ms3d::Skinned();
    m.Trailing = true;
    m.VertexExtra.assign(m.Vertices.size(), {});
    m.VertexExtra[0] = row.Extra;
    // Sub-versions 1, 2 and 3 must all give the same weights for these inputs.
    for (int32_t subVersion : {1, 2, 3}) {
      m.WeightSubVersion = subVersion;
      TGLTall3DSMesh scene;
      Load(scene, ms3d::Bytes(m));
      EXPECT_TRUE(scene.FWarnings.empty());
      const TGL3DSMesh& body = *scene.FMesh[0];
      // With extra data present, every vertex of the mesh gets a weights entry, not only vertex 0.
      ASSERT_EQ(body.FBoneWeights.size(), size_t(body.FNumVertex));
      EXPECT_EQ(body.FBoneID[0], 1);
      const TVertexWeights& w = body.FBoneWeights[0];
      // Slots past the expected influences must be empty: bone -1 and weight 0.
      for (size_t i = 0; i < 4; ++i) {
        if (i < row.Expected.size()) {
          EXPECT_EQ(w.Bone[i], row.Expected[i].first);
          EXPECT_FLOAT_EQ(w.Weight[i], row.Expected[i].second);
        } else {
          EXPECT_EQ(w.Bone[i], -1);
          EXPECT_EQ(w.Weight[i], 0);
        }
      }
      // Vertex 4 has no bone and no weights.
      EXPECT_EQ(scene.FMesh[1]->FBoneWeights[1], TVertexWeights{});
    }
  }
}

// Writes a little-endian 16-bit value. For example, 60000 = 0xEA60 is stored as 0x60 followed by
// 0xEA.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF), s[at + 1] = char(v >> 8);
}
// Replaces the four bytes at `at` with the encoding that ms3d::F32 appends to an empty string.
void PutF(std::string& s, size_t at, float v) {
  std::string b;
  ms3d::F32(b, v);
  s.replace(at, 4, b);
}

// Offsets in the bytes of ms3d::Skinned().
constexpr size_t kVertices = 14;                  // vertex count
// The header takes 14 bytes; the damage rows change its id at byte 4 and its version at byte 10.
// The vertex section follows: a 2-byte count, then 6 vertices of 15 bytes each.
constexpr size_t kTriangles = kVertices + 2 + 6 * 15;
// Three triangles of 70 bytes each follow their 2-byte count.
constexpr size_t kGroups = kTriangles + 2 + 3 * 70;
// Each group takes 36 fixed bytes plus 2 per listed triangle. The first group lists 2 triangles
// (36 + 4) and the second lists 1 (36 + 2). The group's name starts 1 byte in, and its material
// byte follows its triangle list.
constexpr size_t kMaterials = kGroups + 2 + (36 + 4) + (36 + 2);
// Two materials of 361 bytes each.
constexpr size_t kAnimation = kMaterials + 2 + 2 * 361;
// The 12 animation bytes begin with the frame-rate float that the zero-rate row overwrites.
constexpr size_t kJoints = kAnimation + 12;
// Each joint has 93 fixed bytes: name at +1, parent at +33, and key counts at the end. The first
// joint's 3 keys of 16 bytes each follow.
constexpr size_t kSecondJoint = kJoints + 2 + 93 + 3 * 16;
// This is where the optional blocks start. Rows that append bytes expect their warning offsets to
// count from here.
constexpr size_t kEnd = kSecondJoint + 93 + 3 * 16;

std::string At(size_t offset) {
  return " (at byte " + std::to_string(offset) + ")";
}

// Each row damages a fresh copy of the default model's bytes. It then expects either a ModelError
// of the named type, with the offset unless that offset is -1, or a load of the given mesh count
// whose first warning is the given text.
TEST(Ms3dReader, DamagedFiles) {
  struct TRow {
    const char* Name;
    std::function<void(std::string&)> Damage;
    // A null Error makes OffsetOrMeshes the expected mesh count instead of an offset.
    const char* Error;  // type name, or nullptr for a load with a warning
    int64_t OffsetOrMeshes;  // the error's offset, or the meshes loaded
    std::string Warning = "";
  };
  const TRow rows[] = {
      {"another id", [](std::string& s) { s[4] = 'X'; }, "FormatError", -1},
      {"version 5", [](std::string& s) { s[10] = 5; }, "FormatError", -1},
      {"a vertex count beyond the file", [](std::string& s) { Put16(s, kVertices, 60000); },
       "StreamReadError", kVertices},
      {"a triangle naming vertex 6 of 6",
       [](std::string& s) { Put16(s, kTriangles + 2 + 70 + 4, 6); }, "RangeError",
       kTriangles + 2 + 70 + 4},
      {"a group naming triangle 3 of 3", [](std::string& s) { Put16(s, kGroups + 2 + 35 + 2, 3); },
       "RangeError", kGroups + 2 + 35 + 2},
      {"a group naming material 2 of 2", [](std::string& s) { s[kGroups + 2 + 39] = 2; },
       "RangeError", kGroups + 2 + 39},
      {"a group count beyond the file", [](std::string& s) { Put16(s, kGroups, 9000); },
       "StreamReadError", kGroups},
      {"a key time that is no number", [](std::string& s) { PutF(s, kJoints + 2 + 93, NAN); },
       "RangeError", kJoints + 2 + 93},
      {"joints whose parents loop",
       [](std::string& s) { s.replace(kSecondJoint + 33, 7, std::string("forearm", 7)); },
       "RangeError", -1},
      {"a parent no joint has", [](std::string& s) { s[kJoints + 2 + 33] = 'X'; }, nullptr, 2,
       "joint 0 names a parent that no joint has" + At(kJoints + 2) + ": it is taken as a root"},
      {"the file ends inside the second joint", [](std::string& s) { s.resize(kSecondJoint + 50); },
       nullptr, 2, "the file ends inside joint 1 of 2" + At(kSecondJoint) + ": the joints before it are loaded"},
      {"the file ends before its animation data", [](std::string& s) { s.resize(kAnimation); },
       nullptr, 2, "the file ends before its animation data" + At(kAnimation) + ": it has no joints"},
      {"a frame rate of zero", [](std::string& s) { PutF(s, kAnimation, 0); }, nullptr, 2,
       "the frame rate is not a positive number: key times are taken as frames"},
      {"triangle 0 listed twice", [](std::string& s) { Put16(s, kGroups + 2 + 35 + 2, 0); },
       nullptr, 2,
       "1 triangle entry repeats a triangle listed before" + At(kGroups + 2 + 37) +
           ": each triangle is kept where it is first listed"},
      {"an optional block of an unknown sub-version", [](std::string& s) { ms3d::I32(s, 9); },
       nullptr, 2,
       "the comments are of an unknown sub-version (9)" + At(kEnd) +
           ": they and what follows are not read"},
      {"comments cut short",
       [](std::string& s) {
         // Appends sub-version 1 and a count of 1. The warning offset kEnd + 8 points just past
         // these two fields.
         ms3d::I32(s, 1);
         ms3d::I32(s, 1);
         ms3d::I32(s, 0);
         // This length of 100 outruns the five bytes that follow, so the comment is cut short.
         ms3d::I32(s, 100);
         s += "short";
       },
       nullptr, 2, "the file ends inside the comments" + At(kEnd + 8) + ": not read"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    std::string bytes = ms3d::Bytes(ms3d::Skinned());
    row.Damage(bytes);
    TGLTall3DSMesh scene;
    if (row.Error) {
      try {
        // If the load returns, the row fails. Exceptions other than ModelError are not caught and
        // fail the test.
        Load(scene, bytes);
        ADD_FAILURE() << "loaded";
      } catch (const ModelError& e) {
        EXPECT_EQ(e.TypeName(), row.Error) << e.Message();
        // An offset of -1 means the row checks only the error type.
        if (row.OffsetOrMeshes >= 0) {
          EXPECT_EQ(e.Offset, row.OffsetOrMeshes);
        }
      }
      continue;
    }
    Load(scene, bytes);
    EXPECT_EQ(scene.FNumMeshes, row.OffsetOrMeshes);
    // First the damage itself; what it leads to may follow (a joint cut off
    // leaves its children without their parent).
    ASSERT_FALSE(scene.FWarnings.empty());
    // Only the first warning is compared, because a cut or missing joint can add later warnings
    // about its children.
    EXPECT_EQ(scene.FWarnings[0], row.Warning);
  }
}

// A copy that went through a line-ending conversion: every byte 10 became 13
// 10, so counts and indices run out of step part-way. The load fails or
// warns; it never looks whole.
TEST(Ms3dReader, ALineEndingConversionIsNeverASilentLoad) {
  ms3d::Model m = ms3d::Skinned();
  m.Vertices[3].X = 10;  // 10.0f holds no byte 10; the counts and names do
  // A newline in the name guarantees at least one byte 10 for the conversion to expand.
  m.Groups[0].Name = "Line\nBreak";
  std::string bytes;
  // Each byte 10 gets a 13 inserted before it, so every later offset shifts by one for each
  // earlier newline.
  for (char c : ms3d::Bytes(m)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  TGLTall3DSMesh scene;
  // Either outcome passes: a thrown ModelError, or a load that leaves warnings. A silent clean
  // load fails.
  try {
    Load(scene, bytes);
    EXPECT_FALSE(scene.FWarnings.empty());
  } catch (const ModelError&) {
  }
}

// Every prefix of a valid file, each in a buffer of exactly its size: a
// prefix that lacks part of what every file has fails or warns; the load
// never reads past the end.
TEST(Ms3dReader, EveryPrefixFailsOrWarns) {
  ms3d::Model m = ms3d::Skinned();
  m.Trailing = true;
  m.GroupComment = "c";
  // Extra data on every vertex makes the trailing weight block long, so many prefixes end inside
  // it.
  m.VertexExtra.assign(m.Vertices.size(), {{0, -1, -1}, {50, 50, 0}});
  const std::string full = ms3d::Bytes(m);
  // Core() gives the length of the part every file has. The optional trailing blocks lie past it.
  const size_t core = ms3d::Core(m).size();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    TGLTall3DSMesh scene;
    try {
      Load(scene, full.substr(0, n));
    } catch (const ModelError& e) {
      // Only prefixes cut before the animation data may throw. From kAnimation on, the load must
      // succeed, perhaps with warnings.
      EXPECT_LT(n, kAnimation) << e.Message();
      EXPECT_TRUE(e.TypeName() == "StreamReadError" || e.TypeName() == "FormatError");
      continue;
    }
    // Prefixes from core on lack only optional blocks, so they may load without a warning.
    if (n < core) {
      EXPECT_FALSE(scene.FWarnings.empty());
    }
    // Even a partial load must leave no null mesh pointers.
    for (const TGL3DSMesh* mesh : scene.FMesh) ASSERT_NE(mesh, nullptr);
  }
}

TEST(Ms3dReader, StreamEntryReadsFromThePosition) {
  const std::string bytes = ms3d::Bytes(ms3d::Skinned());
  // Four junk bytes precede the file, and reading starts past them at position 4.
  TByteStream stream("junk" + bytes);
  stream.SetPosition(4);
  TGLTall3DSMesh scene;
  scene.LoadMS3DFromStream(stream);
  // The reader must consume exactly to the end, and the two meshes and one skeleton must match a
  // whole load.
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(scene.FNumMeshes, 2);
  EXPECT_EQ(scene.FSkeleton.size(), 1u);
}

}  // namespace
