#include "modellib/skeleton/skeleton.h"

#include <GL/gl.h>

#include <unordered_map>

#include "modellib/io/byte_buffer.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"

namespace {

// Pops the GL matrix stack on every way out of Init.
class TGLMatrixScope {
 public:
  TGLMatrixScope() { glPushMatrix(); }
  ~TGLMatrixScope() { glPopMatrix(); }
  TGLMatrixScope(const TGLMatrixScope&) = delete;
  TGLMatrixScope& operator=(const TGLMatrixScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// TGL3DSBone

TGL3DSBone::~TGL3DSBone() = default;

void TGL3DSBone::Init() {
  TGL3DSBone* parent = nullptr;
  if (!FParentName.empty()) {
    auto* skeleton = dynamic_cast<TGLSkeleton*>(Owner());
    if (!skeleton) throw OwnerError("Bone has no skeleton as owner");
    parent = skeleton->GetBoneByName(FParentName);
  }
  InitWithParent(parent);
}

void TGL3DSBone::InitWithParent(TGL3DSBone* parent) {
  TGLMatrixScope glScope;
  FParent = parent;
  CLSMatrix relative;
  const float rotate[3] = {FRotate.X, FRotate.Y, FRotate.Z};
  const float translate[3] = {FTranslate.X, FTranslate.Y, FTranslate.Z};
  relative.SetRotationRadians(rotate);
  relative.SetTranslation(translate);
  if (FParent) {
    float values[16];
    FParent->FMatrix.GetMatrix(values);
    FMatrix.SetMatrixValues(values);
    FMatrix.PostMultiply(relative);
  } else {
    FMatrix.SetMatrixValues(relative.m_Matrix);
  }
}

// ---------------------------------------------------------------------------
// TGLSkeleton

TGLSkeleton::~TGLSkeleton() = default;

TGL3DSBone* TGLSkeleton::GetBoneByName(std::string_view S) const {
  for (TGL3DSBone* bone : FBone) {
    if (bone && SameTextAscii(bone->FName, S)) return bone;
  }
  return nullptr;
}

void TGLSkeleton::InitBones() {
  // First bone of each folded name, so that a large skeleton does not scan
  // the whole list once per bone.
  std::unordered_map<std::string, TGL3DSBone*> byName;
  byName.reserve(FBone.size());
  for (TGL3DSBone* bone : FBone) {
    if (bone) byName.try_emplace(UpperAscii(bone->FName), bone);
  }
  for (TGL3DSBone* bone : FBone) {
    if (!bone) continue;
    TGL3DSBone* parent = nullptr;
    if (!bone->FParentName.empty()) {
      auto it = byName.find(UpperAscii(bone->FParentName));
      if (it != byName.end()) parent = it->second;
    }
    bone->InitWithParent(parent);
  }
}

TGLTall3DSMesh& TGLSkeleton::OwnerScene() const {
  auto* scene = dynamic_cast<TGLTall3DSMesh*>(Owner());
  if (!scene) throw OwnerError("Skeleton has no scene as owner");
  return *scene;
}

void TGLSkeleton::LoadFromFile(const std::string& FileName) {
  FName = FileName;
  const std::string ending = FileEnding(FileName);
  if (ending == ".bvh") {
    LoadBVHFromFile(FileName);
  } else if (ending == ".txt") {
    LoadMSAFromFile(FileName);
  }
}

void TGLSkeleton::LoadBVHFromFile(const std::string& FileName) {
  OwnerScene().FType = Mesh3DSBVH;
  const TByteBuffer file = FileBytes(FileName);
  LoadBVHFromBytes(file.Bytes());
}

void TGLSkeleton::LoadMSAFromFile(const std::string& FileName) {
  OwnerScene().FType = MeshMSA;
  const TByteBuffer file = FileBytes(FileName);
  LoadMSAFromBytes(file.Bytes());
}

void TGLSkeleton::LoadBVHFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadBVHFromBytes(AsBytes(text));
}

void TGLSkeleton::LoadMSAFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadMSAFromBytes(AsBytes(text));
}
