// Feeds arbitrary bytes to both MilkShape passes as the file entry runs them:
// the mesh and material pass into a scene, then the skeleton pass into a new
// skeleton of that scene, then the skinning set-up; the scene is destroyed
// with whatever the passes built.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  const std::span<const uint8_t> bytes(data, size);
  TGLTall3DSMesh scene;
  bool meshesRead = true;
  try {
    scene.LoadMSAFromBytes(bytes);
  } catch (const ModelError&) {
    meshesRead = false;
  }
  auto* skeleton = new TGLSkeleton(&scene);
  scene.FSkeleton.push_back(skeleton);
  scene.FNumSkeletons = 1;
  try {
    skeleton->LoadMSAFromBytes(bytes);
  } catch (const ModelError&) {
    return 0;
  }
  if (!meshesRead) return 0;
  // A finished load: every mesh and bone in place, one face normal per face.
  for (int32_t i = 0; i < scene.FNumMeshes; ++i) {
    const TGL3DSMesh* mesh = scene.FMesh.at(static_cast<size_t>(i));
    if (!mesh || mesh->FaceNormal.size() != static_cast<size_t>(mesh->FNumIndices / 3))
      __builtin_trap();
  }
  for (const TGL3DSBone* bone : skeleton->FBone)
    if (!bone) __builtin_trap();
  scene.InitSkin();
  return 0;
}
