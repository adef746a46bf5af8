// Placeholder until skinning lands.
#include "modellib/scene.h"

void TGLTall3DSMesh::InitSkin() {}
