/*
 * Finds a model's motion through the skeleton animation maker.
 */
#include "viewer/animation.h"

#include "viewer/skeleton_animation.h"

std::unique_ptr<TViewerAnimation> MakeAnimation(TGL3DSModel& model) {
  return MakeSkeletonAnimation(model);
}
