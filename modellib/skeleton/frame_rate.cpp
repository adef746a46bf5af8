#include "modellib/skeleton/frame_rate.h"

#include <cmath>

#include "modellib/skeleton/skeleton.h"

double SecondsPerFrame(const TGLSkeleton& skeleton) {
  // A MilkShape binary file records its rate (FFrameTime); the ASCII files
  // leave it 0.
  const double seconds = skeleton.FBVHKeys || skeleton.FFrameTime > 0
                             ? skeleton.FFrameTime
                             : 1.0 / kMilkShapeFramesPerSecond;
  return seconds > 0 && std::isfinite(seconds) ? seconds : kDefaultFrameTime;
}
