// A 3DS file whose keyframer moves its objects, played in the viewer as
// skeletons are: its meshes placed at every frame by the node tree.
#pragma once

#include <memory>

#include "viewer/animation.h"

// The keyframer's animation when the scene has one with a track of more than
// one key; otherwise nullptr (the file is shown still, as loaded). The model
// must keep its scene for the animation's life.
std::unique_ptr<TViewerAnimation> MakeKeyframerAnimation(TGL3DSModel& model);
