// Writer of the ".bin" mesh format, the layout reader_bin.cpp reads: what it
// writes from FMesh[0 .. FNumMeshes-1] and FMaterial[0 .. FNumMaterials-1]
// reads back as the same meshes and materials, as far as the format carries
// them (it has no pivots, smoothing groups, material names per face group,
// texture scales or flags other than the two map flags).
//
// Whatever the format cannot hold faithfully is refused with a FormatError
// before a byte is written, rather than written wrong.
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "modellib/errors.h"
#include "modellib/io/output_file.h"
#include "modellib/scene.h"

namespace {

[[noreturn]] void Refuse(const std::string& message) {
  throw ModelError("FormatError", message);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string MeshLabel(const TGL3DSMesh& mesh, size_t i) {
  return "mesh " + std::to_string(i) + " " + Quoted(mesh.FName);
}

// Writes through a block of its own, handed to `flush` whenever it fills
// and at Finish: a model's bytes are never all in memory at once.
class TBinWriter {
 public:
  using TFlush = std::function<void(const char* data, size_t size)>;
  explicit TBinWriter(TFlush flush) : FFlush(std::move(flush)) {}

  void Bytes(const void* p, size_t n) {
    if (n > kBlock - FUsed) Finish();
    if (n >= kBlock) {
      FFlush(static_cast<const char*>(p), n);
      return;
    }
    std::memcpy(FBlock + FUsed, p, n);
    FUsed += n;
  }
  void U32(uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    if (FUsed + 4 > kBlock) Finish();
    std::memcpy(FBlock + FUsed, &v, 4);
    FUsed += 4;
  }
  void Int32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Bit for bit, so that NaNs and negative zeros come back as they went.
  void Float32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Point(const T3DPoint& p) {
    Float32(p.X);
    Float32(p.Y);
    Float32(p.Z);
  }
  void String(const std::string& s, const std::string& what) {
    if (s.size() > static_cast<size_t>(INT32_MAX)) Refuse(what + " is too long to store");
    Int32(static_cast<int32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Finish() {
    if (FUsed > 0) FFlush(FBlock, FUsed);
    FUsed = 0;
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  TFlush FFlush;
  char FBlock[kBlock];
  size_t FUsed = 0;
};

// The normals a mesh is written with: exactly V of them, and one normal
// index per corner that lies below V.
//
// Meshes whose normal indices already lie below V (3DS meshes after
// CalcVNormals, earlier ".bin" loads) keep their normals and indices as they
// are; normals missing from a short list are written as zero. Meshes with a
// separate normal list (MilkShape meshes, whose normal count is unrelated to
// V) cannot be written that way, since the reader keeps only V normals: each
// corner's normal then becomes its vertex's normal (the last corner that uses
// a vertex decides, as in CalcVNormals) and the corner's normal index becomes
// its vertex index. A vertex no corner uses keeps its own entry, or zero.
struct TNormalsToWrite {
  std::vector<T3DPoint> Normals;
  std::vector<uint16_t> Indices;
};

TNormalsToWrite NormalsOf(const TGL3DSMesh& mesh) {
  const size_t V = static_cast<size_t>(mesh.FNumVertex);
  const size_t I = static_cast<size_t>(mesh.FNumIndices);
  TNormalsToWrite out;
  out.Normals.assign(V, T3DPoint{});
  for (size_t k = 0; k < V && k < mesh.FVNormal.size(); ++k) out.Normals[k] = mesh.FVNormal[k];
  out.Indices.resize(I);

  bool fits = true;
  for (size_t k = 0; k < I && k < mesh.FNormalIndices.size(); ++k) {
    if (mesh.FNormalIndices[k] >= V) fits = false;
  }
  for (size_t k = 0; k < I; ++k) {
    // A corner without a normal index takes its vertex's normal.
    if (k >= mesh.FNormalIndices.size()) {
      out.Indices[k] = mesh.FIndices[k];
    } else if (fits) {
      out.Indices[k] = mesh.FNormalIndices[k];
    } else {
      uint16_t v = mesh.FIndices[k], n = mesh.FNormalIndices[k];
      out.Indices[k] = v;
      if (v < V) out.Normals[v] = n < mesh.FVNormal.size() ? mesh.FVNormal[n] : T3DPoint{};
    }
  }
  return out;
}

void CheckMesh(const TGL3DSMesh& mesh, size_t i) {
  auto shortList = [&](const char* field, size_t have, int32_t need) {
    Refuse(MeshLabel(mesh, i) + ": " + field + " holds " + std::to_string(have) + " of " +
           std::to_string(need) + " entries");
  };
  if (mesh.FNumVertex < 0 || mesh.FNumIndices < 0)
    Refuse(MeshLabel(mesh, i) + ": negative vertex or index count");
  if (mesh.FVertex.size() < static_cast<size_t>(mesh.FNumVertex))
    shortList("FVertex", mesh.FVertex.size(), mesh.FNumVertex);
  if (mesh.FIndices.size() < static_cast<size_t>(mesh.FNumIndices))
    shortList("FIndices", mesh.FIndices.size(), mesh.FNumIndices);
  // The reader refuses a face that names a vertex the mesh does not have
  // (a damaged file loaded leniently can hold one): such a file would not
  // read back, so it is not written.
  for (size_t k = 0; k < static_cast<size_t>(mesh.FNumIndices); ++k) {
    if (mesh.FIndices[k] >= static_cast<size_t>(mesh.FNumVertex))
      Refuse(MeshLabel(mesh, i) + ": face " + std::to_string(k / 3) + " names vertex " +
             std::to_string(mesh.FIndices[k]) + " of " + std::to_string(mesh.FNumVertex));
  }
}

void CheckFileName(const std::string& name, const char* what, const TGL3DSMaterial& material,
                   size_t j) {
  // A length of 0 or 1 reads back as "no name", so one character would be lost.
  if (name.size() == 1)
    Refuse("material " + std::to_string(j) + " " + Quoted(material.FName) + ": the " + what +
           " name " + Quoted(name) +
           " has one character, which the .bin format cannot store (lengths 0 and 1 mean "
           "no name)");
}

void WriteMesh(TBinWriter& w, const TGL3DSMesh& mesh, size_t i) {
  const int32_t V = mesh.FNumVertex, I = mesh.FNumIndices;
  w.String(mesh.FName, MeshLabel(mesh, i) + ": the name");
  // The per-triangle list supersedes this field; the first face's material
  // keeps it meaningful for anyone who reads it.
  w.Int32(mesh.FMatID.empty() ? 0 : mesh.FMatID[0]);

  w.Int32(V);
  static const TGLMap kNoMapping;
  for (int32_t k = 0; k < V; ++k) {
    const size_t u = static_cast<size_t>(k);
    w.Point(mesh.FVertex[u]);
    const TGLMap& m = u < mesh.FMapping.size() ? mesh.FMapping[u] : kNoMapping;
    w.Float32(m.TU);
    w.Float32(m.TV);
    w.Int32(u < mesh.FBoneID.size() ? mesh.FBoneID[u] : -1);
  }

  TNormalsToWrite normals = NormalsOf(mesh);
  w.Int32(V);
  for (const T3DPoint& n : normals.Normals) w.Point(n);

  w.Int32(I);
  for (int32_t k = 0; k < I; ++k) {
    w.Int32(mesh.FIndices[k]);
    w.Int32(normals.Indices[k]);
  }
  for (size_t t = 0; t < static_cast<size_t>(I / 3); ++t)
    w.Int32(t < mesh.FMatID.size() ? mesh.FMatID[t] : kNoMaterial);
}

void WriteFileName(TBinWriter& w, bool present, const std::string& name, const std::string& what) {
  // A map flag without a name has nothing the file could point at, so it is
  // written as no map.
  if (present) {
    w.String(name, what);
  } else {
    w.Int32(0);
  }
}

void WriteMaterial(TBinWriter& w, const TGL3DSMaterial& m, size_t j) {
  const std::string label = "material " + std::to_string(j) + " " + Quoted(m.FName);
  w.String(m.FName, label + ": the name");
  for (float v : {m.FAmbR, m.FAmbG, m.FAmbB, m.FDifR, m.FDifG, m.FDifB, m.FTransparency, m.FSpcR,
                  m.FSpcG, m.FSpcB})
    w.Float32(v);
  WriteFileName(w, m.FHasTextureMap, m.FFileName, label + ": the texture name");
  WriteFileName(w, m.FHasBumpMap, m.FBumpMapFileName, label + ": the bump map name");
  w.Float32(m.FBumpMapStrength);
}

}  // namespace

namespace {

// Everything the format cannot hold is refused here, before a byte is
// written, so a refusal leaves the output as it was.
void CheckScene(const TGLTall3DSMesh& scene) {
  if (scene.FNumMeshes < 0 || static_cast<size_t>(scene.FNumMeshes) > scene.FMesh.size())
    Refuse("the scene counts " + std::to_string(scene.FNumMeshes) + " meshes but holds " +
           std::to_string(scene.FMesh.size()));
  if (scene.FNumMaterials < 0 ||
      static_cast<size_t>(scene.FNumMaterials) > scene.FMaterial.size())
    Refuse("the scene counts " + std::to_string(scene.FNumMaterials) + " materials but holds " +
           std::to_string(scene.FMaterial.size()));
  for (size_t i = 0; i < static_cast<size_t>(scene.FNumMeshes); ++i) {
    if (!scene.FMesh[i]) Refuse("mesh " + std::to_string(i) + " is missing from the scene");
    CheckMesh(*scene.FMesh[i], i);
  }
  for (size_t j = 0; j < static_cast<size_t>(scene.FNumMaterials); ++j) {
    if (!scene.FMaterial[j])
      Refuse("material " + std::to_string(j) + " is missing from the scene");
    const TGL3DSMaterial& m = *scene.FMaterial[j];
    if (m.FHasTextureMap) CheckFileName(m.FFileName, "texture", m, j);
    if (m.FHasBumpMap) CheckFileName(m.FBumpMapFileName, "bump map", m, j);
  }
}

// The bytes of a scene CheckScene accepted, handed to `flush` in blocks.
void WriteScene(const TGLTall3DSMesh& scene, TBinWriter::TFlush flush) {
  // The writer's block is too large for the stack of every thread.
  auto w = std::make_unique<TBinWriter>(std::move(flush));
  w->Bytes("nsk", 3);
  w->Int32(scene.FNumMeshes);
  for (size_t i = 0; i < static_cast<size_t>(scene.FNumMeshes); ++i)
    WriteMesh(*w, *scene.FMesh[i], i);
  w->Int32(scene.FNumMaterials);
  for (size_t j = 0; j < static_cast<size_t>(scene.FNumMaterials); ++j)
    WriteMaterial(*w, *scene.FMaterial[j], j);
  w->Finish();
}

}  // namespace

void TGLTall3DSMesh::SaveBinToStream(std::string& Out) const {
  CheckScene(*this);
  WriteScene(*this, [&](const char* data, size_t size) { Out.append(data, size); });
}

void TGLTall3DSMesh::SaveBinToFile(const std::string& FileName) const {
  CheckScene(*this);
  TOutputFile out(FileName);
  WriteScene(*this, [&](const char* data, size_t size) { out.Write(data, size); });
  out.Commit();
}
