#include "viewer/animation.h"

#include "viewer/keyframer_animation.h"
#include "viewer/skeleton_animation.h"

std::unique_ptr<TViewerAnimation> MakeAnimation(TGL3DSModel& model) {
  if (auto keyframer = MakeKeyframerAnimation(model)) return keyframer;
  return MakeSkeletonAnimation(model);
}
