// Placeholder until this reader lands.
#include "modellib/errors.h"
#include "modellib/readers/stream.h"
#include "modellib/scene.h"

void TGLTall3DSMesh::LoadMSAFromFile(const std::string&) { throw SystemError("NotImplemented", "reader not built yet"); }
void TGLTall3DSMesh::LoadMSAFromStream(TByteStream&) { throw SystemError("NotImplemented", "reader not built yet"); }
