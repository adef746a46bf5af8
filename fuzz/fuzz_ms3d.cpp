// The MilkShape 3D binary reader on arbitrary bytes, as the file entry runs it
// (meshes, materials, skeleton, skinning set-up). A load either succeeds or
// raises a ModelError; it never crashes, hangs or allocates beyond a small
// multiple of the input. A finished load is whole: every mesh and bone in
// place, one face normal per face, one weight entry per vertex or none, and
// poses at the first key frame can be taken.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  TGLTall3DSMesh scene;
  try {
    scene.LoadMS3DFromBytes(std::span<const uint8_t>(data, size));
  } catch (const ModelError&) {
    return 0;
  }
  if (scene.FMesh.size() != static_cast<size_t>(scene.FNumMeshes)) __builtin_trap();
  for (const TGL3DSMesh* mesh : scene.FMesh) {
    if (!mesh || mesh->FaceNormal.size() != static_cast<size_t>(mesh->FNumIndices / 3))
      __builtin_trap();
    if (!mesh->FBoneWeights.empty() && mesh->FBoneWeights.size() != mesh->FVertex.size())
      __builtin_trap();
    for (uint16_t index : mesh->FIndices)
      if (index >= mesh->FVertex.size()) __builtin_trap();
  }
  const TGLSkeleton* skeleton = SkinSkeleton(scene);
  if (!skeleton) return 0;
  for (const TGL3DSBone* bone : skeleton->FBone)
    if (!bone) __builtin_trap();
  double first = 0, last = 0;
  if (!KeyFrameRange(*skeleton, &first, &last)) first = 0;
  const std::vector<CLSMatrix> pose = PoseAt(*skeleton, first);
  for (const TGL3DSMesh* mesh : scene.FMesh) SkinnedVertices(scene, *mesh, pose);
  return 0;
}
