#include "tests/support/chunk_writer.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "modellib/readers/stream.h"

std::unique_ptr<TGLTall3DSMesh> Load3DSBytes(const std::string& bytes, float scale) {
  auto scene = std::make_unique<TGLTall3DSMesh>();
  scene->FMasterScale = scale;
  Load3DSInto(*scene, bytes);
  return scene;
}

void Load3DSInto(TGLTall3DSMesh& scene, const std::string& bytes) {
  TByteStream stream(bytes);
  scene.Load3DSFromStream(stream);
}

T3DSObjectDesc Triangle3DS(const std::string& name, const std::string& material) {
  T3DSObjectDesc o;
  o.Name = name;
  o.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  o.Faces = {{0, 1, 2}};
  if (!material.empty()) o.Groups = {{material, {0}}};
  return o;
}

TScratchDir::TScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cristallo-3ds-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  FPath = pattern;
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = FPath / name;
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p.string();
}
