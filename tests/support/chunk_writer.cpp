/*
 * Loads 3DS bytes into scenes and builds 3DS test files and scratch folders. Load3DSBytes makes a
 * fresh scene, sets its master scale, and hands the bytes to Load3DSInto, which reads them through
 * a byte stream into whatever scene it is given. Triangle3DS and Rich3DS describe files for
 * Write3DS, with Rich3DS appending raw chunks behind its output. TScratchDir owns a temporary
 * folder that files are written into and that is deleted along with it.
 */
#include "tests/support/chunk_writer.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "modellib/readers/chunks_3ds.h"
#include "modellib/readers/stream.h"

std::unique_ptr<TGLTall3DSMesh> Load3DSBytes(const std::string& bytes, float scale) {
  auto scene = std::make_unique<TGLTall3DSMesh>();
  // The scale is set before the load, so the reader works on a scene that already carries it.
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
  // With a material name, the object gets one group that names it and covers face 0; without one,
  // it gets no group.
  if (!material.empty()) o.Groups = {{material, {0}}};
  return o;
}

std::string Rich3DS() {
  T3DSFileDesc file;
  T3DSMaterialDesc glass, wood;
  glass.Name = "Glass";
  glass.TransparencyPercent = 40;
  glass.TwoSided = true;
  wood.Name = "Wood";
  wood.TextureFile = "wood.bmp";
  file.Materials = {glass, wood};
  file.MasterScale = 2;
  T3DSObjectDesc a;
  a.Name = "Box";
  a.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
  a.Faces = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}};
  a.Groups = {{"Glass", {0, 1}}, {"Wood", {2}}};
  a.Smoothing = {1, 1, 2};
  a.Mapping = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
  a.Matrix = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  file.Objects = {a, Triangle3DS("Tri", "Wood")};
  file.Pivots = {{0.5f, 0.5f, 0.5f}, {0, 0, 1}};
  std::string bytes = Write3DS(file);
  // A bump map and a light after the rest.
  TChunkWriter w;
  w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, "Bumpy");
  w.Begin(MAT_BUMPMAP).Begin(FLOAT_PERCENTAGE).F32(50).End().NameChunk(MAT_MAPFILE, "b.bmp").End();
  w.End();
  w.Begin(EDIT_OBJECT).Name("Lamp").Begin(OBJ_LIGHT).Floats({1, 2, 3}).End().End();
  return bytes + w.Take();
}

TScratchDir::TScratchDir() {
  // A fresh name made here, created only if it does not exist yet (what
  // mkdtemp does, which Windows lacks).
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // Tries up to 100 random names. create_directory returns false when the name already exists, so
  // a clash just moves on to another name, and only a run of failures throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "cristallo-3ds-%08x", static_cast<unsigned>(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(base / name, ec)) {
      FPath = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  // Errors are ignored so the destructor never throws; the folder and everything written into it
  // are removed.
  std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = FPath / name;
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failed open and a failed write both throw, naming the path.
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p.string();
}
