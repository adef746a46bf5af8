// What the glTF export tests share: loading a model file by its ending,
// running the Khronos validator, and comparing assimp's import of an export
// with the scene it came from.
#pragma once

#include <map>
#include <string>
#include <vector>

class TGLTall3DSMesh;
struct aiScene;

// Loads meshes through LoadFromFile, a ".bvh" file into a new skeleton of the
// scene. Errors propagate.
void LoadModel(TGLTall3DSMesh& scene, const std::string& fileName);

struct TValidation {
  bool Ran = false;     // the validator ran; Log says why not otherwise
  std::string Log;      // its whole output
  std::map<std::string, int> Errors;  // per file
  std::map<std::string, int> Missing;  // per file: images it names that are not there
};

// Runs the validator on the files. Adds a test failure (not a skip) when the
// validator is not installed: scripts/install-node-tools.sh installs it.
TValidation Validate(const std::vector<std::string>& files);

// Expects assimp's import of the scene's export to hold, mesh for mesh and
// material for material, what the scene holds: one assimp mesh per glTF
// primitive (per material used, in order of first use), its triangles with
// the scene's corner positions in model space (3DS models turned Z-up to
// Y-up), its vertex count one per distinct vertex and normal, and its
// material's colour and opacity, and at each corner the normal CornerNormals
// gives it.
void ExpectSameAsScene(const TGLTall3DSMesh& scene, const aiScene& imported);
