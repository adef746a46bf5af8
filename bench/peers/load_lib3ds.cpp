// Peer of the whole-process benchmark: loads a 3DS file with lib3ds and exits
// (0 when it found a mesh).
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Lib3dsFile* file = lib3ds_file_load(argv[1]);
  if (!file) return 1;
  const bool meshes = file->meshes != nullptr;
  lib3ds_file_free(file);
  return meshes ? 0 : 1;
}
