// Loading BVH text built in code into a fresh scene's skeleton.
#pragma once

#include <memory>
#include <string>

#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

struct TLoadedBvh {
  std::unique_ptr<TGLTall3DSMesh> Scene = std::make_unique<TGLTall3DSMesh>();
  TGLSkeleton* Skeleton = new TGLSkeleton(Scene.get());

  const TGL3DSBone& Bone(size_t i) const { return *Skeleton->FBone.at(i); }
};

// Loads text; errors propagate.
inline std::unique_ptr<TLoadedBvh> LoadBvh(const std::string& text) {
  auto loaded = std::make_unique<TLoadedBvh>();
  TByteStream stream(text);
  loaded->Skeleton->LoadBVHFromStream(stream);
  return loaded;
}
