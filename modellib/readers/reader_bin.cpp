// Reader of the ".bin" mesh format: the mark "nsk", a mesh count and the mesh
// records, then a material count and the material records; little-endian,
// no alignment, no padding. writers/writer_bin.cpp writes the same layout.
//
// Untrusted bytes are checked before they are used: every count is compared
// with the bytes left before anything is sized from it, and a read that runs
// past the end raises "Stream read error" with the byte offset where the read
// (or the count that cannot be met) begins. A damaged file is therefore never
// reported as a successful load of zero-filled meshes, and a short file never
// asks for more memory than a small multiple of its own size.
#include <cstring>
#include <span>

#include "modellib/errors.h"
#include "modellib/io/byte_cursor.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"

namespace {

// Bytes of the fixed-size records.
constexpr uint64_t kVertexRecord = 24;  // X, Y, Z, TU, TV, bone index
constexpr uint64_t kNormalRecord = 12;  // X, Y, Z
constexpr uint64_t kIndexPair = 8;      // vertex index, normal index
constexpr uint64_t kTriangleMatID = 4;  // material index of one triangle
// The least a whole record can take: every string and list empty.
constexpr uint64_t kMinMeshRecord = 4 + 4 + 4 + 4 + 4;       // name, material, V, normals, I
constexpr uint64_t kMinMaterialRecord = 4 + 40 + 4 + 4 + 4;  // name, colours, Lt, Lb, strength

template <typename E>
[[noreturn]] void Fail(size_t offset) {
  E error;
  error.Offset = static_cast<int64_t>(offset);
  throw error;
}

// A 16-bit index field stored as int32: anything outside 0..65535 is refused
// at the offset of the value.
uint16_t Index16(const uint8_t* base, const uint8_t* p) {
  int32_t v = LoadI32(p);
  if (v < 0 || v > 65535) Fail<RangeError>(static_cast<size_t>(p - base));
  return static_cast<uint16_t>(v);
}

// Reads forward through the bytes of one file, checking each read.
class TBinCursor {
 public:
  explicit TBinCursor(std::span<const uint8_t> bytes) : FIn(bytes) {}

  size_t Offset() const { return FIn.Offset(); }
  const uint8_t* Base() const { return FIn.Base(); }

  // Raises StreamReadError at offset unless count bytes remain from here.
  void Require(uint64_t count, size_t offset) const {
    if (count > FIn.Left()) Fail<StreamReadError>(offset);
  }
  // The next count bytes, which Require has already vouched for.
  const uint8_t* Take(size_t count) { return FIn.Take(count); }

  int32_t Int32() {
    Require(4, Offset());
    return FIn.I32();
  }
  float Float32() {
    Require(4, Offset());
    return FIn.F32();
  }
  // A count field: negative is a range error, and a count whose records
  // (bytesPerItem each, plus fixedBytes that sit between them) cannot fit in
  // what is left is a read error, both at the offset of the count.
  int32_t Count(uint64_t bytesPerItem, uint64_t fixedBytes) {
    size_t at = Offset();
    int32_t n = Int32();
    if (n < 0) Fail<RangeError>(at);
    Require(static_cast<uint64_t>(n) * bytesPerItem + fixedBytes, at);
    return n;
  }
  // A length-prefixed string; a length of 0 or less means no text.
  std::string Name() { return Text(0); }
  // A file name: a length of 1 or less means no name, and no bytes follow.
  std::string FileName() { return Text(1); }

 private:
  std::string Text(int32_t noTextUpTo) {
    size_t at = Offset();
    int32_t n = Int32();
    if (n <= noTextUpTo) return {};
    Require(static_cast<uint64_t>(n), at);
    return std::string(reinterpret_cast<const char*>(Take(static_cast<size_t>(n))),
                       static_cast<size_t>(n));
  }

  TByteCursor FIn;
};

void ReadMesh(TBinCursor& in, TGL3DSMesh& mesh) {
  mesh.FName = in.Name();

  // Superseded by the per-triangle list below, but still range-checked.
  in.Require(4, in.Offset());
  mesh.FMatID.assign(1, Index16(in.Base(), in.Take(4)));

  // The normal records follow the vertex records, the normal count between them.
  const int32_t V = in.Count(kVertexRecord + kNormalRecord, 4);
  mesh.FNumVertex = V;
  mesh.FVertex.resize(V);
  mesh.FMapping.resize(V);
  mesh.FBoneID.resize(V);
  const uint8_t* p = in.Take(V * kVertexRecord);
  for (int32_t k = 0; k < V; ++k, p += kVertexRecord) {
    mesh.FVertex[k] = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
    mesh.FMapping[k] = {LoadF32(p + 12), LoadF32(p + 16)};
    mesh.FBoneID[k] = LoadI32(p + 20);
  }

  // The file's normal count is not trusted: there is one normal per vertex.
  in.Take(4);
  mesh.FVNormal.resize(V);
  p = in.Take(V * kNormalRecord);
  for (int32_t k = 0; k < V; ++k, p += kNormalRecord)
    mesh.FVNormal[k] = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};

  const size_t countAt = in.Offset();
  const int32_t I = in.Count(0, 0);
  const int32_t faces = I / 3;
  in.Require(static_cast<uint64_t>(I) * kIndexPair + faces * kTriangleMatID, countAt);
  mesh.FNumIndices = I;
  mesh.FIndices.resize(I);
  mesh.FNormalIndices.resize(I);
  mesh.FMatID.resize(faces);
  p = in.Take(I * kIndexPair);
  for (int32_t k = 0; k < I; ++k, p += kIndexPair) {
    mesh.FIndices[k] = Index16(in.Base(), p);
    mesh.FNormalIndices[k] = Index16(in.Base(), p + 4);
  }
  p = in.Take(faces * kTriangleMatID);
  for (int32_t t = 0; t < faces; ++t, p += kTriangleMatID) mesh.FMatID[t] = Index16(in.Base(), p);
}

void ReadMaterial(TBinCursor& in, TGL3DSMaterial& material) {
  material.FName = in.Name();
  in.Require(40, in.Offset());
  const uint8_t* p = in.Take(40);
  float* fields[10] = {&material.FAmbR, &material.FAmbG, &material.FAmbB,         &material.FDifR,
                       &material.FDifG, &material.FDifB, &material.FTransparency, &material.FSpcR,
                       &material.FSpcG, &material.FSpcB};
  for (float* field : fields) {
    *field = LoadF32(p);
    p += 4;
  }
  material.FFileName = in.FileName();
  material.FHasTextureMap = !material.FFileName.empty();
  material.FBumpMapFileName = in.FileName();
  material.FHasBumpMap = !material.FBumpMapFileName.empty();
  material.FBumpMapStrength = in.Float32();
}

}  // namespace

void TGLTall3DSMesh::LoadBinFromFile(const std::string& FileName) {
  FType = MeshBin;
  const TByteBuffer file = FileBytes(FileName);
  LoadBinFromBytes(file.Bytes());
}

void TGLTall3DSMesh::LoadBinFromStream(TByteStream& Stream) {
  // The stream already holds the whole input in memory, so it is read in
  // place from its first byte, with no second copy; like a copy, it leaves
  // the stream at its end.
  Stream.SetPosition(Stream.Size());
  LoadBinFromBytes(Stream.Span());
}

void TGLTall3DSMesh::LoadBinFromBytes(std::span<const uint8_t> Bytes) {
  TBinCursor in(Bytes);
  if (Bytes.size() < 3 || std::memcmp(Bytes.data(), "nsk", 3) != 0) return;
  in.Take(3);

  const int32_t M = in.Count(kMinMeshRecord, 0);
  // A load that stops part-way leaves the meshes read so far, empty entries
  // after them, and a render order that is still a permutation.
  FNumMeshes = M;
  FMesh.assign(M, nullptr);
  FRenderOrder.resize(M);
  for (int32_t i = 0; i < M; ++i) FRenderOrder[i] = i;
  for (int32_t i = 0; i < M; ++i) {
    FMesh[i] = new TGL3DSMesh(this);
    ReadMesh(in, *FMesh[i]);
  }

  const int32_t N = in.Count(kMinMaterialRecord, 0);
  FNumMaterials = N;
  FMaterial.assign(N, nullptr);
  for (int32_t j = 0; j < N; ++j) {
    FMaterial[j] = new TGL3DSMaterial(this);
    ReadMaterial(in, *FMaterial[j]);
  }

  CalculateSize();
  CalculateRenderOrder();
  // The file carries vertex normals only; the renderer sends one normal per face.
  for (int32_t i = 0; i < M; ++i) FMesh[i]->CalcFaceNormals();
  for (int32_t j = 0; j < N; ++j) FMaterial[j]->UpdateTexture();
}
