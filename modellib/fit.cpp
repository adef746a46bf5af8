/*
 * Frames a scene in a perspective view. SceneBounds finds the box around the vertices that the
 * meshes' indices use. FitBoxToView turns that box and the view's angles into a centre and a
 * uniform scale that keep the box inside the view. ApplyFit multiplies the result onto the current
 * GL matrix.
 */
#include "modellib/fit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "modellib/scene.h"

// Skips vertices that no index names, indices past the vertex array, and non-finite coordinates.
// Returns false, with *bounds unchanged, when no point is left.
bool SceneBounds(const TGLTall3DSMesh& scene, TSceneBounds* bounds) {
  bool found = false;
  const size_t meshes = std::min<size_t>(scene.FNumMeshes < 0 ? 0 : scene.FNumMeshes, scene.FMesh.size());
  for (size_t m = 0; m < meshes; ++m) {
    const TGL3DSMesh* mesh = scene.FMesh[m];
    if (!mesh) continue;
    const size_t n =
        std::min<size_t>(mesh->FNumIndices < 0 ? 0 : mesh->FNumIndices, mesh->FIndices.size());
    for (size_t i = 0; i < n; ++i) {
      if (mesh->FIndices[i] >= mesh->FVertex.size()) continue;
      const T3DPoint& p = mesh->FVertex[mesh->FIndices[i]];
      if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) continue;
      if (!found) {
        bounds->Min = bounds->Max = p;
        found = true;
        continue;
      }
      bounds->Min = {std::min(bounds->Min.X, p.X), std::min(bounds->Min.Y, p.Y),
                     std::min(bounds->Min.Z, p.Z)};
      bounds->Max = {std::max(bounds->Max.X, p.X), std::max(bounds->Max.Y, p.Y),
                     std::max(bounds->Max.Z, p.Z)};
    }
  }
  return found;
}

TViewFit FitBoxToView(const TSceneBounds& bounds, const TFitView& view) {
  TViewFit fit;
  // In double: the sum of two floats far from the origin (a box at 2e38)
  // overflows float, while their mean fits.
  const auto mean = [](float a, float b) {
    return static_cast<float>((static_cast<double>(a) + b) / 2);
  };
  fit.Centre = {mean(bounds.Min.X, bounds.Max.X), mean(bounds.Min.Y, bounds.Max.Y),
                mean(bounds.Min.Z, bounds.Max.Z)};
  constexpr double kDegrees = 3.14159265358979323846 / 180;
  const double tanY = std::tan(view.FovY / 2 * kDegrees) * view.Fill;
  const double tanX = tanY * view.Aspect;
  const double cx = std::cos(view.XRot * kDegrees), sx = std::sin(view.XRot * kDegrees);
  const double cy = std::cos(view.YRot * kDegrees), sy = std::sin(view.YRot * kDegrees);
  double scale = HUGE_VAL;
  // If all eight corners are inside the view, the whole box is, since both the box and the view
  // are convex.
  for (int corner = 0; corner < 8; ++corner) {
    // Computed in double: a box spanning most of the float range would
    // overflow its own size.
    const double x = ((corner & 1) ? double(bounds.Max.X) : bounds.Min.X) - fit.Centre.X;
    const double y = ((corner & 2) ? double(bounds.Max.Y) : bounds.Min.Y) - fit.Centre.Y;
    const double z = ((corner & 4) ? double(bounds.Max.Z) : bounds.Min.Z) - fit.Centre.Z;
    // Rx * Ry * corner.
    const double x1 = cy * x + sy * z, z1 = -sy * x + cy * z;
    const double vx = x1, vy = cx * y - sx * z1, vz = sx * y + cx * z1;
    // Inside the view: |v| * scale <= tan * (distance - vz * scale).
    for (const auto& [side, tangent] : {std::pair{vx, tanX}, std::pair{vy, tanY}}) {
      // Rearranged, the condition is scale <= tangent * Distance / need, and when need <= 0 every
      // positive scale fits. For example, side 1, vz 0, tangent 0.414 and Distance 10 allow a
      // scale up to 4.14.
      const double need = std::abs(side) + tangent * vz;
      if (need > 0) scale = std::min(scale, tangent * view.Distance / need);
    }
    // Keeps every scaled corner no more than half the distance toward the eye.
    if (vz > 0) scale = std::min(scale, view.Distance / 2 / vz);
  }
  // A box that is a single point leaves scale at HUGE_VAL, so fit.Scale keeps its default.
  if (scale > 0 && std::isfinite(scale)) fit.Scale = scale;
  return fit;
}

// GL applies the last call first: vertices move by minus the centre and are then scaled.
// GL_NORMALIZE brings normals back to unit length after the scaling.
void ApplyFit(const TViewFit& fit) {
  glScaled(fit.Scale, fit.Scale, fit.Scale);
  glTranslated(-double(fit.Centre.X), -double(fit.Centre.Y), -double(fit.Centre.Z));
  glEnable(GL_NORMALIZE);
}
