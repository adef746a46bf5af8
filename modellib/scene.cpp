/*
 * Holds the global IgnoreMaterials switch, material clean-up, material lookup by index or name,
 * and the loading entry points. LoadFromFile picks a reader by the file's ending. LoadModel3DS
 * gives each existing file a fresh scene.
 */
#include "modellib/scene.h"

#include <GL/gl.h>

#include "modellib/checked.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"

bool IgnoreMaterials = false;

TGL3DSMesh::~TGL3DSMesh() = default;

TGL3DSMaterial::TGL3DSMaterial(TComponentBase* AOwner) : TComponentBase(AOwner) {}

TGL3DSMaterial::~TGL3DSMaterial() {
  if (FHasTextureMap) {
    GLuint name = static_cast<GLuint>(FTexID);
    glDeleteTextures(1, &name);
  }
}

void TGL3DSMaterial::UpdateTexture() {
  if (FHasTextureMap) FDetailTex = 0;
}

TGLTall3DSMesh::~TGLTall3DSMesh() = default;

TGL3DSMaterial* TGLTall3DSMesh::GetMaterial(int32_t Index) const {
  TGL3DSMaterial* m = At(FMaterial, Index);
  // A null entry counts as missing, so an empty slot raises RangeError just as an index outside
  // the list does.
  if (!m) throw RangeError();
  return m;
}

bool TGLTall3DSMesh::HasMaterial(uint16_t matID) const {
  // kNoMaterial (65535) fails this test unless the list holds 65536 entries.
  return matID < FMaterial.size() && FMaterial[matID] != nullptr;
}

int32_t TGLTall3DSMesh::GetMaterialIDByName(const std::string& S) const {
  // Gives -1 while the count is not positive, even when FMaterial has entries.
  if (FNumMaterials <= 0) return -1;
  for (size_t i = 0; i < FMaterial.size(); ++i) {
    if (FMaterial[i] && SameTextAscii(FMaterial[i]->FName, S)) return static_cast<int32_t>(i);
  }
  return -1;
}

void TGLTall3DSMesh::LoadFromFile(const std::string& Name) {
  // A copy: the caller may pass FName itself, which the 3DS reader empties.
  const std::string FileName = Name;
  FName = FileName;
  const std::string ending = FileEnding(FileName);
  if (ending == ".3ds") {
    Load3DSFromFile(FileName);
  } else if (ending == ".txt") {
    LoadMSAFromFile(FileName);
  } else if (ending == ".bin") {
    LoadBinFromFile(FileName);
  } else if (HasFileEnding(FileName, ".ms3d")) {
    LoadMS3DFromFile(FileName);
  }
}

void TGL3DSModel::LoadModel3DS(float Size, const std::string& File3DS) {
  FileName = File3DS;
  // FileName is already updated here, so for a missing file PutModel3DS stops drawing the previous
  // scene.
  if (!FileExists(File3DS)) return;
  FCreatedScenes.push_back(std::make_unique<TGLTall3DSMesh>());
  Scene = FCreatedScenes.back().get();
  Scene->FMasterScale = Size;
  Scene->LoadFromFile(File3DS);
}
