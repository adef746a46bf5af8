// glTF 2.0 export of a scene: meshes, materials, skeletons as node trees with
// skins, and their key frames as animations.
//
// What is written:
// - One glTF mesh per scene mesh with at least one whole face (a face whose
//   three indices name vertices), named as the mesh, on a node of the same
//   name; one primitive per material the mesh's faces use, faces in file
//   order, in the order each material first appears. A primitive holds only
//   the vertices its faces use, one per distinct pair of vertex and normal,
//   with POSITION, NORMAL and, when the mesh has texture coordinates or its
//   material a texture, TEXCOORD_0 (glTF's V runs down: V = 1 - TV).
// - Normals: the file's normal of each face corner (FNormalIndices into
//   FVNormal), or the vertex's own normal when there are none per corner;
//   for 3DS models the face normal, as the viewer draws them. A normal that
//   is not a usable direction becomes the face's geometric normal.
// - Coordinates as the library holds them, Y up, in file units, except 3DS
//   models: the library's exchange of Y and Z mirrors them, so they are
//   written with Z negated, which is the file's model turned Z-up to Y-up
//   with its faces' winding kept.
// - Materials 0 .. FNumMaterials - 1 in order (and any other a face names):
//   base colour from the diffuse colour, alpha from FTransparency with alpha
//   mode BLEND below 1, doubleSided from FTwoSided, not metallic, fully rough;
//   the texture file name as the base colour texture's image URI (slashes for
//   backslashes, a drive letter dropped, percent-encoded UTF-8). Faces
//   without a material use glTF's default material.
// - Each skeleton as a tree of nodes named as its bones, each node holding
//   its bone's bind-pose translation and rotation; parents as BoneParents
//   (pose.h) gives them.
// - Meshes with vertices bound to the skeleton of the skinning set-up as
//   skinned meshes: positions in model space (where the file put them),
//   JOINTS_0/WEIGHTS_0 binding each bound vertex wholly to its bone, and the
//   skin's inverseBindMatrices from the bind pose. Vertices of such a mesh
//   that are bound to no bone are bound to one extra joint node named
//   "unbound", which never moves.
// - One animation per skeleton with keys, named as the skeleton's file (its
//   FName without folders), a translation and a rotation channel for each
//   bone track with keys (BoneMotion in pose.h), linear interpolation. Key
//   frame F is at time (F - 1) x seconds per frame: a BVH frame line k
//   (counting from 0) at k x its Frame Time (DefaultFrameTime when the file
//   gave none); MilkShape frames at the file's own frame rate where it has
//   one (.ms3d: the skeleton's FFrameTime), else at MilkShapeFramesPerSecond.
//   Keys at frames
//   below 1 move the origin to the earliest key, since glTF times start at 0.
// - A scene without meshes (a BVH motion on its own) gives the skeleton and
//   its animation alone; one with no node at all (materials alone, objects
//   without faces) gives a scene without nodes, named "empty".
// - A texture name that leaves no path once the drive and leading slashes
//   are dropped ("C:", "\\") gives no texture. The animation's name, a file
//   name from the system, is kept as the UTF-8 it is.
#pragma once

#include <cstdint>
#include <string>

class TGLTall3DSMesh;

struct TGltfOptions {
  // A binary .glb container instead of JSON text (.gltf, which then holds its
  // data inline as a base64 data URI, so the file stands alone).
  bool Binary = false;
  // MilkShape 3D ASCII files do not record their animation rate; this is the
  // modeller's default.
  double MilkShapeFramesPerSecond = 24;
  // Seconds per frame for a BVH motion whose Frame Time was missing.
  double DefaultFrameTime = 1.0 / 30;
};

// Whether a GLB container holds a JSON chunk and a binary chunk of these
// sizes: its lengths are 32-bit, so the whole file stays below 4 GiB.
bool GlbHolds(uint64_t jsonBytes, uint64_t binaryBytes);

// The scene as glTF bytes (JSON text or a GLB container). Raises ModelError
// "FormatError" rather than write an invalid file: a .glb whose data would
// not fit its 32-bit lengths (GlbHolds; .gltf has no such limit), an
// animation whose key times overflow glTF's floats.
std::string SaveGltfToBytes(const TGLTall3DSMesh& scene, const TGltfOptions& options = {});

// Writes SaveGltfToBytes to the file through TOutputFile, whole or not at all,
// as the bytes are made: beside the scene, it holds one mesh's arrays at a
// time, never the whole buffer. Raises ModelError "FileCreateError" when the
// file cannot be created, "StreamWriteError" when writing fails and
// "FormatError" when a .glb would pass the container's 4 GiB limit.
void SaveGltfToFile(const TGLTall3DSMesh& scene, const std::string& fileName,
                    const TGltfOptions& options = {});
