// The ".bin" reader on arbitrary bytes. A load either succeeds or raises a
// ModelError; it never crashes, hangs or allocates beyond a small multiple of
// the input. A successful load must also survive the writer: the scene it
// gives is always writable, and writing, reading and writing again gives the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  TGLTall3DSMesh scene;
  try {
    scene.LoadBinFromBytes({data, size});
  } catch (const ModelError&) {
    return 0;
  }

  std::string written;
  scene.SaveBinToStream(written);
  TGLTall3DSMesh again;
  TByteStream back(written);
  again.LoadBinFromStream(back);
  std::string rewritten;
  again.SaveBinToStream(rewritten);
  if (rewritten != written) __builtin_trap();
  return 0;
}
