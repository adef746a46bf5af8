// Bones and skeletons.
//
// A skeleton (TGLSkeleton) belongs to a scene and owns an ordered list of
// bones (TGL3DSBone). A bone carries its name and its parent's name, a bind
// pose relative to the parent (translation and rotation angles in radians),
// translation and rotation key tracks, the channel-type code of a BVH file and
// an absolute matrix that Init builds from the parent chain.
//
// Two readers fill skeletons: BVH motion files (reader_bvh.cpp), whose
// parents are the enclosing blocks, and the skeleton sections of MilkShape 3D
// ASCII files (reader_msa_skeleton.cpp), whose parents are named. Both end by
// linking every bone to its parent and composing the absolute matrices,
// parents first; a file whose links loop is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/component.h"
#include "modellib/errors.h"
#include "modellib/skeleton/clsmatrix.h"
#include "modellib/types.h"

class TByteStream;
class TGLTall3DSMesh;

// Channel-type codes of FBVHChannelType. A bone holds ChannelTypeNone, one
// rotation order, ChannelTypeTranslate alone, or ChannelTypeTranslate plus one
// rotation order (6, 10, 18, 34, 66, 130).
inline constexpr int32_t ChannelTypeNone = 0;
inline constexpr int32_t ChannelTypeScaleRotateTranslate = 1;  // no reader sets it
inline constexpr int32_t ChannelTypeTranslate = 2;
inline constexpr int32_t ChannelTypeRXYZ = 4;
inline constexpr int32_t ChannelTypeRZXY = 8;
inline constexpr int32_t ChannelTypeRYZX = 16;
inline constexpr int32_t ChannelTypeRZYX = 32;
inline constexpr int32_t ChannelTypeRXZY = 64;
inline constexpr int32_t ChannelTypeRYXZ = 128;
inline constexpr int32_t ChannelTypeScale = 256;         // no reader sets it
inline constexpr int32_t ChannelTypeTranslateXYZ = 512;  // no reader sets it
inline constexpr int32_t ChannelTypeInterleaved = 1024;  // no reader sets it

class TGL3DSBone : public TComponentBase {
 public:
  // Identity matrix, no keys, ChannelTypeNone.
  explicit TGL3DSBone(TComponentBase* AOwner) : TComponentBase(AOwner) {}
  ~TGL3DSBone() override;

  std::string FName;
  std::string FParentName;        // empty for a root bone
  TGL3DSBone* FParent = nullptr;  // resolved by Init; not owned
  T3DPoint FTranslate;            // bind pose relative to the parent
  T3DPoint FRotate;               // radians about X, Y, Z, relative to the parent
  int32_t FBVHChannelType = ChannelTypeNone;
  CLSMatrix FMatrix;  // absolute bind-pose matrix, valid after Init
  int32_t FNumTranslateFrames = 0;
  int32_t FNumRotateFrames = 0;
  std::vector<TKeyFrame> FTranslateFrame;
  std::vector<TKeyFrame> FRotateFrame;

  // Resolves FParent by FParentName among the owning skeleton's bones (none
  // when the name is empty or unknown) and sets FMatrix to the parent's
  // current FMatrix times the bone's own rotation and translation, or to the
  // bone's own matrix alone without a parent. Does not recurse: a parent not
  // yet initialised contributes whatever matrix it holds. Pushes and pops the
  // GL matrix stack (a no-op without a current context). Raises OwnerError
  // when the bone has a parent name but no skeleton as owner.
  void Init();

 private:
  friend class TGLSkeleton;
  void InitWithParent(TGL3DSBone* parent);
};

class TGLSkeleton : public TComponentBase {
 public:
  explicit TGLSkeleton(TComponentBase* AOwner = nullptr) : TComponentBase(AOwner) {}
  ~TGLSkeleton() override;

  std::string FName;               // the file name last given to LoadFromFile
  std::vector<TGL3DSBone*> FBone;  // file order; owned through the component base
  int32_t FNumBones = 0;
  int32_t FNumFrames = 0;
  int32_t FCurrentFrame = 0;
  // Set by the BVH reader: key values replace the bind pose, rotations taken
  // in each bone's channel order, and only keys with Time >= 1 (the frame
  // lines read) hold values. Keys of other readers apply on top of the bind
  // pose. See modellib/skeleton/pose.h.
  bool FBVHKeys = false;
  // Seconds per frame: a BVH file's "Frame Time", one over a MilkShape 3D
  // binary file's frame rate; 0 when the file gave none (or no usable one)
  // and for other readers.
  double FFrameTime = 0;

  // The first bone whose FName equals S with ASCII letters folded (other
  // bytes compare exactly); nullptr when none.
  TGL3DSBone* GetBoneByName(std::string_view S) const;

  // Records the name in FName and dispatches on its last four characters,
  // lower-cased: ".bvh" to LoadBVHFromFile, ".txt" to LoadMSAFromFile; any
  // other ending loads nothing.
  void LoadFromFile(const std::string& FileName);

  // The file wrappers set the owner scene's FType (Mesh3DSBVH, MeshMSA)
  // before opening the file; both raise OwnerError when the skeleton has no
  // scene as owner and FileOpenError when the file cannot be read.
  void LoadBVHFromFile(const std::string& FileName);
  void LoadMSAFromFile(const std::string& FileName);

  // Reads a BVH motion from the stream's position to its end into a skeleton
  // without bones; sets the owner scene's FType (OwnerError without one).
  void LoadBVHFromStream(TByteStream& Stream);
  // Reads the frame, current-frame and bone sections of a MilkShape 3D ASCII
  // text from the stream's position to its end.
  void LoadMSAFromStream(TByteStream& Stream);
  // The two readers themselves, on bytes in memory (the whole span, as the
  // stream entries read from the position to the end). LoadBVHFromBytes
  // sets the owner scene's FType like LoadBVHFromStream.
  void LoadBVHFromBytes(std::span<const std::uint8_t> Bytes);
  void LoadMSAFromBytes(std::span<const std::uint8_t> Bytes);

  // Resolves every bone's parent by FParentName as Init does, then
  // LinkBones. The readers of files that link parents by name end with it.
  void InitBones();
  // Sets FParent of every bone of FBone from parents (an index into FBone per
  // bone, -1 for a root) and composes every FMatrix, parents before their
  // children whatever their order in FBone. Raises RangeError naming the bone
  // when a bone is its own parent or its own ancestor; no bone changes then.
  void LinkBones(const std::vector<int32_t>& parents);
  // The parent index of every bone by FParentName (GetBoneByName), -1 for
  // none.
  std::vector<int32_t> ParentsByName() const;

  // The owner as a scene; OwnerError when the owner is not one.
  TGLTall3DSMesh& OwnerScene() const;
};

// Parent links as indices into a bone list, -1 for a root.
//
// Cuts every loop of links at its first bone in list order (a bone that is
// its own parent is a loop of one): that bone's link becomes -1. Returns the
// bones cut, in list order.
std::vector<size_t> BreakParentLoops(std::vector<int32_t>& parents);
// Every index once, each parent before its children, otherwise in list
// order. The links must hold no loop.
std::vector<size_t> ParentsFirst(const std::vector<int32_t>& parents);
