// Vector helpers of the geometry post-processing. Arithmetic runs in double
// precision and each stored component is rounded once to a 32-bit float.
// Inline: the loaders and the smoothing call them once a face.
#pragma once

#include <cmath>

#include "modellib/types.h"

// PV1 x PV2.
inline T3DPoint VCross(const T3DPoint& PV1, const T3DPoint& PV2) {
  double x1 = PV1.X, y1 = PV1.Y, z1 = PV1.Z, x2 = PV2.X, y2 = PV2.Y, z2 = PV2.Z;
  return {static_cast<float>(y1 * z2 - z1 * y2), static_cast<float>(z1 * x2 - x1 * z2),
          static_cast<float>(x1 * y2 - y1 * x2)};
}

// V scaled to unit length; the zero vector when its length is 0 (or not > 0).
inline T3DPoint Normalize(const T3DPoint& V) {
  double x = V.X, y = V.Y, z = V.Z;
  float Longi = static_cast<float>(std::sqrt(x * x + y * y + z * z));
  if (!(Longi > 0)) return {};
  return {static_cast<float>(x / Longi), static_cast<float>(y / Longi),
          static_cast<float>(z / Longi)};
}

inline T3DPoint VectorSubtract(const T3DPoint& V1, const T3DPoint& V2) {
  return {static_cast<float>(double(V1.X) - V2.X), static_cast<float>(double(V1.Y) - V2.Y),
          static_cast<float>(double(V1.Z) - V2.Z)};
}

// -normalize((Point1 - Point2) x (Point1 - Point3)): the outward normal of a
// 3DS face once its Y and Z have been exchanged.
inline T3DPoint CalcNormalVector(const T3DPoint& Point1, const T3DPoint& Point2,
                                 const T3DPoint& Point3) {
  T3DPoint TempPoint1 = VectorSubtract(Point1, Point2);
  T3DPoint TempPoint2 = VectorSubtract(Point1, Point3);
  T3DPoint Temp = VCross(TempPoint1, TempPoint2);
  T3DPoint n = Normalize(Temp);
  // 0 - c rather than -c, so a degenerate face gets +0, not -0.
  return {0.0f - n.X, 0.0f - n.Y, 0.0f - n.Z};
}
