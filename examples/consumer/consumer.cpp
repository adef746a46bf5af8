// A program of another project using the installed library: loads the model
// named on its command line and prints what the scene holds. It also links
// the window framework, without opening a window, so that a build of it
// shows that both libraries and everything they call are found.
#include <cstdio>
#include <exception>

#include "glwindow/glwindow.h"
#include "modellib/scene.h"
#include "modellib/version.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer MODEL\n");
    return 2;
  }
  TGLTall3DSMesh scene;
  try {
    scene.LoadFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s: %s\n", argv[1], e.what());
    return 1;
  }
  long faces = 0;
  for (const TGL3DSMesh* mesh : scene.FMesh) faces += mesh ? mesh->FNumIndices / 3 : 0;
  std::printf("cristallo %s: %d meshes, %d materials, %ld faces\n", CRISTALLO_VERSION,
              scene.FNumMeshes, scene.FNumMaterials, faces);
  // Referenced so the framework and the platform layer under it are linked.
  auto* volatile framework = &CreateOGLWindow;
  return framework ? 0 : 1;
}
