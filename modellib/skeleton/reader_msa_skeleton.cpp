// Placeholder until the MilkShape skeleton reader lands.
#include "modellib/errors.h"
#include "modellib/readers/stream.h"
#include "modellib/skeleton/skeleton.h"

void TGLSkeleton::LoadMSAFromStream(TByteStream&) {
  throw SystemError("NotImplemented", "reader not built yet");
}
