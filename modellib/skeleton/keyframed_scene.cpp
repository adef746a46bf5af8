/*
 * Poses a scene at a keyframer frame by swapping its mesh list. The constructor records the loaded
 * FMesh, FRenderOrder and FNumMeshes; SetFrame puts the loaded list back, asks PlacedMeshesAt for
 * placements and fills reusable copies with their vertices; the destructor restores the recorded
 * list. SetFrame may be called any number of times in between.
 */
#include "modellib/skeleton/keyframed_scene.h"

#include <cstdint>

#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"

namespace {

// Copies what a placed mesh takes from its source, leaving out FVertex, which SetFrame sets from
// the placement on every call.
void CopyMesh(const TGL3DSMesh& from, TGL3DSMesh& to) {
  to.FName = from.FName;
  to.FMatName = from.FMatName;
  to.FBoneID = from.FBoneID;
  to.FMapping = from.FMapping;
  to.FMatID = from.FMatID;
  to.FSmoothingGroup = from.FSmoothingGroup;
  to.FIndices = from.FIndices;
  to.FNormalIndices = from.FNormalIndices;
  to.FID = from.FID;
  to.FNumVertex = from.FNumVertex;
  to.FNumIndices = from.FNumIndices;
  to.FPivot = from.FPivot;
  to.FLocalCoords = from.FLocalCoords;
  for (int i = 0; i < 3; ++i) to.LocalAxis[i] = from.LocalAxis[i];
}

}  // namespace

TKeyframedScene::TKeyframedScene(TGLTall3DSMesh& scene)
    : FScene(scene),
      FLoaded(scene.FMesh),
      FLoadedOrder(scene.FRenderOrder),
      FLoadedCount(scene.FNumMeshes) {}

TKeyframedScene::~TKeyframedScene() {
  FScene.FMesh = FLoaded;
  FScene.FRenderOrder = FLoadedOrder;
  FScene.FNumMeshes = FLoadedCount;
  try {
    FScene.CalculateSize();
  } catch (...) {
    // The loaded meshes had their box computed at load; a failure here
    // leaves the box as the last pose left it.
  }
}

void TKeyframedScene::SetFrame(double frame) {
  // Placements come from the meshes as loaded.
  FScene.FMesh = FLoaded;
  FScene.FNumMeshes = FLoadedCount;
  std::vector<TPlacedMesh> placed = PlacedMeshesAt(FScene, frame);
  while (FCopies.size() < placed.size()) FCopies.push_back(new TGL3DSMesh(&FScene));
  std::vector<TGL3DSMesh*> shown;
  for (size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].Hidden) continue;
    TGL3DSMesh* copy = FCopies[i];
    const TGL3DSMesh& source = *FLoaded[static_cast<size_t>(placed[i].Mesh)];
    // A copy is refilled only when its slot's source differs by name or index count, so a steady
    // scene copies each mesh once.
    if (copy->FName != source.FName || copy->FIndices.size() != source.FIndices.size())
      CopyMesh(source, *copy);
    copy->FVertex = placed[i].Vertices;
    shown.push_back(copy);
  }
  FScene.FMesh = shown;
  FScene.FNumMeshes = static_cast<int32_t>(shown.size());
  // An identity order first, so that CalculateRenderOrder runs on a list that matches the new mesh
  // count.
  FScene.FRenderOrder.resize(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) FScene.FRenderOrder[i] = static_cast<int32_t>(i);
  FScene.CalcVNormals();
  FScene.CalculateSize();
  FScene.CalculateRenderOrder();
}
