// Vector helpers of the geometry post-processing. Arithmetic runs in double
// precision and each stored component is rounded once to a 32-bit float.
#pragma once

#include "modellib/types.h"

// PV1 x PV2.
T3DPoint VCross(const T3DPoint& PV1, const T3DPoint& PV2);
// V scaled to unit length; the zero vector when its length is 0 (or not > 0).
T3DPoint Normalize(const T3DPoint& V);
T3DPoint VectorSubtract(const T3DPoint& V1, const T3DPoint& V2);
// -normalize((Point1 - Point2) x (Point1 - Point3)): the outward normal of a
// 3DS face once its Y and Z have been exchanged.
T3DPoint CalcNormalVector(const T3DPoint& Point1, const T3DPoint& Point2, const T3DPoint& Point3);
