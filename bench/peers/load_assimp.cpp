// Peer of the whole-process benchmark: loads a file with assimp, without
// post-processing steps, and exits (0 when it found a mesh or an animation).
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  return scene && (scene->mNumMeshes > 0 || scene->mNumAnimations > 0) ? 0 : 1;
}
