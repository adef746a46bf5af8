// Reader of MilkShape 3D binary files (".ms3d").
//
// Layout (little-endian, no padding): the id "MS3D000000" and a 32-bit
// version (3 or 4); vertices, triangles, groups and materials, each list after
// a 16-bit count; the frame rate, the current time and the frame count; the
// joints with their rotation and translation keys. Files of newer versions go
// on with optional blocks, each after a 32-bit sub-version: comments, vertex
// weights, joint colours and model extras. A file that ends after its joints
// is complete.
//
// The scene is the one the MilkShape ASCII reader gives for the same model
// (readers/reader_msa.cpp): one mesh per group, named after it, its faces in
// the group's order; the vertices a group's triangles use, in file order,
// with their bone; per-corner normals as a list of the distinct normals and
// an index per corner; V flipped (TV = 1 - t); materials stored field by field
// as that reader stores them; the skeleton's bind pose and keys, then the
// skinning set-up. The binary keeps a texture coordinate per corner where the
// text keeps one per vertex: a vertex whose corners disagree becomes one mesh
// vertex per coordinate (in order of first use), so no corner loses its
// coordinate. Key times are seconds: a key's frame is time x frame rate, Time
// the nearest whole frame and FrameFraction the rest. Beyond the text format:
// smoothing groups (FSmoothingGroup, group n as bit n - 1) and up to four
// weighted bones per vertex (FBoneWeights).
//
// Bad input, checked before anything is built or sized:
// - no id, or a version other than 3 and 4: FormatError;
// - vertices, triangles, groups or materials cut short: StreamReadError at
//   the offset of the record (or count) that does not fit;
// - a vertex index, triangle index or material index that names nothing:
//   RangeError at the offset of the index;
// - a file that ends in its animation data or joints loads the joints that
//   are whole, a damaged optional block is passed over, a triangle listed
//   twice is kept where it was listed first, triangles in no group are left
//   out, a parent name that no joint has makes a root: each with a warning in
//   the scene's FWarnings;
// - joints whose parent links loop: RangeError (TGLSkeleton::LinkBones).
// Each triangle is built once at most, so what a file makes the scene hold
// is bounded by its counts, whatever its group lists repeat.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "modellib/checked.h"
#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/byte_cursor.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

constexpr char kId[] = "MS3D000000";
constexpr size_t kIdBytes = 10;
constexpr size_t kVertexBytes = 15;    // flags, X, Y, Z, bone, reference count
constexpr size_t kTriangleBytes = 70;  // flags, 3 indices, 3 normals, 3 s, 3 t, smoothing, group
constexpr size_t kGroupBytes = 36;     // flags, name, count, material: a group of no triangles
constexpr size_t kMaterialBytes = 361;
constexpr size_t kAnimationBytes = 12;  // frame rate, current time, frame count
constexpr size_t kJointBytes = 93;      // flags, names, rotation, position, key counts
constexpr size_t kKeyBytes = 16;        // time, X, Y, Z
constexpr size_t kNameBytes = 32;
constexpr size_t kFileNameBytes = 128;

template <typename E>
[[noreturn]] void Fail(size_t offset) {
  E error;
  error.Offset = static_cast<int64_t>(offset);
  throw error;
}

// A fixed-size name field: up to its first zero byte, or all of it.
std::string FixedName(const uint8_t* p, size_t size) {
  const void* zero = std::memchr(p, 0, size);
  const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : size;
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::string At(size_t offset) {
  return " (at byte " + std::to_string(offset) + ")";
}

struct TGroup {
  std::string Name;
  const uint8_t* Indices = nullptr;  // Count 16-bit triangle indices
  size_t Count = 0;
  size_t Offset = 0;  // of the group's record
  int32_t Material = -1;
};

struct TJoint {
  const uint8_t* Record = nullptr;
  size_t Offset = 0;
  size_t RotationKeys = 0;
  size_t TranslationKeys = 0;
};

// What the file holds, found and checked before anything is built.
struct TLayout {
  const uint8_t* Vertices = nullptr;
  size_t NumVertices = 0;
  const uint8_t* Triangles = nullptr;
  size_t NumTriangles = 0;
  std::vector<TGroup> Groups;
  const uint8_t* Materials = nullptr;
  size_t NumMaterials = 0;
  bool HasAnimation = false;
  float FramesPerSecond = 0;
  float CurrentTime = 0;
  int32_t TotalFrames = 0;
  std::vector<TJoint> Joints;
  // Vertex extra data: NumVertices records of WeightStride bytes (0: none).
  const uint8_t* Weights = nullptr;
  size_t WeightStride = 0;
};

class TMs3dReader {
 public:
  TMs3dReader(TGLTall3DSMesh& scene, std::span<const uint8_t> bytes) : FScene(scene), FIn(bytes) {}

  void Read() {
    ReadLayout();
    BuildMaterials();
    BuildMeshes();
    BuildSkeleton();
  }

 private:
  void Require(size_t count, size_t offset) const {
    if (count > FIn.Left()) Fail<StreamReadError>(offset);
  }
  void Warn(std::string message) { FScene.FWarnings.push_back(std::move(message)); }

  // A 16-bit count of records of `bytes` each that must all be there.
  size_t Count(size_t bytes) {
    const size_t at = FIn.Offset();
    Require(2, at);
    const size_t n = FIn.U16();
    Require(n * bytes, at);
    return n;
  }

  void ReadLayout() {
    Require(kIdBytes + 4, 0);
    if (std::memcmp(FIn.Here(), kId, kIdBytes) != 0)
      throw FormatError("not a MilkShape 3D file: it does not begin with \"MS3D000000\"");
    FIn.Take(kIdBytes);
    const int32_t version = FIn.I32();
    if (version != 3 && version != 4)
      throw FormatError("MilkShape 3D version " + std::to_string(version) +
                        " is not supported (versions 3 and 4 are)");
    FScene.FVersion = version;

    FL.NumVertices = Count(kVertexBytes);
    FL.Vertices = FIn.Take(FL.NumVertices * kVertexBytes);

    FL.NumTriangles = Count(kTriangleBytes);
    FL.Triangles = FIn.Take(FL.NumTriangles * kTriangleBytes);
    for (size_t t = 0; t < FL.NumTriangles; ++t) {
      const uint8_t* p = FL.Triangles + t * kTriangleBytes + 2;
      for (size_t j = 0; j < 3; ++j, p += 2) {
        if (LoadU16(p) >= FL.NumVertices) Fail<RangeError>(static_cast<size_t>(p - FIn.Base()));
      }
    }

    const size_t groups = Count(kGroupBytes);
    FL.Groups.reserve(groups);
    for (size_t g = 0; g < groups; ++g) {
      TGroup group;
      group.Offset = FIn.Offset();
      Require(kGroupBytes - 1, group.Offset);
      FIn.Take(1);
      group.Name = FixedName(FIn.Take(kNameBytes), kNameBytes);
      group.Count = FIn.U16();
      Require(group.Count * 2 + 1, group.Offset);
      group.Indices = FIn.Take(group.Count * 2);
      for (size_t k = 0; k < group.Count; ++k) {
        const uint8_t* p = group.Indices + 2 * k;
        if (LoadU16(p) >= FL.NumTriangles) Fail<RangeError>(static_cast<size_t>(p - FIn.Base()));
      }
      FGroupMaterialOffsets.push_back(FIn.Offset());
      group.Material = static_cast<int8_t>(*FIn.Take(1));
      FL.Groups.push_back(std::move(group));
    }

    FL.NumMaterials = Count(kMaterialBytes);
    FL.Materials = FIn.Take(FL.NumMaterials * kMaterialBytes);
    for (size_t g = 0; g < FL.Groups.size(); ++g) {
      const int32_t m = FL.Groups[g].Material;
      if (m < -1 || m >= static_cast<int32_t>(FL.NumMaterials))
        Fail<RangeError>(FGroupMaterialOffsets[g]);
    }

    ReadAnimation();
    if (FL.HasAnimation) ReadJoints();
    if (FOptionalFollows) ReadOptionalBlocks();
  }

  void ReadAnimation() {
    if (!FIn.Has(kAnimationBytes)) {
      Warn("the file ends before its animation data" + At(FIn.Offset()) +
           ": it has no joints");
      return;
    }
    FL.HasAnimation = true;
    FL.FramesPerSecond = FIn.F32();
    FL.CurrentTime = FIn.F32();
    FL.TotalFrames = FIn.I32();
    FSecondsToFrames = FL.FramesPerSecond;
    if (!(FSecondsToFrames > 0) || !std::isfinite(FSecondsToFrames)) {
      Warn("the frame rate is not a positive number: key times are taken as frames");
      FSecondsToFrames = 1;
    }
  }

  void ReadJoints() {
    if (!FIn.Has(2)) {
      Warn("the file ends before its joint count" + At(FIn.Offset()) + ": it has no joints");
      return;
    }
    const size_t joints = FIn.U16();
    FL.Joints.reserve(std::min(joints, FIn.Left() / kJointBytes));
    for (size_t j = 0; j < joints; ++j) {
      TJoint joint;
      joint.Offset = FIn.Offset();
      bool whole = FIn.Has(kJointBytes);
      if (whole) {
        joint.Record = FIn.Here();
        joint.RotationKeys = LoadU16(joint.Record + kJointBytes - 4);
        joint.TranslationKeys = LoadU16(joint.Record + kJointBytes - 2);
        whole = FIn.Has(kJointBytes + (joint.RotationKeys + joint.TranslationKeys) * kKeyBytes);
      }
      if (!whole) {
        Warn("the file ends inside joint " + std::to_string(j) + " of " + std::to_string(joints) +
             At(joint.Offset) + ": the joints before it are loaded");
        return;
      }
      FIn.Take(kJointBytes);
      const uint8_t* keys = FIn.Take((joint.RotationKeys + joint.TranslationKeys) * kKeyBytes);
      // A key time that makes no frame number refuses the file before
      // anything is built from it.
      for (size_t k = 0; k < joint.RotationKeys + joint.TranslationKeys; ++k) {
        const uint8_t* key = keys + k * kKeyBytes;
        try {
          Frame(LoadF32(key));
        } catch (ModelError& error) {
          error.AtOffset(static_cast<int64_t>(key - FIn.Base()));
          throw;
        }
      }
      FL.Joints.push_back(joint);
    }
    FOptionalFollows = true;
  }

  // The optional blocks after the joints. Each is read only when it is whole
  // and of a sub-version this reader knows; otherwise the rest of the file is
  // passed over with a warning (what came before stays loaded).
  void ReadOptionalBlocks() {
    if (FIn.AtEnd()) return;
    auto subVersion = [&](const char* block, int32_t lowest, int32_t highest, int32_t* version) {
      const size_t at = FIn.Offset();
      if (!FIn.Has(4)) {
        Warn(std::string("the file ends inside the ") + block + At(at) + ": not read");
        return false;
      }
      *version = FIn.I32();
      if (*version < lowest || *version > highest) {
        Warn(std::string("the ") + block + " are of an unknown sub-version (" +
             std::to_string(*version) + ")" + At(at) + ": they and what follows are not read");
        return false;
      }
      return true;
    };
    auto skip = [&](const char* block, size_t count, size_t at) {
      if (!FIn.Has(count)) {
        Warn(std::string("the file ends inside the ") + block + At(at) + ": not read");
        return false;
      }
      FIn.Take(count);
      return true;
    };

    int32_t version = 0;
    if (!subVersion("comments", 1, 1, &version)) return;
    // Group, material and joint comments, then the model comment (a count
    // of 0 or 1): each comment an index, a 32-bit length and the text.
    for (int list = 0; list < 4; ++list) {
      const size_t at = FIn.Offset();
      if (!FIn.Has(4)) {
        Warn("the file ends inside the comments" + At(at) + ": not read");
        return;
      }
      const int32_t count = FIn.I32();
      if (count < 0 || static_cast<size_t>(count) > FIn.Left() / 8) {
        Warn("the comments hold a count that the file cannot hold" + At(at) +
             ": they and what follows are not read");
        return;
      }
      for (int32_t c = 0; c < count; ++c) {
        const size_t commentAt = FIn.Offset();
        if (!skip("comments", 8, commentAt)) return;
        const int32_t length = LoadI32(FIn.Here() - 4);
        if (length < 0) {
          Warn("a comment has a negative length" + At(commentAt) +
               ": it and what follows are not read");
          return;
        }
        if (!skip("comments", static_cast<size_t>(length), commentAt)) return;
      }
    }
    if (FIn.AtEnd()) return;

    const size_t weightsAt = FIn.Offset();
    if (!subVersion("vertex weights", 1, 3, &version)) return;
    const size_t stride = version == 1 ? 6 : version == 2 ? 10 : 14;
    if (!FIn.Has(FL.NumVertices * stride)) {
      Warn("the file ends inside the vertex weights" + At(weightsAt) + ": not read");
      return;
    }
    FL.Weights = FIn.Take(FL.NumVertices * stride);
    FL.WeightStride = stride;
    if (FIn.AtEnd()) return;

    if (!subVersion("joint colours", 1, 1, &version)) return;
    if (!skip("joint colours", FL.Joints.size() * 12, FIn.Offset())) return;
    if (FIn.AtEnd()) return;

    if (!subVersion("model extras", 1, 1, &version)) return;
    skip("model extras", 12, FIn.Offset());
  }

  // The frame of a key time in seconds.
  float Frame(float seconds) const {
    const float frame = seconds * FSecondsToFrames;
    RoundToWhole(frame);
    return frame;
  }
  // The nearest whole frame, halves to even; RangeError when there is none
  // in the 32-bit range.
  static int32_t RoundToWhole(float frame) {
    if (!std::isfinite(frame) || std::fabs(frame) >= 2147483520.0f) throw RangeError();
    return static_cast<int32_t>(std::nearbyint(frame));
  }

  void BuildMaterials() {
    const size_t n = FL.NumMaterials;
    FScene.FNumMaterials = static_cast<int32_t>(n);
    FScene.FMaterial.assign(n, nullptr);
    for (size_t j = 0; j < n; ++j) {
      auto* material = new TGL3DSMaterial(&FScene);
      FScene.FMaterial[j] = material;
      const uint8_t* p = FL.Materials + j * kMaterialBytes;
      material->FName = FixedName(p, kNameBytes);
      p += kNameBytes;
      auto f = [&](size_t index) { return LoadF32(p + 4 * index); };
      // Ambient, diffuse, specular and emissive colours of four floats each,
      // shininess, transparency: kept as the ASCII reader keeps the same
      // lines (the diffuse alpha is the opacity, the transparency value the
      // strength; emissive and shininess are not kept).
      material->FAmbR = f(0), material->FAmbG = f(1), material->FAmbB = f(2);
      material->FIsAmbient = material->FAmbR != 0;
      material->FDifR = f(4), material->FDifG = f(5), material->FDifB = f(6);
      material->FTransparency = f(7);
      material->FIsDiffuse = material->FDifR != 0;
      material->FSpcR = f(8), material->FSpcG = f(9), material->FSpcB = f(10);
      material->FIsSpecular = material->FSpcR != 0;
      material->FBumpMapStrength = f(17);
      p += 18 * 4 + 1;  // the colours, shininess, transparency and mode
      material->FFileName = FixedName(p, kFileNameBytes);
      if (!material->FFileName.empty()) material->FHasTextureMap = true;
      material->FBumpMapFileName = FixedName(p + kFileNameBytes, kFileNameBytes);
      if (!material->FBumpMapFileName.empty()) material->FHasBumpMap = true;
    }
  }

  const uint8_t* Triangle(size_t t) const { return FL.Triangles + t * kTriangleBytes; }
  const uint8_t* Vertex(size_t v) const { return FL.Vertices + v * kVertexBytes; }

  void BuildMeshes() {
    const size_t M = FL.Groups.size();
    FScene.FNumMeshes = static_cast<int32_t>(M);
    FScene.FMesh.assign(M, nullptr);
    FScene.FRenderOrder.resize(M);
    for (size_t i = 0; i < M; ++i) FScene.FRenderOrder[i] = static_cast<int32_t>(i);
    const std::vector<TVertexWeights> weights = FileVertexWeights();

    std::vector<bool> listed(FL.NumTriangles, false);
    size_t repeated = 0, firstRepeatAt = 0;
    std::vector<uint16_t> kept;
    for (size_t i = 0; i < M; ++i) {
      const TGroup& group = FL.Groups[i];
      kept.clear();
      for (size_t k = 0; k < group.Count; ++k) {
        const uint16_t t = LoadU16(group.Indices + 2 * k);
        if (listed[t]) {
          if (repeated++ == 0) firstRepeatAt = static_cast<size_t>(group.Indices + 2 * k - FIn.Base());
          continue;
        }
        listed[t] = true;
        kept.push_back(t);
      }
      auto* mesh = new TGL3DSMesh(&FScene);
      FScene.FMesh[i] = mesh;
      BuildMesh(*mesh, group, kept, weights);
    }
    if (repeated > 0) {
      Warn(std::to_string(repeated) + " triangle " + (repeated == 1 ? "entry repeats" : "entries repeat") +
           " a triangle listed before" + At(firstRepeatAt) + ": each triangle is kept where it is first listed");
    }
    const size_t unlisted = static_cast<size_t>(std::count(listed.begin(), listed.end(), false));
    if (unlisted > 0) {
      Warn(std::to_string(unlisted) + (unlisted == 1 ? " triangle belongs" : " triangles belong") +
           " to no group and " + (unlisted == 1 ? "is" : "are") + " not loaded");
    }

    for (TGL3DSMesh* mesh : FScene.FMesh) {
      if (mesh->FNumIndices > 0) mesh->CalcFaceNormals();
    }
    FScene.CalculateSize();
    FScene.CalculateRenderOrder();
    for (TGL3DSMaterial* material : FScene.FMaterial) material->UpdateTexture();
  }

  // One mesh vertex per distinct (file vertex, texture coordinate) its
  // corners use, ordered by file vertex and then by first use; one normal per
  // distinct normal, in order of first use. Sorting keeps the time n log n
  // whatever the file repeats.
  void BuildMesh(TGL3DSMesh& mesh, const TGroup& group, const std::vector<uint16_t>& triangles,
                 const std::vector<TVertexWeights>& weights) {
    mesh.FName = group.Name;
    const int32_t m = group.Material;
    mesh.FMatName.assign(1, m == -1 ? std::string() : FScene.FMaterial[static_cast<size_t>(m)]->FName);
    const size_t T = triangles.size();
    const size_t corners = 3 * T;

    struct TCorner {
      uint32_t Key[3];  // file vertex and coordinate bits, or the normal's bits
      uint32_t Index;   // the corner, 3 x face + j
    };
    auto byKey = [](const TCorner& a, const TCorner& b) {
      return std::tie(a.Key[0], a.Key[1], a.Key[2], a.Index) <
             std::tie(b.Key[0], b.Key[1], b.Key[2], b.Index);
    };
    auto sameKey = [](const TCorner& a, const TCorner& b) {
      return a.Key[0] == b.Key[0] && a.Key[1] == b.Key[1] && a.Key[2] == b.Key[2];
    };
    // Corners sorted by key; runs of equal keys become one entry each, given
    // in `order` by (orderKey, first corner). Returns the entries' first
    // corners in that order and fills `entryOf` per corner.
    auto distinct = [&](std::vector<TCorner>& list, bool byVertexFirst,
                        std::vector<uint32_t>& entryOf) {
      std::sort(list.begin(), list.end(), byKey);
      struct TRun {
        uint32_t Vertex, First;
        size_t Begin, End;
      };
      std::vector<TRun> runs;
      for (size_t k = 0; k < list.size();) {
        size_t e = k + 1;
        while (e < list.size() && sameKey(list[e], list[k])) ++e;
        runs.push_back({byVertexFirst ? list[k].Key[0] : 0, list[k].Index, k, e});
        k = e;
      }
      std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) {
        return std::tie(a.Vertex, a.First) < std::tie(b.Vertex, b.First);
      });
      std::vector<uint32_t> firsts(runs.size());
      for (size_t r = 0; r < runs.size(); ++r) {
        firsts[r] = runs[r].First;
        for (size_t k = runs[r].Begin; k < runs[r].End; ++k)
          entryOf[list[k].Index] = static_cast<uint32_t>(r);
      }
      return firsts;
    };
    auto corner = [&](size_t c) { return Triangle(triangles[c / 3]); };

    std::vector<uint32_t> vertexOf(corners), normalOf(corners);
    std::vector<uint32_t> vertexFirst, normalFirst;
    {
      std::vector<TCorner> list(corners);
      for (size_t c = 0; c < corners; ++c) {
        const uint8_t* p = corner(c);
        const size_t j = c % 3;
        list[c] = {{LoadU16(p + 2 + 2 * j), LoadU32(p + 44 + 4 * j), LoadU32(p + 56 + 4 * j)},
                   static_cast<uint32_t>(c)};
      }
      vertexFirst = distinct(list, true, vertexOf);
      for (size_t c = 0; c < corners; ++c) {
        const uint8_t* p = corner(c) + 8 + 12 * (c % 3);
        list[c] = {{LoadU32(p), LoadU32(p + 4), LoadU32(p + 8)}, static_cast<uint32_t>(c)};
      }
      normalFirst = distinct(list, false, normalOf);
    }
    // The mesh's indices are 16-bit.
    if (vertexFirst.size() > 65536 || normalFirst.size() > 65536) Fail<RangeError>(group.Offset);

    const size_t V = vertexFirst.size();
    mesh.FNumVertex = static_cast<int32_t>(V);
    mesh.FVertex.resize(V);
    mesh.FMapping.resize(V);
    mesh.FBoneID.resize(V);
    if (!weights.empty()) mesh.FBoneWeights.resize(V);
    for (size_t k = 0; k < V; ++k) {
      const size_t c = vertexFirst[k];
      const uint8_t* t = corner(c);
      const uint16_t v = LoadU16(t + 2 + 2 * (c % 3));
      const uint8_t* p = Vertex(v);
      mesh.FVertex[k] = {LoadF32(p + 1), LoadF32(p + 5), LoadF32(p + 9)};
      mesh.FMapping[k].TU = LoadF32(t + 44 + 4 * (c % 3));
      mesh.FMapping[k].TV = static_cast<float>(1.0L - LoadF32(t + 56 + 4 * (c % 3)));
      mesh.FBoneID[k] = static_cast<int8_t>(p[13]);
      if (!weights.empty()) mesh.FBoneWeights[k] = weights[v];
    }
    mesh.FVNormal.resize(normalFirst.size());
    for (size_t k = 0; k < normalFirst.size(); ++k) {
      const size_t c = normalFirst[k];
      const uint8_t* p = corner(c) + 8 + 12 * (c % 3);
      mesh.FVNormal[k] = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
    }

    mesh.FNumIndices = static_cast<int32_t>(corners);
    mesh.FIndices.resize(corners);
    mesh.FNormalIndices.resize(corners);
    for (size_t c = 0; c < corners; ++c) {
      mesh.FIndices[c] = static_cast<uint16_t>(vertexOf[c]);
      mesh.FNormalIndices[c] = static_cast<uint16_t>(normalOf[c]);
    }
    if (T > 0) mesh.FMatID.assign(T, m == -1 ? kNoMaterial : static_cast<uint16_t>(m));
    mesh.FSmoothingGroup.resize(T);
    for (size_t f = 0; f < T; ++f) {
      const uint8_t group = Triangle(triangles[f])[68];
      mesh.FSmoothingGroup[f] = group >= 1 && group <= 32 ? uint32_t{1} << (group - 1) : 0;
    }
  }

  // The bones and shares of every file vertex, from the vertex extra data;
  // empty when the file has none or no joints. The first share belongs to
  // the vertex's own bone, the next two to the first two extra bones, the
  // rest of 100 to the third; all three zero: the own bone alone. Bones that
  // name no joint lose their share, the others are scaled to add up to 1.
  std::vector<TVertexWeights> FileVertexWeights() {
    std::vector<TVertexWeights> result;
    if (!FL.Weights || FL.Joints.empty()) return result;
    result.resize(FL.NumVertices);
    const int32_t joints = static_cast<int32_t>(FL.Joints.size());
    size_t unknown = 0;
    for (size_t v = 0; v < FL.NumVertices; ++v) {
      const uint8_t* e = FL.Weights + v * FL.WeightStride;
      int32_t bones[4] = {static_cast<int8_t>(Vertex(v)[13]), static_cast<int8_t>(e[0]),
                          static_cast<int8_t>(e[1]), static_cast<int8_t>(e[2])};
      int32_t shares[4] = {e[3], e[4], e[5], 0};
      if (shares[0] + shares[1] + shares[2] == 0) {
        shares[0] = 100;
      } else {
        shares[3] = std::max(0, 100 - shares[0] - shares[1] - shares[2]);
      }
      TVertexWeights& w = result[v];
      int32_t total = 0;
      size_t used = 0;
      for (size_t i = 0; i < 4; ++i) {
        if (shares[i] == 0 || bones[i] == -1) continue;
        if (bones[i] < 0 || bones[i] >= joints) {
          ++unknown;
          continue;
        }
        size_t slot = 0;
        while (slot < used && w.Bone[slot] != bones[i]) ++slot;
        if (slot == used) w.Bone[used++] = bones[i];
        w.Weight[slot] += static_cast<float>(shares[i]);
        total += shares[i];
      }
      for (size_t i = 0; i < used; ++i) w.Weight[i] /= static_cast<float>(total);
    }
    if (unknown > 0) {
      Warn(std::to_string(unknown) + " vertex " + (unknown == 1 ? "weight names" : "weights name") +
           " a joint the file does not have: left out");
    }
    return result;
  }

  void BuildSkeleton() {
    if (FL.Joints.empty()) return;
    FScene.FLoadSkeleton = true;
    FScene.FNumSkeletons = CheckedAdd<int32_t>(FScene.FNumSkeletons, 1);
    FScene.FSkeleton.resize(static_cast<size_t>(FScene.FNumSkeletons), nullptr);
    auto* skeleton = new TGLSkeleton(&FScene);
    FScene.FSkeleton.back() = skeleton;
    skeleton->FName = FScene.FName;
    skeleton->FBVHKeys = false;
    skeleton->FFrameTime = FL.FramesPerSecond == FSecondsToFrames ? 1.0 / FL.FramesPerSecond : 0;
    skeleton->FNumFrames = FL.TotalFrames;
    skeleton->FCurrentFrame =
        std::isfinite(FL.CurrentTime) && std::fabs(FL.CurrentTime) < 2147483520.0f
            ? static_cast<int32_t>(std::nearbyint(FL.CurrentTime))
            : 0;
    const size_t B = FL.Joints.size();
    skeleton->FNumBones = static_cast<int32_t>(B);
    skeleton->FBone.assign(B, nullptr);
    for (size_t i = 0; i < B; ++i) {
      const TJoint& joint = FL.Joints[i];
      auto* bone = new TGL3DSBone(skeleton);
      skeleton->FBone[i] = bone;
      const uint8_t* p = joint.Record + 1;
      bone->FName = FixedName(p, kNameBytes);
      bone->FParentName = FixedName(p + kNameBytes, kNameBytes);
      p += 2 * kNameBytes;
      bone->FRotate = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
      bone->FTranslate = {LoadF32(p + 12), LoadF32(p + 16), LoadF32(p + 20)};
      // Rotation keys come first in this format.
      const uint8_t* keys = joint.Record + kJointBytes;
      bone->FNumRotateFrames = static_cast<int32_t>(joint.RotationKeys);
      bone->FRotateFrame.resize(joint.RotationKeys);
      for (TKeyFrame& key : bone->FRotateFrame) keys = ReadKey(keys, key);
      bone->FNumTranslateFrames = static_cast<int32_t>(joint.TranslationKeys);
      bone->FTranslateFrame.resize(joint.TranslationKeys);
      for (TKeyFrame& key : bone->FTranslateFrame) keys = ReadKey(keys, key);
    }
    const std::vector<int32_t> parents = skeleton->ParentsByName();
    for (size_t i = 0; i < B; ++i) {
      if (parents[i] < 0 && !skeleton->FBone[i]->FParentName.empty()) {
        Warn("joint " + std::to_string(i) + " names a parent that no joint has" +
             At(FL.Joints[i].Offset) + ": it is taken as a root");
      }
    }
    skeleton->LinkBones(parents);
    FScene.InitSkin();
  }

  const uint8_t* ReadKey(const uint8_t* p, TKeyFrame& key) const {
    const float frame = Frame(LoadF32(p));
    key.Time = RoundToWhole(frame);
    key.FrameFraction = frame - static_cast<float>(key.Time);
    key.Value = {LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12)};
    return p + kKeyBytes;
  }

  TGLTall3DSMesh& FScene;
  TByteCursor FIn;
  TLayout FL;
  std::vector<size_t> FGroupMaterialOffsets;
  float FSecondsToFrames = 1;
  bool FOptionalFollows = false;
};

}  // namespace

void TGLTall3DSMesh::LoadMS3DFromFile(const std::string& FileName) {
  FType = MeshMS3D;
  const TByteBuffer file = FileBytes(FileName);
  LoadMS3DFromBytes(file.Bytes());
}

void TGLTall3DSMesh::LoadMS3DFromStream(TByteStream& Stream) {
  // Read in place, from the stream's position to its end, which it is left at.
  const std::string_view rest = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadMS3DFromBytes(AsBytes(rest));
}

void TGLTall3DSMesh::LoadMS3DFromBytes(std::span<const uint8_t> Bytes) {
  TMs3dReader(*this, Bytes).Read();
}
