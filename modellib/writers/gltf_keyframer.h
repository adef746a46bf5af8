// The 3DS keyframer in glTF export: its node tree, and its motion as one
// animation. Used by the glTF writer only; kept apart from it so that the
// mesh and skin writing stays as it is.
//
// What is written, for a 3DS scene with a keyframer (and a scale other than 0):
// - one root node "3DS keyframer" turning the file's Z-up axes to glTF's Y-up
//   and applying the scene's scale; below it a node per keyframer node, named
//   as its instance name or its name, parented as the file parents them, with
//   the node's translation, rotation and scale at the frame range's start
//   (a camera's aim and roll in its rotation);
// - below each object node that shows a mesh, a node translated by minus the
//   node's pivot, holding a node with the mesh (the exported mesh data, which
//   is the static load, carried back to the file's object space: the mesh's
//   own matrix undone); meshes that no node shows stay where the file stored
//   them;
// - when the keyframer moves (a track of more than one key), one animation
//   "3DS keyframer" with translation, rotation and scale channels for the
//   nodes that move, sampled as LINEAR keys at every whole frame and at every
//   key's frame from the first to the last, at kKeyframerFramesPerSecond
//   (keyframer.h), times counted from the first frame; rotations kept on one
//   hemisphere from key to key; a node is scaled to 0 while its hide track
//   hides it (with a key just before each change, so that it pops).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <tiny_gltf.h>

class TGLTall3DSMesh;

// Accessor of float values (type a TINYGLTF_TYPE_*, components per element,
// with min and max when bounds).
using TGltfAddFloats =
    std::function<int(const std::vector<float>& values, int type, size_t components, bool bounds)>;

// Whether the scene's meshes go below the keyframer's node tree.
bool ExportsKeyframer(const TGLTall3DSMesh& scene);

// Builds the tree. meshNode[i] is the node the writer made for FMesh[i]
// (-1 for none); those nodes are reused for the mesh's first placement and
// the returned root replaces them all among the scene's roots.
// utf8 converts names from inside the file.
int AddKeyframerTree(const TGLTall3DSMesh& scene, tinygltf::Model& model,
                     const std::vector<int>& meshNode, const TGltfAddFloats& addFloats,
                     const std::function<std::string(const std::string&)>& utf8);
