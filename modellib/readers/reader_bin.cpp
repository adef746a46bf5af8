// Placeholder until this reader lands.
#include "modellib/errors.h"
#include "modellib/readers/stream.h"
#include "modellib/scene.h"

void TGLTall3DSMesh::LoadBinFromFile(const std::string&) { throw SystemError("NotImplemented", "reader not built yet"); }
void TGLTall3DSMesh::LoadBinFromStream(TByteStream&) { throw SystemError("NotImplemented", "reader not built yet"); }
void TGLTall3DSMesh::SaveBinToFile(const std::string&) const { throw SystemError("NotImplemented", "writer not built yet"); }
void TGLTall3DSMesh::SaveBinToStream(std::string&) const { throw SystemError("NotImplemented", "writer not built yet"); }
