// Poses: a skeleton evaluated at any frame from its key tracks, and the
// positions of skinned vertices in that pose.
//
// Frames are numbered as the keys are (TKeyFrame::Time, plus its
// FrameFraction for a key the file put between whole frames): a BVH file's
// frame line k (counting from 0) is frame k + 1, MilkShape frames are the
// file's own numbers. A frame may lie between keys (it need not be whole):
// translations are interpolated linearly, rotations by quaternion slerp along
// the shorter arc; before the first key and after the last the end key holds
// (an infinite frame is before or after every key, NaN before). A track
// without keys leaves the bind pose.
//
// How keys make a bone's local transform:
// - BVH (TGLSkeleton::FBVHKeys): the rotation key's three angles are composed
//   in the bone's channel order (the order of FBVHChannelType; Z, X, Y when
//   the channel list named no known order), first channel outermost, as the
//   format means them. A bone with position channels takes its translation
//   keys as its local translation in place of its OFFSET; others keep the
//   OFFSET. Only keys of frame lines read (Time >= 1) count.
// - MilkShape: the key translation and rotation (angles about X, then Y, then
//   Z, as CLSMatrix::SetRotationRadians) apply on top of the bind pose:
//   local = bind x T(key translation) x R(key rotation).
//
// Parents are the bones' FParent links as the readers or Init set them; a
// link that would close a loop (the readers refuse those, Init bone by bone
// can make them) is dropped at the first bone (in FBone order) on the loop. The
// absolute matrices come from this hierarchy whatever the order of the bones
// in FBone. Entries of FBone that are null get the identity.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <functional>
#include <vector>

#include "modellib/skeleton/clsmatrix.h"
#include "modellib/types.h"

class TGL3DSBone;
class TGL3DSMesh;
class TGLSkeleton;
class TGLTall3DSMesh;

struct TVec3d {
  double X = 0, Y = 0, Z = 0;
};

// A unit quaternion (X, Y, Z vector part, W scalar part).
struct TQuatd {
  double X = 0, Y = 0, Z = 0, W = 1;
};

// A rigid local transform: p maps to Rotation p + Translation.
struct TBoneTransform {
  TVec3d Translation;
  TQuatd Rotation;
};

struct TTranslationKey {
  double Frame = 0;
  TVec3d Value;  // the bone's local translation at that frame
};

struct TRotationKey {
  double Frame = 0;
  TQuatd Value;  // the bone's local rotation at that frame
};

// One bone's motion as local transforms: the bind pose and the keyed local
// translations and rotations (bind pose and key combined as above), each
// track in strictly increasing exact frames. Of keys that share an exact frame
// the last in the file counts. Consecutive rotations lie on the same side (dot >= 0), so
// a plain slerp between them takes the shorter arc.
struct TBoneMotion {
  TBoneTransform Bind;
  std::vector<TTranslationKey> Translation;
  std::vector<TRotationKey> Rotation;
};

TBoneMotion BoneMotion(const TGLSkeleton& skeleton, const TGL3DSBone& bone);

// The local transform of a motion at a frame.
TBoneTransform LocalTransformAt(const TBoneMotion& motion, double frame);

// Rotation of Rz(c) Ry(b) Rx(a) for angles (a, b, c) in radians, the
// convention of CLSMatrix::SetRotationRadians.
TQuatd QuatFromAnglesXYZ(const T3DPoint& angles);
// Shortest-arc spherical interpolation from a (t = 0) to b (t = 1).
TQuatd Slerp(const TQuatd& a, TQuatd b, double t);

// Parent index of every entry of FBone, -1 for a root (and a null bone);
// loops broken as described above.
std::vector<int32_t> BoneParents(const TGLSkeleton& skeleton);

// Absolute matrices of every entry of FBone at the frame.
std::vector<CLSMatrix> PoseAt(const TGLSkeleton& skeleton, double frame);
// Absolute matrices of the bind pose, from the same hierarchy.
std::vector<CLSMatrix> BindPose(const TGLSkeleton& skeleton);

// The first and last frame any key of the skeleton names; false when it has
// none.
bool KeyFrameRange(const TGLSkeleton& skeleton, double* first, double* last);

// The skeleton the scene's skinning set-up binds vertices to
// (FSkeleton[FCurrentGLSkeleton]); nullptr when there is none.
const TGLSkeleton* SkinSkeleton(const TGLTall3DSMesh& scene);

// Whether the skinning set-up moved vertex `vertex` of the mesh into the
// space of a bone of `skeleton`, and if so which (its FBoneID entry): the
// mesh has faces and the entry names a bone of the skeleton.
bool BoundBone(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex,
               int32_t* bone);

// The bones vertex `vertex` of the mesh follows and their shares, which add
// up to 1; returns how many (at most four; the entries from there on are -1
// and 0). A vertex that BoundBone binds follows the bones of its
// FBoneWeights entry that are bones of `skeleton` (their shares scaled to add
// up to 1), or its own bone alone when it has no such entry; any other
// vertex follows none and gives 0.
int VertexInfluences(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex,
                     int32_t bones[4], float weights[4]);

// The mesh's vertex positions in the pose (absolute matrices from PoseAt of
// SkinSkeleton(scene)). A bound vertex is taken back to model space by its
// bone's FMatrix (what the set-up undid), then carried from the bind pose to
// the pose by each bone of VertexInfluences, the results blended by the
// bones' shares; in the bind pose the result is where the file put the
// vertex. Vertices not bound are returned as they are.
std::vector<T3DPoint> SkinnedVertices(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh,
                                      const std::vector<CLSMatrix>& pose);
// The same in the bind pose: the model-space positions of all vertices.
std::vector<T3DPoint> ModelSpaceVertices(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh);

// A skeleton's motion taken once, to be posed at many frames (a viewer
// playing it, a framing that looks at every frame): each bone's BoneMotion and
// the hierarchy (BoneParents) are worked out here, and At then costs a
// LocalTransformAt per bone and one product per bone. At(f) equals
// PoseAt(skeleton, f) and Bind() equals BindPose(skeleton) exactly: PoseAt is
// this. Keeps no reference to the skeleton; keys added later are not seen.
class TSkeletonPoser {
 public:
  explicit TSkeletonPoser(const TGLSkeleton& skeleton);

  // Absolute matrices of every entry of FBone at the frame.
  std::vector<CLSMatrix> At(double frame) const;
  // The same in the bind pose.
  std::vector<CLSMatrix> Bind() const;
  // The first and last frame any key names; false when there are none (as
  // the free KeyFrameRange).
  bool KeyFrameRange(double* first, double* last) const;
  // BoneParents of the skeleton.
  const std::vector<int32_t>& Parents() const { return FParents; }

 private:
  std::vector<CLSMatrix> Compose(const double* frame) const;

  std::vector<TBoneMotion> FMotion;  // per entry of FBone
  std::vector<bool> FHasBone;        // false for a null entry (identity)
  std::vector<int32_t> FParents;
  std::vector<size_t> FOrder;  // parents before their children
};

// One mesh's skinning taken once, to be posed at many frames: which bone
// moves each vertex (BoundBone), the vertices as the skinning set-up left
// them (copied: the mesh's own FVertex may then be overwritten with posed
// positions) and each bone's way from the bind pose back to model space.
// Pose(p, out) writes exactly what SkinnedVertices(scene, mesh, p) returns:
// SkinnedVertices is this.
class TMeshSkin {
 public:
  // `bind` is the bind pose of SkinSkeleton(scene) (BindPose or
  // TSkeletonPoser::Bind); the scene and mesh are not referenced afterwards.
  TMeshSkin(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh,
            const std::vector<CLSMatrix>& bind);

  // The number of vertices (the mesh's FVertex.size() when taken).
  size_t size() const { return FRest.size(); }
  // The positions of all vertices in the pose (absolute matrices of the
  // skin skeleton, from PoseAt or TSkeletonPoser::At), into out[0 .. size()).
  // out must have size() places and must not overlap the skin's own copy.
  void Pose(const std::vector<CLSMatrix>& pose, std::span<T3DPoint> out) const;
  // The bind pose: where the file put every vertex (as ModelSpaceVertices).
  void ModelSpace(std::span<T3DPoint> out) const;
  // Directions that stand in model space in the bind pose (the normals a
  // file stores) turned with the pose: direction i by the rotation of each
  // bone that vertex vertexOf[i] follows, blended by their shares and made
  // unit length again, into out[i]. A direction whose vertex is on no bone
  // or out of range, or whose turned sum has no length, stays as it is.
  // vertexOf, rest and out have the same size.
  void PoseDirections(const std::vector<CLSMatrix>& pose, std::span<const uint32_t> vertexOf,
                      std::span<const T3DPoint> rest, std::span<T3DPoint> out) const;

 private:
  using TAffine = std::array<double, 16>;
  void Carry(const std::vector<CLSMatrix>* pose, std::span<T3DPoint> out) const;

  // Consecutive vertices on the same bone (-1: on none): a modeller's meshes
  // hold long runs, so the work per vertex is a product with one matrix.
  struct TRun {
    size_t Start, Count;
    int32_t Bone;
  };

  std::vector<T3DPoint> FRest;
  std::vector<TRun> FRuns;            // in vertex order, covering them all
  std::vector<int32_t> FUsedBones;    // every bone some vertex names, once
  std::vector<TAffine> FToModel;      // per bone of the skeleton: its FMatrix
  std::vector<TAffine> FBindInverse;  // per bone: the inverse of its bind matrix
  // Vertices that follow more bones than their own (VertexInfluences).
  struct TBlend {
    size_t Vertex = 0;
    int32_t Own = -1;
    int Count = 0;
    int32_t Bones[4];
    float Weights[4];
  };
  std::vector<TBlend> FBlends;
};
// One mesh placed at a frame: which entry of FMesh, whether the placement is
// hidden at that frame, and its vertices in the scene's axes and scale (every
// vertex of the mesh, in its order).
struct TPlacedMesh {
  int32_t Mesh = -1;
  int32_t Node = -1;  // the 3DS keyframer node that places it; -1 for none
  bool Hidden = false;
  std::vector<T3DPoint> Vertices;
};

// The scene at a frame, the one entry that modelinfo --frame, modelshot, the
// viewer and glTF export call for whatever the model moves by:
// - a 3DS file with a keyframer: one placement per object node that shows a
//   mesh (an instanced mesh once per node), in node order, each vertex at
//   world(node) T(-pivot) inverse(mesh matrix) v as keyframer.h says, with Y
//   and Z exchanged and the scene's FMasterScale applied as the reader does;
//   then every mesh no node shows, once, where the file stored it (its
//   vertices before the pivot was subtracted);
// - a scene with a skinning skeleton: each mesh once, SkinnedVertices at the
//   frame;
// - otherwise: each mesh once, as loaded.
// Meshes are FMesh[0 .. FNumMeshes-1]; null entries are passed over.
std::vector<TPlacedMesh> PlacedMeshesAt(const TGLTall3DSMesh& scene, double frame);
// The same placements one at a time, in the same order, through one reused
// entry: memory for one mesh however many nodes instance it.
void ForEachPlacedMesh(const TGLTall3DSMesh& scene, double frame,
                       const std::function<void(const TPlacedMesh&)>& visit);

// Whether the scene moves: a keyframer track or a skeleton's track with more
// than one key. first and last (when given) receive the frames to play.
bool SceneAnimated(const TGLTall3DSMesh& scene, double* first = nullptr, double* last = nullptr);
