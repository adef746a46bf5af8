// A scene whose skinned meshes are drawn posed: the skeleton's motion and
// every mesh's skinning are taken once, then PoseAt moves the meshes'
// vertices to any frame, as often as a viewer playing the motion needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "modellib/skeleton/pose.h"

class TGL3DSMesh;
class TGLTall3DSMesh;
struct TSceneBounds;

class TPosedScene {
 public:
  // Takes the skinning as the scene holds it after loading (bound vertices in
  // their bones' spaces, as InitSkin left them). The scene must outlive this
  // object and keep its meshes; their FVertex arrays are overwritten by
  // PoseAt and must not be resized meanwhile.
  explicit TPosedScene(TGLTall3DSMesh& scene);

  // Whether the scene has a skin skeleton (SkinSkeleton) and a mesh to pose.
  bool Skinned() const { return FPoser.has_value() && !FMeshes.empty(); }
  // The skin skeleton's motion; nullptr when the scene has no skin skeleton.
  const TSkeletonPoser* Poser() const { return FPoser ? &*FPoser : nullptr; }

  // Every mesh among the scene's first FNumMeshes gets the vertex positions
  // of the frame (SkinnedVertices of PoseAt(frame)), and a mesh that has face
  // normals gets them recomputed for the new positions as CalcFaceNormals
  // does (a face whose corner lies outside the vertices, which is never
  // drawn, gets a zero normal instead of an error). Normals the file stores
  // (FVNormal of a scene whose corner normals keep them) turn with the
  // vertex of the first corner that names them (TMeshSkin::PoseDirections).
  // Nothing changes when the scene is not Skinned.
  void PoseAt(double frame);
  // The same with the bind pose: where the file put every vertex.
  void ShowBindPose();

  // The box around every vertex a face uses over the whole motion, as
  // SceneBounds gives it for one pose: the union over `samples` frames (at
  // least 2) evenly spread from first to last, both included. Leaves the
  // scene posed at `last`. Without skinning, SceneBounds of the scene as it
  // is. False when no face uses a finite vertex.
  bool MotionBounds(double first, double last, int samples, TSceneBounds* bounds);

 private:
  struct TPosedMesh {
    TGL3DSMesh* Mesh;
    TMeshSkin Skin;
    // The stored normals as loaded and the vertex each turns with; empty
    // when the mesh's normals are made from its faces.
    std::vector<T3DPoint> RestNormals;
    std::vector<uint32_t> NormalVertex;
  };
  void Place(const std::vector<CLSMatrix>* pose);
  static void StoredNormals(const TGL3DSMesh& mesh, TPosedMesh* posed);

  TGLTall3DSMesh& FScene;
  std::optional<TSkeletonPoser> FPoser;
  std::vector<TPosedMesh> FMeshes;
};
