// The 3DS reader on arbitrary bytes. A load either succeeds or raises a
// ModelError (a vertex index outside its mesh); it never crashes, hangs or
// allocates beyond a small multiple of the input. Whatever it leaves, the
// scene must stay walkable: FNumMeshes within FMesh, the render order a
// permutation, one face normal per face of every walked mesh. The keyframer
// read beside it is a tree (every parent an earlier entry of the evaluation
// order, each node once) and places its meshes at any frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckScene(const TGLTall3DSMesh& scene, bool loaded) {
  Check(scene.FNumMeshes >= 0 && static_cast<size_t>(scene.FNumMeshes) <= scene.FMesh.size());
  Check(scene.FNumMaterials >= 0 &&
        static_cast<size_t>(scene.FNumMaterials) == scene.FMaterial.size());
  Check(scene.FRenderOrder.size() >= scene.FMesh.size());
  std::vector<bool> seen(scene.FNumMeshes);
  for (int32_t i = 0; i < scene.FNumMeshes; ++i) {
    int32_t k = scene.FRenderOrder[i];
    Check(k >= 0 && k < scene.FNumMeshes && !seen[k]);
    seen[k] = true;
  }
  for (const TGL3DSMesh* m : scene.FMesh) {
    Check(m != nullptr);
    Check(static_cast<size_t>(m->FNumIndices) == m->FIndices.size());
    Check(m->FNumVertex >= 0 && static_cast<size_t>(m->FNumVertex) <= m->FVertex.size());
    // Faces in no group keep index 0, whether or not a material 0 exists.
    for (uint16_t id : m->FMatID)
      Check(id == 0 || id == kNoMaterial || id < scene.FMaterial.size());
  }
  if (!loaded) return;
  for (int32_t i = 0; i < scene.FNumMeshes; ++i) {
    const TGL3DSMesh* m = scene.FMesh[i];
    Check(m->FID == i + 1);
    if (m->FNumIndices > 0) Check(m->FaceNormal.size() * 3 == m->FIndices.size());
  }
}

void CheckKeyframer(const TGLTall3DSMesh& scene) {
  if (!scene.FKeyframer) return;
  const T3DSKeyframer& kf = *scene.FKeyframer;
  const size_t n = kf.FNodes.size();
  Check(kf.FOrder.size() == n);
  std::vector<bool> placed(n, false);
  for (int32_t i : kf.FOrder) {
    Check(i >= 0 && static_cast<size_t>(i) < n && !placed[i]);
    const int32_t parent = kf.FNodes[i].Parent;
    Check(parent < 0 || (static_cast<size_t>(parent) < n && placed[parent]));
    placed[i] = true;
  }
  double first = 0, last = 0;
  kf.FrameSpan(&first, &last);
  for (double frame : {first - 1, first, (first + last) / 2 + 0.37, last, last + 1}) {
    ForEachPlacedMesh(scene, frame, [&](const TPlacedMesh& p) {
      Check(p.Mesh >= 0 && p.Mesh < scene.FNumMeshes);
      const TGL3DSMesh* m = scene.FMesh[p.Mesh];
      Check(p.Vertices.size() == static_cast<size_t>(m->FNumVertex));
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  TGLTall3DSMesh scene;
  scene.FMasterScale = 0.25f;
  bool loaded = true;
  try {
    scene.Load3DSFromBytes({data, size});
  } catch (const ModelError& e) {
    Check(e.Message() == "Range check error" && e.Offset.has_value() && *e.Offset >= 0 &&
          static_cast<size_t>(*e.Offset) < size);
    loaded = false;
  }
  CheckScene(scene, loaded);
  CheckKeyframer(scene);
  return 0;
}
