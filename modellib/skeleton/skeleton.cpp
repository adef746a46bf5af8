#include "modellib/skeleton/skeleton.h"

#include <GL/gl.h>

#include <unordered_map>

#include "modellib/readers/stream.h"
#include "modellib/readers/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/file_text.h"

namespace {

// Pops the GL matrix stack on every way out of Init.
class TGLMatrixScope {
 public:
  TGLMatrixScope() { glPushMatrix(); }
  ~TGLMatrixScope() { glPopMatrix(); }
  TGLMatrixScope(const TGLMatrixScope&) = delete;
  TGLMatrixScope& operator=(const TGLMatrixScope&) = delete;
};

std::string_view LastFour(std::string_view name) {
  return name.size() < 4 ? name : name.substr(name.size() - 4);
}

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
  const std::string ending = LowerAscii(LastFour(FileName));
  if (ending == ".bvh") {
    LoadBVHFromFile(FileName);
  } else if (ending == ".txt") {
    LoadMSAFromFile(FileName);
  }
}

void TGLSkeleton::LoadBVHFromFile(const std::string& FileName) {
  OwnerScene().FType = Mesh3DSBVH;
  const TFileText file(FileName);
  LoadBVHFromText(file.Text());
}

void TGLSkeleton::LoadMSAFromFile(const std::string& FileName) {
  OwnerScene().FType = MeshMSA;
  const TFileText file(FileName);
  LoadMSAFromText(file.Text());
}

void TGLSkeleton::LoadBVHFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadBVHFromText(text);
}

void TGLSkeleton::LoadMSAFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadMSAFromText(text);
}
