// Binding of mesh vertices to the bones of the scene's current skeleton.
#include <algorithm>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

void TGLTall3DSMesh::InitSkin() {
  // Without a skeleton at FCurrentGLSkeleton no vertex has a bone to go to.
  const TGLSkeleton* skeleton =
      FCurrentGLSkeleton >= 0 && static_cast<size_t>(FCurrentGLSkeleton) < FSkeleton.size()
          ? FSkeleton[static_cast<size_t>(FCurrentGLSkeleton)]
          : nullptr;
  const size_t meshes = std::min(FMesh.size(), static_cast<size_t>(std::max(FNumMeshes, 0)));
  for (size_t i = 0; i < meshes; ++i) {
    TGL3DSMesh* mesh = FMesh[i];
    if (!mesh || mesh->FNumIndices <= 0) continue;
    const size_t vertices = std::min({static_cast<size_t>(std::max(mesh->FNumVertex, 0)),
                                      mesh->FVertex.size(), mesh->FBoneID.size()});
    for (size_t j = 0; j < vertices; ++j) {
      const int32_t b = mesh->FBoneID[j];
      if (b == -1) continue;
      // A bone index that names no bone leaves the vertex where it is.
      if (!skeleton || b < 0 || static_cast<size_t>(b) >= skeleton->FBone.size()) continue;
      const TGL3DSBone* bone = skeleton->FBone[static_cast<size_t>(b)];
      if (!bone) continue;
      T3DPoint& p = mesh->FVertex[j];
      float v[3] = {p.X, p.Y, p.Z};
      bone->FMatrix.InverseTranslateVect(v);
      bone->FMatrix.InverseRotateVect(v);
      p = {v[0], v[1], v[2]};
    }
  }
}
