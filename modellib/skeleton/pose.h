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

#include <cstdint>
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
