// A scene drawn at a frame of its 3DS keyframer: the meshes as loaded are
// kept aside, and the scene's mesh list holds one mesh per placement that is
// not hidden, its vertices placed (PlacedMeshesAt) and its normals, boxes and
// render order computed anew, so that the ordinary Render draws the pose.
#pragma once

#include <cstdint>
#include <vector>

class TGL3DSMesh;
class TGLTall3DSMesh;

class TKeyframedScene {
 public:
  // The scene must outlive this object and keep its meshes and keyframer
  // while it lives.
  explicit TKeyframedScene(TGLTall3DSMesh& scene);
  // Puts the meshes as loaded back (FMesh, FNumMeshes, FRenderOrder, boxes).
  ~TKeyframedScene();
  TKeyframedScene(const TKeyframedScene&) = delete;
  TKeyframedScene& operator=(const TKeyframedScene&) = delete;

  // Poses the scene at the frame (any real number).
  void SetFrame(double frame);

 private:
  TGLTall3DSMesh& FScene;
  std::vector<TGL3DSMesh*> FLoaded;
  std::vector<int32_t> FLoadedOrder;
  int32_t FLoadedCount = 0;
  // One copy per placement, created at the first frame and reused; owned by
  // the scene as components, so they go with it.
  std::vector<TGL3DSMesh*> FCopies;
};
