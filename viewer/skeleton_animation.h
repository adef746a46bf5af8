// Skeletal motion in the viewer: a skeleton without meshes (a BVH file) as a
// stick figure, and meshes skinned to a skeleton with key frames (MilkShape)
// posed on the CPU at every frame, with the pose code modelshot uses.
#pragma once

#include <memory>
#include <string>

#include "viewer/animation.h"

class TGLTall3DSMesh;

// The stick figure when the scene has no meshes and a skeleton with bones
// (shown even without key frames, still); the posed meshes when the scene's
// skin skeleton has key frames; otherwise nullptr. The model must keep its
// scene for the animation's life.
std::unique_ptr<TViewerAnimation> MakeSkeletonAnimation(TGL3DSModel& model);

// Loads a skeleton file (BVH) into a new scene of the model, as
// TGL3DSModel::LoadModel3DS loads a mesh file: the name is recorded, and
// nothing is loaded when the file does not exist. Reader errors propagate;
// the bones read until then stay in the scene.
void LoadSkeletonModel(TGL3DSModel& model, const std::string& fileName);
