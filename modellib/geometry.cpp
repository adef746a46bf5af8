// Geometry post-processing: pivots, scale, normals, bounds, render order.
#include <algorithm>
#include <utility>
#include <vector>

#include "modellib/checked.h"
#include "modellib/scene.h"
#include "modellib/vector.h"

namespace {

// The meshes that post-processing walks: FMesh[0 .. FNumMeshes-1], skipping
// entries a partial load left empty.
template <typename F>
void ForEachMesh(const TGLTall3DSMesh& scene, F f) {
  int32_t n = std::min<int64_t>(scene.FNumMeshes, static_cast<int64_t>(scene.FMesh.size()));
  for (int32_t i = 0; i < n; ++i) {
    if (TGL3DSMesh* mesh = scene.FMesh[i]) f(*mesh);
  }
}

int32_t VertexCount(const TGL3DSMesh& mesh) {
  return static_cast<int32_t>(std::min<int64_t>(mesh.FNumVertex, mesh.FVertex.size()));
}

// Number of whole faces the index list holds.
size_t FaceCount(const TGL3DSMesh& mesh) {
  size_t n = std::min<size_t>(mesh.FNumIndices < 0 ? 0 : mesh.FNumIndices, mesh.FIndices.size());
  return n / 3;
}

}  // namespace

void TGLTall3DSMesh::MoveToPivot() {
  ForEachMesh(*this, [](TGL3DSMesh& mesh) {
    for (int32_t i = 0; i < VertexCount(mesh); ++i)
      mesh.FVertex[i] = VectorSubtract(mesh.FVertex[i], mesh.FPivot);
  });
}

void TGLTall3DSMesh::CalculateScale() {
  double s = FMasterScale;
  ForEachMesh(*this, [s](TGL3DSMesh& mesh) {
    for (int32_t i = 0; i < VertexCount(mesh); ++i) {
      T3DPoint& v = mesh.FVertex[i];
      v = {static_cast<float>(s * v.X), static_cast<float>(s * v.Y), static_cast<float>(s * v.Z)};
    }
  });
}

void TGL3DSMesh::CalcFaceNormals() {
  size_t faces = FaceCount(*this);
  FaceNormal.assign(faces, T3DPoint{});
  for (size_t f = 0; f < faces; ++f) {
    const T3DPoint& a = At(FVertex, FIndices[3 * f]);
    const T3DPoint& b = At(FVertex, FIndices[3 * f + 1]);
    const T3DPoint& c = At(FVertex, FIndices[3 * f + 2]);
    FaceNormal[f] = CalcNormalVector(a, b, c);
  }
}

void TGLTall3DSMesh::CalcVNormals() {
  // First pass: a vertex takes the normal of the last face (in face order)
  // that uses it. The face normals computed on the way are kept for the
  // second pass, which would compute the same values from the same vertices;
  // they reach FaceNormal only once every mesh has passed the first pass, as
  // when they are computed twice.
  const size_t meshes =
      std::min<int64_t>(std::max(FNumMeshes, 0), static_cast<int64_t>(FMesh.size()));
  // Only meshes with faces take an entry, so that empty meshes cost nothing.
  // Of FaceNormal's own type, so that handing them over moves, not copies.
  using TNormals = decltype(TGL3DSMesh::FaceNormal);
  std::vector<std::pair<TGL3DSMesh*, TNormals>> faceNormals;
  for (size_t i = 0; i < meshes; ++i) {
    TGL3DSMesh* mesh = FMesh[i];
    if (!mesh || mesh->FNumIndices <= 0) continue;
    mesh->FVNormal.resize(std::max<int32_t>(mesh->FNumVertex, 0));
    mesh->FNormalIndices.resize(mesh->FNumIndices);
    const size_t faces = FaceCount(*mesh);
    TNormals& normals = faceNormals.emplace_back(mesh, TNormals()).second;
    normals.resize(faces);
    for (size_t f = 0; f < faces; ++f) {
      uint16_t a = mesh->FIndices[3 * f], b = mesh->FIndices[3 * f + 1],
               c = mesh->FIndices[3 * f + 2];
      T3DPoint n =
          CalcNormalVector(At(mesh->FVertex, a), At(mesh->FVertex, b), At(mesh->FVertex, c));
      normals[f] = n;
      mesh->FNormalIndices[3 * f] = a;
      mesh->FNormalIndices[3 * f + 1] = b;
      mesh->FNormalIndices[3 * f + 2] = c;
      At(mesh->FVNormal, a) = n;
      At(mesh->FVNormal, b) = n;
      At(mesh->FVNormal, c) = n;
    }
  }
  // Second pass: one normal per face.
  for (auto& [mesh, normals] : faceNormals) mesh->FaceNormal = std::move(normals);
}

void TGL3DSMesh::CalculateSize() {
  size_t n = std::min<size_t>(FNumIndices < 0 ? 0 : FNumIndices, FIndices.size());
  if (n == 0) return;
  T3DPoint lo = At(FVertex, FIndices[0]), hi = lo;
  // The corners before the first index out of range count; that index then
  // raises RangeError. The box is built in locals, as the compiler cannot
  // rule out that a vertex is one of the mesh's own fields.
  const T3DPoint* vertex = FVertex.data();
  const size_t vertices = FVertex.size();
  size_t i = 0;
  for (; i < n && FIndices[i] < vertices; ++i) {
    const T3DPoint p = vertex[FIndices[i]];
    lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
    hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
  }
  FMinimum = lo;
  FMaximum = hi;
  if (i < n) throw RangeError();
}

void TGLTall3DSMesh::CalculateSize() {
  FMinimum = {};
  FMaximum = {};
  ForEachMesh(*this, [this](TGL3DSMesh& mesh) {
    if (mesh.FNumIndices <= 0) return;
    mesh.CalculateSize();
    for (const T3DPoint& p : {mesh.FMinimum, mesh.FMaximum}) {
      FMinimum = {std::min(FMinimum.X, p.X), std::min(FMinimum.Y, p.Y), std::min(FMinimum.Z, p.Z)};
      FMaximum = {std::max(FMaximum.X, p.X), std::max(FMaximum.Y, p.Y), std::max(FMaximum.Z, p.Z)};
    }
  });
}

void TGLTall3DSMesh::CalculateRenderOrder() {
  // Transparent meshes are exchanged towards the back, filling it from the
  // end; the position is then examined again, since it now holds the mesh
  // that came from the back. The last position is never examined.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(
      {FNumMeshes, static_cast<int64_t>(FMesh.size()), static_cast<int64_t>(FRenderOrder.size())}));
  int32_t Found = 0;
  for (int32_t M = 0; M < n - 1; ++M) {
    if (M >= n - Found) continue;
    TGL3DSMesh* mesh = FMesh[CheckIndex(FRenderOrder[M], FMesh.size())];
    if (!mesh) continue;
    for (uint16_t id : mesh->FMatID) {
      if (HasMaterial(id) && FMaterial[id]->FTransparency < 1.0f) {
        ++Found;
        std::swap(FRenderOrder[M], FRenderOrder[n - Found]);
        --M;
        break;
      }
    }
  }
}
