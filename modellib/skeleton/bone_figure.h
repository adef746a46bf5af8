// Drawing a posed skeleton as a stick figure, for motions without a mesh
// (BVH files): what modelshot draws and the viewer plays.
#pragma once

#include <cstdint>
#include <vector>

#include "modellib/skeleton/clsmatrix.h"

// A line from each joint to its parent's joint and a point at every joint,
// unlit, in colours that show on a black background (amber lines 3 pixels
// wide, white points of 6 pixels), with the current model-view matrix. The
// joints are the translations of `pose` (absolute matrices, as PoseAt gives
// them); `parents` holds each bone's parent index (BoneParents), -1 for a
// root. Entries past the shorter of the two are not drawn. Lighting, culling
// and texturing are off while drawing and restored afterwards, with the line
// width, point size and current colour. Needs a current GL context.
void RenderBones(const std::vector<CLSMatrix>& pose, const std::vector<int32_t>& parents);
