#include "modellib/textures/mapping_transform.h"

#include <cmath>
#include <numbers>

#include "modellib/scene.h"

TGLMap TMappingTransform::Apply(const TGLMap& T) const {
  return {static_cast<float>(M[0][0] * T.TU + M[0][1] * T.TV + M[0][2]),
          static_cast<float>(M[1][0] * T.TU + M[1][1] * T.TV + M[1][2])};
}

double MappingScaleU(const TGL3DSMaterial& Material) {
  return Material.FUS == 0 || !std::isfinite(Material.FUS) ? 1.0 : Material.FUS;
}

double MappingScaleV(const TGL3DSMaterial& Material) {
  return Material.FVS == 0 || !std::isfinite(Material.FVS) ? 1.0 : Material.FVS;
}

bool HasMappingTransform(const TGL3DSMaterial& Material) {
  auto set = [](float v) { return v != 0 && std::isfinite(v); };
  return MappingScaleU(Material) != 1 || MappingScaleV(Material) != 1 || set(Material.FUOff) ||
         set(Material.FVOff) || set(Material.FRot);
}

TMappingTransform MaterialMapping(const TGL3DSMaterial& Material) {
  auto finite = [](float v) { return std::isfinite(v) ? double(v) : 0.0; };
  const double su = MappingScaleU(Material), sv = MappingScaleV(Material);
  const double angle = finite(Material.FRot) * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  TMappingTransform t;
  t.M[0][0] = c * su, t.M[0][1] = -s * sv, t.M[0][2] = finite(Material.FUOff);
  t.M[1][0] = s * su, t.M[1][1] = c * sv, t.M[1][2] = finite(Material.FVOff);
  return t;
}

TKhrTextureTransform KhrTextureTransform(const TGL3DSMaterial& Material) {
  // With F(u, v) = (u, 1 - v) between the two spaces, the file's map A x + O
  // becomes F A F: the scale stays, the rotation turns the other way, and the
  // offset takes in where the file's V = 1 edge goes.
  auto finite = [](float v) { return std::isfinite(v) ? double(v) : 0.0; };
  const double su = MappingScaleU(Material), sv = MappingScaleV(Material);
  const double angle = finite(Material.FRot) * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  TKhrTextureTransform t;
  t.Scale[0] = su, t.Scale[1] = sv;
  t.Rotation = -angle;
  t.Offset[0] = finite(Material.FUOff) - s * sv;
  t.Offset[1] = 1 - finite(Material.FVOff) - c * sv;
  return t;
}
