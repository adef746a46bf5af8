// Loads arbitrary bytes with the reader they look like (export_input.h) and
// writes what loaded, whether the load finished or not, as glTF (JSON and
// binary) and as .bin. Each writer either refuses with a ModelError before
// anything is out, or writes a file that reads back: the .bin through the
// library's reader with the same meshes and materials, the glTF through
// tinygltf's loader. The load itself keeps the readers' memory bound.
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/alloc_budget.h"
#include "fuzz/export_input.h"
#include "modellib/errors.h"
#include "modellib/scene.h"
#include "modellib/writers/gltf_writer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Images are named by URI; their files are not the point here.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*) {
  return true;
}

void CheckGltfReadsBack(const std::string& bytes, bool binary) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(IgnoreImage, nullptr);
  tinygltf::Model model;
  std::string error, warning;
  const bool read =
      binary ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<unsigned>(bytes.size()))
             : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                          static_cast<unsigned>(bytes.size()), "");
  Check(read);
}

void CheckBinReadsBack(const TGLTall3DSMesh& scene) {
  std::string bytes;
  try {
    scene.SaveBinToStream(bytes);
  } catch (const ModelError&) {
    Check(bytes.empty());  // refused before a byte was written
    return;
  }
  TGLTall3DSMesh back;
  back.LoadBinFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  Check(back.FNumMeshes == scene.FNumMeshes && back.FNumMaterials == scene.FNumMaterials);
  for (int32_t i = 0; i < scene.FNumMeshes; ++i) {
    Check(back.FMesh[i]->FNumVertex == scene.FMesh[i]->FNumVertex);
    Check(back.FMesh[i]->FNumIndices == scene.FMesh[i]->FNumIndices);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLTall3DSMesh scene;
  scene.FMasterScale = 1.0f;
  {
    const TAllocationBudget budget(size);
    try {
      LoadExportInput(scene, {data, size});
    } catch (const ModelError&) {
      // What was built is still written.
    }
  }
  for (const bool binary : {false, true}) {
    TGltfOptions options;
    options.Binary = binary;
    std::string bytes;
    try {
      bytes = SaveGltfToBytes(scene, options);
    } catch (const ModelError&) {
      continue;
    }
    CheckGltfReadsBack(bytes, binary);
  }
  CheckBinReadsBack(scene);
  return 0;
}
