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
// - Normals: CornerNormals (corner_normals.h): from the smoothing groups of
//   3DS models, as MilkShape and .bin files store them. A normal that is not
//   a usable direction becomes the face's geometric normal.
// - Coordinates as the library holds them, Y up, in file units, except 3DS
//   models: the library's exchange of Y and Z mirrors them, so they are
//   written with Z negated, which is the file's model turned Z-up to Y-up
//   with its faces' winding kept.
// - Materials 0 .. FNumMaterials - 1 in order (and any other a face names):
//   base colour from the diffuse colour, alpha from FTransparency with alpha
//   mode BLEND below 1, doubleSided from FTwoSided, not metallic, fully rough;
//   the base colour texture: the image the texture map names, found by the
//   texture rules (textures/texture_find.h) from TGltfOptions::ModelFile,
//   in the .glb's binary chunk, or for .gltf in a file beside it
//   ("OUT.IMAGE", a relative URI; inline as a data URI from
//   SaveGltfToBytes or on standard output), PNG and JPEG as they are, every
//   other format as PNG; 3DS mapping parameters other than the defaults as
//   KHR_texture_transform (declared in extensionsUsed). A texture map whose
//   image is not found or not usable is left out, with a warning. Faces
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
// - The animation's name, a file name from the system, is kept as the UTF-8
//   it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modellib/skeleton/frame_rate.h"

class TGLTall3DSMesh;

struct TGltfOptions {
  // A binary .glb container instead of JSON text (.gltf, which then holds its
  // data inline as a base64 data URI, so the file stands alone).
  bool Binary = false;
  // MilkShape 3D ASCII files do not record their animation rate (the rates
  // every program uses are in modellib/skeleton/frame_rate.h).
  double MilkShapeFramesPerSecond = kMilkShapeFramesPerSecond;
  // Seconds per frame for a BVH motion whose Frame Time was missing.
  double DefaultFrameTime = kDefaultFrameTime;
  // Texture images: looked for from the folder of the model file the scene
  // was loaded from (empty: no image is found, and every texture map is
  // left out with a warning), then in the folders of TexturePath.
  std::string ModelFile = {};
  std::vector<std::string> TexturePath = {};
  // Where the export's warnings go (each texture map left out, and why);
  // none: they are dropped. A tool passes its scene's FWarnings.
  std::vector<std::string>* Warnings = nullptr;
  // A warning is a failure: the export writes nothing (no image beside a
  // .gltf either) and raises ModelError "ExportWarnings" once every warning
  // is in Warnings (a tool's --strict).
  bool WarningsFail = false;
  // Memory the caller gave up for the export (ReleaseArraysGltfDoesNotRead):
  // the export may keep that many more bytes of its first pass's work for
  // its second, on top of three quarters of the scene's own arrays.
  size_t GivenUpBytes = 0;
};

// Frees the arrays of the scene's meshes that the glTF export does not read:
// face normals, and for a 3DS scene, whose corner normals come from its
// smoothing groups, the vertex normals and their indices too. Returns the
// bytes freed, for TGltfOptions::GivenUpBytes. For a program that loads a
// model only to write it as glTF: drawing, posing and the .bin writer read
// those arrays.
size_t ReleaseArraysGltfDoesNotRead(TGLTall3DSMesh& scene);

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
// time, never the whole buffer. A .gltf (options.Binary false) has its images
// in files of their own beside it, each written whole before the document.
// Raises ModelError "FileCreateError" when the
// file cannot be created, "StreamWriteError" when writing fails and
// "FormatError" when a .glb would pass the container's 4 GiB limit.
void SaveGltfToFile(const TGLTall3DSMesh& scene, const std::string& fileName,
                    const TGltfOptions& options = {});
