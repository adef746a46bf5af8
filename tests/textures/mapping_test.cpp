// The 3DS mapping parameters as one map of texture coordinates, and the same
// map as glTF's KHR_texture_transform states it in glTF's texture space.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "modellib/scene.h"
#include "modellib/textures/mapping_transform.h"

namespace {

TEST(MappingTransform, ScaleRotationOffsetAndTheirGltfForm) {
  struct TCase {
    float US, VS, UOff, VOff, Rot;
    bool Transform;
  } cases[] = {
      {0, 0, 0, 0, 0, false},  // the file gave no scale: 1
      {1, 1, 0, 0, 0, false},
      {2, 1, 0, 0, 0, true},
      {1, 1, 0.25f, 0, 0, true},
      {1, 1, 0, -0.5f, 0, true},
      {1, 1, 0, 0, 90, true},
      {3, 0.5f, 0.1f, 0.7f, 30, true},
      {-1, 2, 0.5f, 0.5f, -135, true},
  };
  TGL3DSMaterial m(nullptr);
  for (const TCase& c : cases) {
    m.FUS = c.US, m.FVS = c.VS, m.FUOff = c.UOff, m.FVOff = c.VOff, m.FRot = c.Rot;
    SCOPED_TRACE(testing::Message() << c.US << " " << c.VS << " " << c.UOff << " " << c.VOff << " "
                                    << c.Rot);
    EXPECT_EQ(HasMappingTransform(m), c.Transform);
    const TMappingTransform t = MaterialMapping(m);
    const TKhrTextureTransform k = KhrTextureTransform(m);
    for (const TGLMap uv : {TGLMap{0, 0}, TGLMap{1, 0}, TGLMap{0.3f, 0.8f}, TGLMap{-2, 5}}) {
      // The file's order: scale, rotation counter-clockwise, offset.
      const double su = c.US == 0 ? 1 : c.US, sv = c.VS == 0 ? 1 : c.VS;
      const double a = c.Rot * std::numbers::pi / 180, x = su * uv.TU, y = sv * uv.TV;
      const TGLMap mapped = t.Apply(uv);
      EXPECT_NEAR(mapped.TU, std::cos(a) * x - std::sin(a) * y + c.UOff, 1e-5);
      EXPECT_NEAR(mapped.TV, std::sin(a) * x + std::cos(a) * y + c.VOff, 1e-5);
      // glTF: V' = 1 - V on both sides of the same map.
      const double gx = k.Scale[0] * uv.TU, gy = k.Scale[1] * (1.0 - uv.TV);
      const double gu = k.Offset[0] + std::cos(k.Rotation) * gx - std::sin(k.Rotation) * gy;
      const double gv = k.Offset[1] + std::sin(k.Rotation) * gx + std::cos(k.Rotation) * gy;
      EXPECT_NEAR(gu, mapped.TU, 1e-5);
      EXPECT_NEAR(gv, 1.0 - mapped.TV, 1e-5);
    }
  }
}

}  // namespace
