#include "modellib/skeleton/frame_rate.h"

#include <cmath>

#include "modellib/skeleton/skeleton.h"

double SecondsPerFrame(const TGLSkeleton& skeleton) {
  const double seconds = skeleton.FBVHKeys ? skeleton.FFrameTime : 1.0 / kMilkShapeFramesPerSecond;
  return seconds > 0 && std::isfinite(seconds) ? seconds : kDefaultFrameTime;
}
