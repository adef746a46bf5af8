/*
 * Poses a scene's skinned meshes in place. The constructor takes the skin skeleton's motion once
 * through TSkeletonPoser and builds a TMeshSkin for each non-null mesh among the first FNumMeshes,
 * recording stored normals when the scene keeps them. PoseAt and ShowBindPose both go through
 * Place, which overwrites each mesh's FVertex, recomputes face normals where the mesh has them,
 * and turns or restores stored normals. MotionBounds poses repeatedly and unites the per-frame
 * boxes.
 */
#include "modellib/skeleton/posed_scene.h"

#include <algorithm>
#include <cmath>

#include "modellib/corner_normals.h"
#include "modellib/fit.h"
#include "modellib/scene.h"
#include "modellib/vector.h"

namespace {

// Face normals of the mesh's current vertices, as CalcFaceNormals makes them.
void FaceNormals(TGL3DSMesh& mesh) {
  // The face count is bounded by both FNumIndices (a negative count gives 0) and the index array:
  // FNumIndices 10 with 9 indices gives 3 faces.
  const size_t faces =
      std::min<size_t>(mesh.FNumIndices < 0 ? 0 : mesh.FNumIndices, mesh.FIndices.size()) / 3;
  mesh.FaceNormal.assign(faces, T3DPoint{});
  const size_t n = mesh.FVertex.size();
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t a = mesh.FIndices[3 * f], b = mesh.FIndices[3 * f + 1],
                   c = mesh.FIndices[3 * f + 2];
    // A face naming a vertex outside FVertex keeps the zero normal assigned above.
    if (a >= n || b >= n || c >= n) continue;
    mesh.FaceNormal[f] = CalcNormalVector(mesh.FVertex[a], mesh.FVertex[b], mesh.FVertex[c]);
  }
}

// The first box replaces whatever bounds held; each later box widens it axis by axis.
void Take(const TSceneBounds& box, bool* any, TSceneBounds* bounds) {
  if (!*any) {
    *bounds = box;
    *any = true;
    return;
  }
  bounds->Min = {std::min(bounds->Min.X, box.Min.X), std::min(bounds->Min.Y, box.Min.Y),
                 std::min(bounds->Min.Z, box.Min.Z)};
  bounds->Max = {std::max(bounds->Max.X, box.Max.X), std::max(bounds->Max.Y, box.Max.Y),
                 std::max(bounds->Max.Z, box.Max.Z)};
}

}  // namespace

TPosedScene::TPosedScene(TGLTall3DSMesh& scene) : FScene(scene) {
  const TGLSkeleton* skeleton = SkinSkeleton(scene);
  if (!skeleton) return;
  FPoser.emplace(*skeleton);
  const std::vector<CLSMatrix> bind = FPoser->Bind();
  const bool stored = KeepsStoredNormals(scene);
  // A negative FNumMeshes counts as 0, and FMesh's size caps the count.
  const size_t meshes =
      std::min(scene.FMesh.size(), static_cast<size_t>(std::max(scene.FNumMeshes, 0)));
  for (size_t i = 0; i < meshes; ++i) {
    TGL3DSMesh* mesh = scene.FMesh[i];
    if (!mesh) continue;
    FMeshes.push_back({mesh, TMeshSkin(scene, *mesh, bind), {}, {}});
    // StoredNormals fills the entry just pushed, so the two must stay in this order.
    if (stored) StoredNormals(*mesh, &FMeshes.back());
  }
}

void TPosedScene::PoseAt(double frame) {
  if (!Skinned()) return;
  const std::vector<CLSMatrix> pose = FPoser->At(frame);
  Place(&pose);
}

void TPosedScene::ShowBindPose() {
  Place(nullptr);
}

void TPosedScene::Place(const std::vector<CLSMatrix>* pose) {
  if (!Skinned()) return;
  for (TPosedMesh& posed : FMeshes) {
    TGL3DSMesh& mesh = *posed.Mesh;
    // A mesh whose vertices were replaced since is left as it is.
    if (mesh.FVertex.size() != posed.Skin.size()) continue;
    const std::span<T3DPoint> out(mesh.FVertex.data(), mesh.FVertex.size());
    if (pose) {
      posed.Skin.Pose(*pose, out);
    } else {
      posed.Skin.ModelSpace(out);
    }
    // Only meshes that already have face normals get them recomputed.
    if (!mesh.FaceNormal.empty()) FaceNormals(mesh);
    // Stored normals are turned only while their count still matches the one recorded.
    if (posed.RestNormals.empty() || mesh.FVNormal.size() != posed.RestNormals.size()) continue;
    if (pose) {
      posed.Skin.PoseDirections(*pose, posed.NormalVertex, posed.RestNormals, mesh.FVNormal);
    } else {
      std::copy(posed.RestNormals.begin(), posed.RestNormals.end(), mesh.FVNormal.begin());
    }
  }
}

void TPosedScene::StoredNormals(const TGL3DSMesh& mesh, TPosedMesh* posed) {
  if (mesh.FVNormal.empty() || mesh.FNormalIndices.empty()) return;
  posed->RestNormals.assign(mesh.FVNormal.begin(), mesh.FVNormal.end());
  // A normal that no corner names keeps UINT32_MAX.
  posed->NormalVertex.assign(mesh.FVNormal.size(), UINT32_MAX);
  const size_t corners = std::min(mesh.FNormalIndices.size(), mesh.FIndices.size());
  for (size_t c = 0; c < corners; ++c) {
    const size_t n = mesh.FNormalIndices[c];
    // Only the first corner naming a normal sets its vertex.
    if (n < posed->NormalVertex.size() && posed->NormalVertex[n] == UINT32_MAX)
      posed->NormalVertex[n] = mesh.FIndices[c];
  }
}

bool TPosedScene::MotionBounds(double first, double last, int samples, TSceneBounds* bounds) {
  if (!Skinned()) return SceneBounds(FScene, bounds);
  bool any = false;
  TSceneBounds box;
  // At least two samples keep the divisor below nonzero: samples 5 from 0 to 8 pose frames 0, 2,
  // 4, 6 and 8.
  samples = std::max(samples, 2);
  for (int k = 0; k < samples; ++k) {
    // The last sample is exactly `last`, whatever rounding the steps had.
    PoseAt(k + 1 == samples ? last : first + (last - first) * k / (samples - 1));
    // A pose where no face uses a finite vertex adds nothing; if no pose adds anything, false is
    // returned.
    if (SceneBounds(FScene, &box)) Take(box, &any, bounds);
  }
  return any;
}
