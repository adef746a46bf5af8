/*
 * Poses a skeleton's bones at a frame and carries mesh vertices and directions along with them.
 * BoneMotion turns each bone's raw key lists into translation and quaternion keys sorted by frame.
 * LocalTransformAt interpolates those keys, linearly for translation and by slerp for rotation,
 * holding the end keys outside the track. TSkeletonPoser then composes the local matrices parents
 * first into one CLSMatrix per bone. TMeshSkin splits a mesh's vertices into runs that share one
 * bone, plus blends for weighted vertices, and maps each rest vertex by pose(b) · inverse(bind(b))
 * · bone-to-model(b), composing in double precision and handing results out as floats.
 */
#include "modellib/skeleton/pose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// A 4 x 4 affine matrix in double precision, stored as CLSMatrix stores its
// floats (column by column).
struct TMat {
  // Element row r, column c sits at m[4c + r]. Multiply and Apply never read the bottom row, so it
  // only matters when copied out through ToCLS.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Affine product a·b. Only the top three rows are computed and r keeps the identity's bottom row.
// The translation column is a's 3 x 3 times b's translation, plus a's translation.
TMat Multiply(const TMat& a, const TMat& b) {
  TMat r;
  for (int k = 0; k < 3; ++k) {
    for (int row = 0; row < 3; ++row) {
      r.m[4 * k + row] =
          a.m[row] * b.m[4 * k] + a.m[4 + row] * b.m[4 * k + 1] + a.m[8 + row] * b.m[4 * k + 2];
    }
  }
  for (int row = 0; row < 3; ++row) {
    r.m[12 + row] =
        a.m[row] * b.m[12] + a.m[4 + row] * b.m[13] + a.m[8 + row] * b.m[14] + a.m[12 + row];
  }
  return r;
}

// The inverse of a rotation-and-translation matrix.
TMat RigidInverse(const TMat& a) {
  TMat r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) r.m[4 * col + row] = a.m[4 * row + col];
  }
  // The translation is -Rᵀ t, with Rᵀ read from r's columns just written. This holds only when a's
  // 3 x 3 is orthonormal; a scaled matrix would get a wrong inverse.
  for (int row = 0; row < 3; ++row) {
    r.m[12 + row] = -(r.m[row] * a.m[12] + r.m[4 + row] * a.m[13] + r.m[8 + row] * a.m[14]);
  }
  return r;
}

// Rotation matrix of a unit quaternion (not renormalized here), with the translation in column 3.
// For example, q = (0, 0, √½, √½) gives m[0] = 0 and m[1] = 1, so +X maps to +Y: a quarter turn
// about Z.
TMat FromTransform(const TBoneTransform& t) {
  const TQuatd& q = t.Rotation;
  const double xx = q.X * q.X, yy = q.Y * q.Y, zz = q.Z * q.Z;
  const double xy = q.X * q.Y, xz = q.X * q.Z, yz = q.Y * q.Z;
  const double wx = q.W * q.X, wy = q.W * q.Y, wz = q.W * q.Z;
  TMat r;
  r.m[0] = 1 - 2 * (yy + zz), r.m[1] = 2 * (xy + wz), r.m[2] = 2 * (xz - wy);
  r.m[4] = 2 * (xy - wz), r.m[5] = 1 - 2 * (xx + zz), r.m[6] = 2 * (yz + wx);
  r.m[8] = 2 * (xz + wy), r.m[9] = 2 * (yz - wx), r.m[10] = 1 - 2 * (xx + yy);
  r.m[12] = t.Translation.X, r.m[13] = t.Translation.Y, r.m[14] = t.Translation.Z;
  return r;
}

TMat FromCLS(const CLSMatrix& c) {
  TMat r;
  for (int i = 0; i < 16; ++i) r.m[i] = c.m_Matrix[i];
  // Forcing the bottom row to 0 0 0 1 makes every copied CLSMatrix affine, whatever it held there.
  r.m[3] = r.m[7] = r.m[11] = 0, r.m[15] = 1;
  return r;
}

CLSMatrix ToCLS(const TMat& a) {
  CLSMatrix c;
  for (int i = 0; i < 16; ++i) c.m_Matrix[i] = static_cast<float>(a.m[i]);
  return c;
}

TVec3d Apply(const TMat& a, const TVec3d& p) {
  return {a.m[0] * p.X + a.m[4] * p.Y + a.m[8] * p.Z + a.m[12],
          a.m[1] * p.X + a.m[5] * p.Y + a.m[9] * p.Z + a.m[13],
          a.m[2] * p.X + a.m[6] * p.Y + a.m[10] * p.Z + a.m[14]};
}

// Hamilton product. Rotating a vector by a·b applies b first, then a.
TQuatd Multiply(const TQuatd& a, const TQuatd& b) {
  return {
      a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y, a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
      a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W, a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z};
}

TQuatd Normalized(const TQuatd& q) {
  const double n = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
  // A zero, NaN or infinite norm yields the default TQuatd instead of a division that would spread
  // NaN.
  if (!(n > 0) || !std::isfinite(n)) return {};
  return {q.X / n, q.Y / n, q.Z / n, q.W / n};
}

double Dot(const TQuatd& a, const TQuatd& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
}

// Rotation by `radians` about axis 0 (X), 1 (Y) or 2 (Z).
TQuatd AxisQuat(int axis, double radians) {
  // Half angles: π/2 about Z gives (0, 0, sin π/4, cos π/4).
  const double s = std::sin(radians / 2), c = std::cos(radians / 2);
  TQuatd q{0, 0, 0, c};
  (axis == 0 ? q.X : axis == 1 ? q.Y : q.Z) = s;
  return q;
}

// The axes of a BVH bone's rotation channels, in the order they stand.
void ChannelOrder(int32_t channelType, int axes[3]) {
  auto set = [&](int a, int b, int c) { axes[0] = a, axes[1] = b, axes[2] = c; };
  // The translate bit is masked off, so a bone with or without translation channels gets the same
  // rotation order.
  switch (channelType & ~ChannelTypeTranslate) {
    case ChannelTypeRXYZ:
      return set(0, 1, 2);
    case ChannelTypeRYZX:
      return set(1, 2, 0);
    case ChannelTypeRZYX:
      return set(2, 1, 0);
    case ChannelTypeRXZY:
      return set(0, 2, 1);
    case ChannelTypeRYXZ:
      return set(1, 0, 2);
    default:  // ChannelTypeRZXY, and the format's usual order for lists of no known order
      return set(2, 0, 1);
  }
}

TVec3d Vec(const T3DPoint& p) {
  return {p.X, p.Y, p.Z};
}

// The frame a key stands at: its whole frame and the fraction beside it (a
// fraction that is not finite counts as none).
double ExactFrame(const TKeyFrame& key) {
  const double fraction = std::isfinite(key.FrameFraction) ? key.FrameFraction : 0.0;
  return key.Time + fraction;
}

// Indices of the keys that count, by exact frame, the last of equal frames
// kept: two keys that share a whole frame but not their fractions both count.
std::vector<size_t> CleanTrack(const std::vector<TKeyFrame>& keys, bool framesReadOnly) {
  // When the flag is set, keys whose whole frame is below 1 are left out before sorting.
  std::vector<size_t> order;
  order.reserve(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    if (!framesReadOnly || keys[k].Time >= 1) order.push_back(k);
  }
  // The sort is stable, so keys at equal frames keep their file order and the merge below keeps
  // the later one. For example, keys at frames 2, 1, 2 sort to indices 1, 0, 2, and the result is
  // [1, 2].
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return ExactFrame(keys[a]) < ExactFrame(keys[b]); });
  std::vector<size_t> kept;
  kept.reserve(order.size());
  for (size_t k : order) {
    // Exact equality. Afterwards each kept frame is strictly greater than the one before, so no
    // segment that LocalTransformAt divides by has zero length.
    if (!kept.empty() && ExactFrame(keys[kept.back()]) == ExactFrame(keys[k])) {
      kept.back() = k;
    } else {
      kept.push_back(k);
    }
  }
  return kept;
}

template <typename Key>
size_t SegmentOf(const std::vector<Key>& keys, double frame) {
  // The last key at or before the frame; the caller has handled the ends.
  auto it = std::upper_bound(keys.begin(), keys.end(), frame,
                             [](double f, const Key& k) { return f < k.Frame; });
  // Example: with key frames 0, 10, 20 and frame 15, upper_bound stops at index 2, giving segment
  // 1. Because the caller keeps the frame strictly inside, the result lies in [0, size - 2].
  return static_cast<size_t>(it - keys.begin()) - 1;
}

std::vector<CLSMatrix> ToCLS(const std::vector<TMat>& matrices) {
  std::vector<CLSMatrix> result;
  result.reserve(matrices.size());
  for (const TMat& m : matrices) result.push_back(ToCLS(m));
  return result;
}

}  // namespace

TQuatd QuatFromAnglesXYZ(const T3DPoint& angles) {
  // The product is Rz·Ry·Rx, so a vector turns about X first, then Y, then Z, all about fixed
  // axes.
  return Normalized(
      Multiply(Multiply(AxisQuat(2, angles.Z), AxisQuat(1, angles.Y)), AxisQuat(0, angles.X)));
}

TQuatd Slerp(const TQuatd& a, TQuatd b, double t) {
  double d = Dot(a, b);
  // q and -q are the same rotation. Flipping b makes the interpolation take the shorter arc.
  if (d < 0) {
    b = {-b.X, -b.Y, -b.Z, -b.W};
    d = -d;
  }
  double wa = 1 - t, wb = t;
  // Nearly equal rotations: the arc is a line to double precision.
  if (d < 0.9999999) {
    const double angle = std::acos(std::min(d, 1.0));
    const double s = std::sin(angle);
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  return Normalized(
      {wa * a.X + wb * b.X, wa * a.Y + wb * b.Y, wa * a.Z + wb * b.Z, wa * a.W + wb * b.W});
}

TBoneMotion BoneMotion(const TGLSkeleton& skeleton, const TGL3DSBone& bone) {
  TBoneMotion motion;
  motion.Bind = {Vec(bone.FTranslate), QuatFromAnglesXYZ(bone.FRotate)};
  const bool bvh = skeleton.FBVHKeys;
  // Rotation only: the translation is zero, so Apply below turns key offsets without moving them.
  const TMat bindRotation = FromTransform({{}, motion.Bind.Rotation});

  for (size_t k : CleanTrack(bone.FTranslateFrame, bvh)) {
    const TKeyFrame& key = bone.FTranslateFrame[k];
    TVec3d value = Vec(key.Value);
    // Outside BVH, a translation key is an offset in the bind-rotated frame, added to the bind
    // translation. For example, with a bind of 90° about Z at (1, 0, 0), key (1, 0, 0) turns to
    // (0, 1, 0) and gives (1, 1, 0).
    if (!bvh) {
      const TVec3d turned = Apply(bindRotation, value);
      value = {motion.Bind.Translation.X + turned.X, motion.Bind.Translation.Y + turned.Y,
               motion.Bind.Translation.Z + turned.Z};
    }
    motion.Translation.push_back({ExactFrame(key), value});
  }

  int axes[3];
  ChannelOrder(bone.FBVHChannelType, axes);
  for (size_t k : CleanTrack(bone.FRotateFrame, bvh)) {
    const TKeyFrame& key = bone.FRotateFrame[k];
    TQuatd value;
    if (bvh) {
      const double angle[3] = {key.Value.X, key.Value.Y, key.Value.Z};
      // The angle is picked by axis, so Value.X is always the X angle. The first listed channel is
      // the leftmost factor: for ZXY the product is Rz·Rx·Ry.
      for (int axis : axes) value = Multiply(value, AxisQuat(axis, angle[axis]));
      value = Normalized(value);
    } else {
      // The key's rotation is composed on the right of the bind rotation, so each key is relative
      // to the bind pose.
      value = Normalized(Multiply(motion.Bind.Rotation, QuatFromAnglesXYZ(key.Value)));
    }
    // Each key is kept in the same hemisphere as the one before. The rotation it describes does
    // not change.
    if (!motion.Rotation.empty() && Dot(motion.Rotation.back().Value, value) < 0) {
      value = {-value.X, -value.Y, -value.Z, -value.W};
    }
    motion.Rotation.push_back({ExactFrame(key), value});
  }
  return motion;
}

TBoneTransform LocalTransformAt(const TBoneMotion& motion, double frame) {
  // No frame lies between keys: NaN would find no segment.
  if (std::isnan(frame)) frame = -std::numeric_limits<double>::infinity();
  // An empty track leaves the bind value in place, and so does a bone with no keys at all.
  TBoneTransform t = motion.Bind;
  const auto& tr = motion.Translation;
  if (!tr.empty()) {
    // Frames at or before the first key take that key, including the -infinity a NaN frame was
    // turned into.
    if (frame <= tr.front().Frame) {
      t.Translation = tr.front().Value;
    } else if (frame >= tr.back().Frame) {
      t.Translation = tr.back().Value;
    } else {
      const size_t s = SegmentOf(tr, frame);
      // Example: keys at 10 and 20 with frame 12.5 give u = 0.25. The denominator is positive
      // because CleanTrack leaves no two equal frames.
      const double u = (frame - tr[s].Frame) / (tr[s + 1].Frame - tr[s].Frame);
      const TVec3d &a = tr[s].Value, &b = tr[s + 1].Value;
      t.Translation = {a.X + (b.X - a.X) * u, a.Y + (b.Y - a.Y) * u, a.Z + (b.Z - a.Z) * u};
    }
  }
  const auto& rot = motion.Rotation;
  if (!rot.empty()) {
    if (frame <= rot.front().Frame) {
      t.Rotation = rot.front().Value;
    } else if (frame >= rot.back().Frame) {
      t.Rotation = rot.back().Value;
    } else {
      const size_t s = SegmentOf(rot, frame);
      const double u = (frame - rot[s].Frame) / (rot[s + 1].Frame - rot[s].Frame);
      t.Rotation = Slerp(rot[s].Value, rot[s + 1].Value, u);
    }
  }
  return t;
}

std::vector<int32_t> BoneParents(const TGLSkeleton& skeleton) {
  const size_t n = skeleton.FBone.size();
  std::unordered_map<const TGL3DSBone*, int32_t> index;
  for (size_t i = 0; i < n; ++i) {
    // try_emplace keeps the first index if the same bone pointer is listed twice. Null slots get
    // no entry.
    if (skeleton.FBone[i]) index.try_emplace(skeleton.FBone[i], static_cast<int32_t>(i));
  }
  std::vector<int32_t> parents(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const TGL3DSBone* bone = skeleton.FBone[i];
    // A null slot, or a bone without a parent, stays a root. So does a parent pointer not found
    // among the skeleton's bones.
    if (!bone || !bone->FParent) continue;
    auto it = index.find(bone->FParent);
    if (it != index.end()) parents[i] = it->second;
  }
  BreakParentLoops(parents);
  return parents;
}

std::vector<CLSMatrix> PoseAt(const TGLSkeleton& skeleton, double frame) {
  // Each of these three helpers builds a new poser and reruns BoneMotion on every bone. A caller
  // posing many frames can keep one TSkeletonPoser instead.
  return TSkeletonPoser(skeleton).At(frame);
}

std::vector<CLSMatrix> BindPose(const TGLSkeleton& skeleton) {
  return TSkeletonPoser(skeleton).Bind();
}

bool KeyFrameRange(const TGLSkeleton& skeleton, double* first, double* last) {
  return TSkeletonPoser(skeleton).KeyFrameRange(first, last);
}

// FOrder is built from FParents, and members are initialized in declaration order. This therefore
// needs FParents declared before FOrder.
TSkeletonPoser::TSkeletonPoser(const TGLSkeleton& skeleton)
    : FMotion(skeleton.FBone.size()),
      FHasBone(skeleton.FBone.size(), false),
      FParents(BoneParents(skeleton)),
      FOrder(ParentsFirst(FParents)) {
  for (size_t i = 0; i < FMotion.size(); ++i) {
    // Null bone slots keep a default motion with FHasBone false. Compose then gives them an
    // identity local matrix, so their world matrix equals their parent's.
    if (const TGL3DSBone* bone = skeleton.FBone[i]) {
      FMotion[i] = BoneMotion(skeleton, *bone);
      FHasBone[i] = true;
    }
  }
}

std::vector<CLSMatrix> TSkeletonPoser::At(double frame) const {
  return Compose(&frame);
}

std::vector<CLSMatrix> TSkeletonPoser::Bind() const {
  return Compose(nullptr);
}

// A null frame means the bind transforms, with no key consulted.
std::vector<CLSMatrix> TSkeletonPoser::Compose(const double* frame) const {
  std::vector<TMat> absolute(FMotion.size());
  // Each parent must come before its children in FOrder, so that absolute[parent] is already
  // filled when a child reads it.
  for (size_t i : FOrder) {
    TMat local;
    if (FHasBone[i])
      local = FromTransform(frame ? LocalTransformAt(FMotion[i], *frame) : FMotion[i].Bind);
    absolute[i] =
        FParents[i] < 0 ? local : Multiply(absolute[static_cast<size_t>(FParents[i])], local);
  }
  return ToCLS(absolute);
}

bool TSkeletonPoser::KeyFrameRange(double* first, double* last) const {
  // When no track has keys, *first and *last are left untouched and the result is false.
  bool any = false;
  auto take = [&](double f) {
    if (!any || f < *first) *first = f;
    if (!any || f > *last) *last = f;
    any = true;
  };
  for (const TBoneMotion& motion : FMotion) {
    if (!motion.Translation.empty()) {
      take(motion.Translation.front().Frame);
      take(motion.Translation.back().Frame);
    }
    if (!motion.Rotation.empty()) {
      take(motion.Rotation.front().Frame);
      take(motion.Rotation.back().Frame);
    }
  }
  return any;
}

const TGLSkeleton* SkinSkeleton(const TGLTall3DSMesh& scene) {
  const int32_t k = scene.FCurrentGLSkeleton;
  // A negative or out-of-range index gives null. The slot itself may also hold null.
  if (k < 0 || static_cast<size_t>(k) >= scene.FSkeleton.size()) return nullptr;
  return scene.FSkeleton[static_cast<size_t>(k)];
}

bool BoundBone(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex, int32_t* bone) {
  // Bones only apply when the mesh has indices and the vertex lies inside FBoneID, FVertex and
  // FNumVertex.
  if (!skeleton || mesh.FNumIndices <= 0 || vertex >= mesh.FBoneID.size() ||
      vertex >= mesh.FVertex.size() || vertex >= static_cast<size_t>(std::max(mesh.FNumVertex, 0)))
    return false;
  const int32_t b = mesh.FBoneID[vertex];
  if (b < 0 || static_cast<size_t>(b) >= skeleton->FBone.size() ||
      !skeleton->FBone[static_cast<size_t>(b)])
    return false;
  *bone = b;
  return true;
}

int VertexInfluences(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex,
                     int32_t bones[4], float weights[4]) {
  // All four slots are cleared, so unused entries read bone -1 and weight 0.
  for (int i = 0; i < 4; ++i) bones[i] = -1, weights[i] = 0;
  int32_t own = -1;
  if (!BoundBone(mesh, skeleton, vertex, &own)) return 0;
  int n = 0;
  double total = 0;
  if (vertex < mesh.FBoneWeights.size()) {
    const TVertexWeights& w = mesh.FBoneWeights[vertex];
    for (int i = 0; i < 4; ++i) {
      const int32_t b = w.Bone[i];
      // Entries are skipped for a bone index outside the skeleton, a null bone, a weight not above
      // zero (this catches NaN) or an infinite weight.
      if (b < 0 || static_cast<size_t>(b) >= skeleton->FBone.size() ||
          !skeleton->FBone[static_cast<size_t>(b)] || !(w.Weight[i] > 0) ||
          !std::isfinite(w.Weight[i]))
        continue;
      bones[n] = b, weights[n] = w.Weight[i];
      total += w.Weight[i];
      ++n;
    }
  }
  // With no usable weight, the vertex follows its own bone alone, at weight 1.
  if (n == 0) {
    bones[0] = own, weights[0] = 1;
    return 1;
  }
  // Shares sum to 1. For example, weights 0.3 and 0.1 become 0.75 and 0.25.
  for (int i = 0; i < n; ++i) weights[i] = static_cast<float>(weights[i] / total);
  return n;
}

TMeshSkin::TMeshSkin(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh,
                     const std::vector<CLSMatrix>& bind)
    : FRest(mesh.FVertex.begin(), mesh.FVertex.end()) {
  const TGLSkeleton* skeleton = SkinSkeleton(scene);
  std::vector<bool> used(skeleton ? skeleton->FBone.size() : 0, false);
  for (size_t j = 0; j < FRest.size(); ++j) {
    int32_t b = -1;
    if (!BoundBone(mesh, skeleton, j, &b)) b = -1;
    // Consecutive vertices with the same bone share one run, and -1 marks unbound vertices. For
    // example, bones 0, 0, 1, -1, -1 give runs {0, 2, 0}, {2, 1, 1} and {3, 2, -1}.
    if (FRuns.empty() || FRuns.back().Bone != b) FRuns.push_back({j, 0, b});
    ++FRuns.back().Count;
    if (b < 0) continue;
    // Each used bone is listed once in FUsedBones, in order of first use.
    auto use = [&](int32_t bone) {
      if (used[static_cast<size_t>(bone)]) return;
      FUsedBones.push_back(bone);
      used[static_cast<size_t>(bone)] = true;
    };
    use(b);
    // A vertex that follows other bones than its own (weights of a MilkShape
    // binary file) is blended after the runs have placed it by its own.
    if (j < mesh.FBoneWeights.size()) {
      TBlend blend;
      blend.Vertex = j;
      blend.Own = b;
      blend.Count = VertexInfluences(mesh, skeleton, j, blend.Bones, blend.Weights);
      // A vertex whose only influence is its own bone needs no blend. For example, own bone 2 with
      // weights {2: 1} gives count 1 with Bones[0] == 2 and is skipped.
      if (blend.Count > 1 || (blend.Count == 1 && blend.Bones[0] != b)) {
        for (int i = 0; i < blend.Count; ++i) use(blend.Bones[i]);
        // Blends are pushed in vertex order, so FBlends stays sorted by Vertex, as PoseDirections'
        // binary search requires.
        FBlends.push_back(blend);
      }
    }
  }
  // Without a skeleton, every run has bone -1 and FToModel stays empty, so Carry only copies.
  if (!skeleton) return;
  auto store = [](const TMat& m) {
    TAffine a;
    std::copy(std::begin(m.m), std::end(m.m), a.begin());
    return a;
  };
  FToModel.resize(skeleton->FBone.size());
  // Capped by bind's size. The empty bind from ModelSpaceVertices leaves it empty, so no bone
  // counts as posed.
  FBindInverse.resize(std::min(skeleton->FBone.size(), bind.size()));
  for (int32_t b : FUsedBones) {
    const size_t bi = static_cast<size_t>(b);
    FToModel[bi] = store(FromCLS(skeleton->FBone[bi]->FMatrix));
    // RigidInverse needs rigid bind matrices. Those from BindPose are rigid, being built from unit
    // quaternions and translations alone.
    if (bi < FBindInverse.size()) FBindInverse[bi] = store(RigidInverse(FromCLS(bind[bi])));
  }
}

void TMeshSkin::Pose(const std::vector<CLSMatrix>& pose, std::span<T3DPoint> out) const {
  Carry(&pose, out);
}

void TMeshSkin::ModelSpace(std::span<T3DPoint> out) const {
  Carry(nullptr, out);
}

void TMeshSkin::Carry(const std::vector<CLSMatrix>* pose, std::span<T3DPoint> out) const {
  // out may be longer than FRest; places past FRest.size() are left untouched.
  if (out.size() < FRest.size())
    throw std::length_error("TMeshSkin: fewer places than vertices");
  auto load = [](const TAffine& a) {
    TMat m;
    std::copy(a.begin(), a.end(), m.m);
    return m;
  };
  // Each bone's way from bone space (where the set-up put its vertices) to
  // its place in the pose, or to model space without one.
  std::vector<TMat> carry(FToModel.size()), deform(FToModel.size());
  for (int32_t b : FUsedBones) {
    const size_t bi = static_cast<size_t>(b);
    // A bone counts as posed only when it has both a pose matrix and a bind inverse. Otherwise it
    // is taken to model space only.
    const bool posed = pose && bi < pose->size() && bi < FBindInverse.size();
    if (posed) deform[bi] = Multiply(FromCLS((*pose)[bi]), load(FBindInverse[bi]));
    // carry = pose · bind⁻¹ · toModel. It takes a vertex from bone space to model space, back into
    // the bone's bind frame, then to its posed place.
    carry[bi] = posed ? Multiply(deform[bi], load(FToModel[bi])) : load(FToModel[bi]);
  }
  const T3DPoint* rest = FRest.data();
  T3DPoint* to = out.data();
  // Run by run: the inner loop has one matrix and no branch.
  for (const TRun& run : FRuns) {
    const size_t end = run.Start + run.Count;
    if (run.Bone < 0) {
      // Unbound vertices are copied unchanged.
      std::copy(rest + run.Start, rest + end, to + run.Start);
      continue;
    }
    // The matrix is composed in double precision and applied in single:
    // the vertices are floats, and the product costs what a plain loop over
    // them costs.
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(carry[static_cast<size_t>(run.Bone)].m[i]);
    for (size_t j = run.Start; j < end; ++j) {
      const float x = rest[j].X, y = rest[j].Y, z = rest[j].Z;
      to[j] = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
               m[2] * x + m[6] * y + m[10] * z + m[14]};
    }
  }
  // ModelSpace leaves blended vertices where their own bone's run placed them.
  if (!pose) return;
  // Blended vertices: to model space by their own bone, then from the bind
  // pose to the pose by every bone they follow, by their shares.
  for (const TBlend& blend : FBlends) {
    // p is taken from the rest vertex, not from the run's output. The blend below therefore
    // replaces that placement instead of adding to it.
    const TVec3d p = Apply(load(FToModel[static_cast<size_t>(blend.Own)]), Vec(rest[blend.Vertex]));
    TVec3d sum{0, 0, 0};
    for (int i = 0; i < blend.Count; ++i) {
      const size_t b = static_cast<size_t>(blend.Bones[i]);
      // An unposed bone adds p unchanged at its weight. Since the weights sum to 1, a vertex whose
      // bones are all unposed lands at p.
      const TVec3d q = b < pose->size() && b < FBindInverse.size() ? Apply(deform[b], p) : p;
      sum = {sum.X + blend.Weights[i] * q.X, sum.Y + blend.Weights[i] * q.Y,
             sum.Z + blend.Weights[i] * q.Z};
    }
    to[blend.Vertex] = {static_cast<float>(sum.X), static_cast<float>(sum.Y),
                        static_cast<float>(sum.Z)};
  }
}

void TMeshSkin::PoseDirections(const std::vector<CLSMatrix>& pose,
                               std::span<const uint32_t> vertexOf,
                               std::span<const T3DPoint> rest, std::span<T3DPoint> out) const {
  // Each direction needs one vertex index and one output place.
  if (vertexOf.size() != rest.size() || out.size() != rest.size())
    throw std::length_error("TMeshSkin: directions and their vertices differ in number");
  // Each bone's turn from the bind pose to the pose; its translation plays
  // no part in a direction.
  std::vector<TMat> deform(FToModel.size());
  std::vector<uint8_t> posed(FToModel.size(), 0);
  for (int32_t b : FUsedBones) {
    const size_t bi = static_cast<size_t>(b);
    // Skipped bones keep an identity deform with posed 0, so their directions pass through
    // unturned.
    if (bi >= pose.size() || bi >= FBindInverse.size()) continue;
    TMat inverse;
    std::copy(FBindInverse[bi].begin(), FBindInverse[bi].end(), inverse.m);
    deform[bi] = Multiply(FromCLS(pose[bi]), inverse);
    // The translation is zeroed, so Apply only turns the direction.
    deform[bi].m[12] = deform[bi].m[13] = deform[bi].m[14] = 0;
    posed[bi] = 1;
  }
  std::vector<int32_t> boneOf(FRest.size(), -1);
  // boneOf is rebuilt from the runs, with -1 for unbound vertices.
  for (const TRun& run : FRuns) std::fill_n(boneOf.begin() + run.Start, run.Count, run.Bone);
  for (size_t i = 0; i < rest.size(); ++i) {
    out[i] = rest[i];
    const size_t v = vertexOf[i];
    // A direction whose vertex is unbound or out of range stays as given. The others get only the
    // bind-to-pose turn, with no bone-to-model step, so rest directions are taken as already in
    // model space.
    if (v >= boneOf.size() || boneOf[v] < 0) continue;
    const TVec3d n = Vec(rest[i]);
    TVec3d sum{0, 0, 0};
    // The blends are in vertex order, as the set-up met them.
    const auto blend = std::lower_bound(FBlends.begin(), FBlends.end(), v,
                                        [](const TBlend& b, size_t at) { return b.Vertex < at; });
    if (blend != FBlends.end() && blend->Vertex == v) {
      for (int k = 0; k < blend->Count; ++k) {
        const size_t b = static_cast<size_t>(blend->Bones[k]);
        const TVec3d q = b < posed.size() && posed[b] ? Apply(deform[b], n) : n;
        sum = {sum.X + blend->Weights[k] * q.X, sum.Y + blend->Weights[k] * q.Y,
               sum.Z + blend->Weights[k] * q.Z};
      }
    } else {
      const size_t b = static_cast<size_t>(boneOf[v]);
      sum = b < posed.size() && posed[b] ? Apply(deform[b], n) : n;
    }
    const double length = std::sqrt(sum.X * sum.X + sum.Y * sum.Y + sum.Z * sum.Z);
    // A zero or non-finite sum keeps the rest direction already written to out[i].
    if (!(length > 0) || !std::isfinite(length)) continue;
    out[i] = {static_cast<float>(sum.X / length), static_cast<float>(sum.Y / length),
              static_cast<float>(sum.Z / length)};
  }
}

std::vector<T3DPoint> SkinnedVertices(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh,
                                      const std::vector<CLSMatrix>& pose) {
  std::vector<T3DPoint> out(mesh.FVertex.begin(), mesh.FVertex.end());
  // Without a skeleton, the rest vertices come back unchanged. Otherwise a skin is built with the
  // bind pose on every call.
  if (const TGLSkeleton* skeleton = SkinSkeleton(scene))
    TMeshSkin(scene, mesh, BindPose(*skeleton)).Pose(pose, out);
  return out;
}

std::vector<T3DPoint> ModelSpaceVertices(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh) {
  std::vector<T3DPoint> out(mesh.FVertex.begin(), mesh.FVertex.end());
  // With an empty bind, no bone is posed, and each bound vertex goes through its bone's FToModel
  // alone.
  TMeshSkin(scene, mesh, {}).ModelSpace(out);
  return out;
}
