// The 3DS mapping parameters of a material (U/V scale, offset, rotation) as
// one affine map of texture coordinates, shared by drawing and glTF export so
// that both show the same.
#pragma once

#include "modellib/types.h"

class TGL3DSMaterial;

// (U, V) -> (M[0][0] U + M[0][1] V + M[0][2], M[1][0] U + M[1][1] V + M[1][2]),
// in the file's texture space (V up).
struct TMappingTransform {
  double M[2][3] = {{1, 0, 0}, {0, 1, 0}};
  TGLMap Apply(const TGLMap& T) const;
};

// Scale first, then rotation counter-clockwise by FRot degrees about the
// origin, then the offset (the order of glTF's KHR_texture_transform). A
// scale of 0 is one the file did not give (MAT_TEXTURE clears it): 1.
TMappingTransform MaterialMapping(const TGL3DSMaterial& Material);
// The U and V scales MaterialMapping uses.
double MappingScaleU(const TGL3DSMaterial& Material);
double MappingScaleV(const TGL3DSMaterial& Material);
// False when the material's parameters are the defaults (the map is the
// identity); then no transform needs writing.
bool HasMappingTransform(const TGL3DSMaterial& Material);

// The same map as glTF's KHR_texture_transform states it for glTF's texture
// space, where V runs down (V' = 1 - V on both sides): offset, rotation
// (radians) and scale, applied to (U, V) as offset + R(rotation) x scale x
// (U, V) with R(a) = [cos a, -sin a; sin a, cos a].
struct TKhrTextureTransform {
  double Offset[2] = {0, 0};
  double Rotation = 0;
  double Scale[2] = {1, 1};
};
TKhrTextureTransform KhrTextureTransform(const TGL3DSMaterial& Material);
