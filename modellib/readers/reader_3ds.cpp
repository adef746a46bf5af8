// Reader of 3DS chunk files.
//
// The chunk sequence is walked flat: a chunk's meaning depends only on its
// identifier and on the mesh, material and keyframer node created last.
// Containers are entered by reading their header and going on; chunks the
// reader does not handle are skipped whole by their length. For a chunk it
// handles, the reader consumes exactly the bytes that chunk's rule names and
// takes what follows as the next header.
//
// Damaged input never reads past the end and never stops with an error:
// - a file that ends inside a header, a value or a name ends the walk; list
//   chunks (vertices, faces, coordinates, face numbers, smoothing masks) keep
//   the records that are complete, a value or a name cut short is dropped;
// - a skipped chunk whose length is below 6, or reaches past the end, ends
//   the walk;
// - chunks that address a mesh, material or keyframer node before there is
//   one consume their data and change nothing.
// The first chunk found to reach past the end of the data, and a skipped chunk
// whose length is below its header, are reported in the scene's FWarnings:
// what loads is then not the whole model.
// The finishing steps (pivots, scale, normals, bounds, render order) run after
// the walk however it ended. Vertex indices outside their mesh are stored as
// read; the normal computation then raises "Range check error", which leaves
// here carrying the byte offset of the offending index in the file.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "modellib/checked.h"
#include "modellib/errors.h"
#include "modellib/io/byte_cursor.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"
#include "modellib/readers/chunks_3ds.h"
#include "modellib/scene.h"

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kVertexRecord = 12;  // X, Y, Z
constexpr size_t kFaceRecord = 8;     // three indices, flags
constexpr size_t kMappingRecord = 8;  // TU, TV
constexpr size_t kSmoothRecord = 4;   // group bit mask
constexpr size_t kFaceNumberRecord = 2;

// Element i of a run of records, decoded on the fly by Decode(p, i).
template <typename T, typename Decode>
struct TDecodingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = T;
  const uint8_t* FBytes;
  size_t FIndex;
  const Decode* FDecode;
  T operator*() const { return (*FDecode)(FBytes, FIndex); }
  TDecodingIterator& operator++() {
    ++FIndex;
    return *this;
  }
  TDecodingIterator operator++(int) {
    TDecodingIterator t = *this;
    ++FIndex;
    return t;
  }
  bool operator==(const TDecodingIterator& o) const { return FIndex == o.FIndex; }
};

// The first material of each name, names compared with ASCII letters
// folded as GetMaterialIDByName compares them: one lookup per material group
// instead of a pass over every material. The materials are FMaterial[0 .. n-1]
// in creation order; the table takes in the ones created since the last
// lookup when the next lookup comes, so a file of materials followed by
// groups builds it once, at its final size. It is a flat table of (hash, index)
// pairs probed linearly, twice as large as the materials it holds or more:
// built and searched without a node per name, and without the memory jumps
// that make a node-based table slower per name the more names it holds.
class TMaterialIndex {
 public:
  // The index of the first of materials[0 .. count-1] named name; -1 when
  // none is.
  int32_t Find(std::string_view name, const std::vector<TGL3DSMaterial*>& materials,
               size_t count) {
    if (FIndexed > count) Clear();
    if (FIndexed < count) {
      Reserve(count);
      for (; FIndexed < count; ++FIndexed) Add(materials, FIndexed);
    }
    if (FSlots.empty()) return -1;
    const uint32_t hash = Hash(name);
    for (size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
      const TSlot& s = FSlots[slot];
      if (s.Index1 == 0) return -1;
      if (s.Hash == hash && SameTextAscii(materials[s.Index1 - 1]->FName, name))
        return static_cast<int32_t>(s.Index1 - 1);
    }
  }

 private:
  struct TSlot {
    uint32_t Hash;
    uint32_t Index1;  // the material's index + 1; 0 for an empty slot
  };

  static uint32_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the folded bytes
    for (unsigned char c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
      h = (h ^ c) * 1099511628211ull;
    }
    // FNV's low bits are its weakest: fold the high ones in.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
  }

  void Clear() {
    FSlots.clear();
    FMask = 0;
    FIndexed = 0;
  }

  // Room for `names` names at half load at most.
  void Reserve(size_t names) {
    if (names >= UINT32_MAX / 2) throw RangeError();
    if (2 * names <= FSlots.size()) return;
    size_t size = 16;
    while (size < 2 * names) size *= 2;
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(size, TSlot{0, 0});
    FMask = size - 1;
    for (const TSlot& s : old)
      if (s.Index1 != 0) Place(s);
  }

  void Place(TSlot entry) {
    size_t slot = entry.Hash & FMask;
    while (FSlots[slot].Index1 != 0) slot = (slot + 1) & FMask;
    FSlots[slot] = entry;
  }

  void Add(const std::vector<TGL3DSMaterial*>& materials, size_t i) {
    const std::string& name = materials[i]->FName;
    const uint32_t hash = Hash(name);
    size_t slot = hash & FMask;
    for (; FSlots[slot].Index1 != 0; slot = (slot + 1) & FMask) {
      // An earlier material of the same name keeps its place.
      const TSlot& s = FSlots[slot];
      if (s.Hash == hash && SameTextAscii(materials[s.Index1 - 1]->FName, name)) return;
    }
    FSlots[slot] = {hash, static_cast<uint32_t>(i + 1)};
  }

  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FIndexed = 0;  // materials[0 .. FIndexed-1] are in the table
};

// Fills a vector with count values decoded from the file without first
// zero-filling it: vector::assign from a forward range allocates once and
// constructs each element from the iterator.
template <typename Array, typename Decode>
void AssignDecoded(Array& v, const uint8_t* p, size_t count, Decode decode) {
  using It = TDecodingIterator<typename Array::value_type, Decode>;
  v.assign(It{p, 0, &decode}, It{p, count, &decode});
}

// One pass over the chunks of a byte range into a scene.
class T3DSWalk {
 public:
  T3DSWalk(TGLTall3DSMesh& scene, std::span<const uint8_t> bytes, size_t start)
      : FScene(scene), FIn(bytes, start) {}

  // Walks from the start to the end of the data (or to where damage ends it)
  // and returns the position reached, which may lie past the end when a
  // skipped chunk's length reaches beyond it.
  uint64_t Run() {
    while (!FIn.AtEnd()) {
      if (!FIn.Has(kHeaderSize)) {
        Warn("the file ends inside a chunk header at byte " + std::to_string(FIn.Offset()));
        break;
      }
      FChunkStart = FIn.Offset();
      const uint16_t id = FIn.U16();
      const uint32_t length = FIn.U32();
      if (static_cast<uint64_t>(FChunkStart) + length > FIn.Size())
        Warn("chunk " + ChunkName(id) + " at byte " + std::to_string(FChunkStart) + " runs past "
             "the end of the file (it reaches byte " +
             std::to_string(static_cast<uint64_t>(FChunkStart) + length) + ", the file has " +
             std::to_string(FIn.Size()) + " bytes): the file is cut short and was read as far "
             "as it goes");
      if (!Chunk(id, length)) break;
    }
    return FEnd ? *FEnd : FIn.Offset();
  }

  // Byte offset of the face records of each mesh that has them, in mesh
  // order, to locate errors that the post-processing raises for bad vertex
  // indices. Only meshes with faces take an entry: an object costs nothing
  // here until its data arrives.
  std::vector<std::pair<size_t, int64_t>> FFaceDataOffset;

 private:
  TGLTall3DSMesh& FScene;
  TByteCursor FIn;
  size_t FChunkStart = 0;
  std::optional<uint64_t> FEnd;  // set when a skip leaves the data

  bool FWarned = false;  // one warning per load: the first damage explains the rest

  void Warn(std::string message) {
    if (FWarned) return;
    FWarned = true;
    FScene.FWarnings.push_back(std::move(message));
  }

  static std::string ChunkName(uint16_t id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(id >> shift) & 15];
    return name;
  }

  // Reader state of one load.
  uint64_t ACount = 0;     // EDIT_OBJECT chunks: the current mesh is FMesh[ACount - 1]
  uint64_t MCount = 0;     // MAT_MATNAME chunks: the current material
  uint64_t KeyfCount = 0;  // KEYF_OBJDES chunks: the current keyframer node
  // Material groups of the current triangle mesh; a mesh holds any number of
  // them (the count never wraps).
  uint64_t MatArr = 0;
  bool BumpMap = false;  // the next MAT_MAPFILE belongs to a bump map
  // The first material of each folded name. It reads the materials' own
  // names, which the walk never changes once a material is made.
  TMaterialIndex FMaterialIndex;

  bool Need(size_t count) const { return FIn.Has(count); }
  size_t Left() const { return FIn.Left(); }

  TGL3DSMesh* CurrentMesh() const { return ACount ? FScene.FMesh[ACount - 1] : nullptr; }
  TGL3DSMaterial* CurrentMaterial() const {
    return MCount ? FScene.FMaterial[MCount - 1] : nullptr;
  }

  // Moves the position count bytes on; false (and the walk ends) when that
  // leaves the data.
  bool Skip(uint64_t count) {
    if (count > Left()) {
      FEnd = static_cast<uint64_t>(FIn.Offset()) + count;
      FIn.ToEnd();
      return false;
    }
    FIn.Take(static_cast<size_t>(count));
    return true;
  }

  // A zero-terminated name; none when the file ends before the terminator.
  std::optional<std::string> Name() {
    const void* zero = std::memchr(FIn.Here(), 0, Left());
    if (!zero) return std::nullopt;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - FIn.Here());
    std::string name(reinterpret_cast<const char*>(FIn.Take(length + 1)), length);
    return name;
  }

  std::optional<float> Float() {
    if (!Need(4)) return std::nullopt;
    return FIn.F32();
  }

  // A 16-bit count followed by records of recordSize bytes: how many of the
  // records are complete in the data (the count is consumed).
  std::optional<std::pair<size_t, size_t>> Count(size_t recordSize) {
    if (!Need(2)) return std::nullopt;
    size_t n = FIn.U16();
    return std::pair{n, std::min(n, Left() / recordSize)};
  }

  bool Chunk(uint16_t id, uint32_t length) {
    switch (id) {
      case MAIN3DS:
      case EDIT3DS:
      case MAT_MATRIAL:
      case KEYF3DS:
        return true;
      case VERS3DS:
        // Every version loads the same way.
        if (!Need(4)) return false;
        FScene.FVersion = FIn.I32();
        return true;
      case MASTER_SCALE:
        // Read and not applied: the caller's scale stands.
        return Float().has_value();
      case EDIT_OBJECT:
        return EditObject();
      case OBJ_TRIMESH:
        if (CurrentMesh()) MatArr = 0;
        ObjectData();
        return true;
      case OBJ_LIGHT:
      case OBJ_CAMERA:
        ObjectData();
        return SkipChunk(length);
      case TRI_VERTEXL:
        return Vertices();
      case TRI_FACEL1:
        return Faces();
      case TRI_MATERIAL:
        return MaterialGroup();
      case TRI_MAPPINGCOORDS:
        return Mapping();
      case TRI_SMOOTH:
        return Smoothing();
      case TRI_MATRIX:
        return LocalMatrix();
      case MAT_MATNAME:
        return NewMaterial();
      case MAT_AMBIENT:
      case MAT_DIFFUSE:
      case MAT_SPECULAR:
        if (TGL3DSMaterial* m = CurrentMaterial()) {
          m->FIsAmbient = id == MAT_AMBIENT;
          m->FIsDiffuse = id == MAT_DIFFUSE;
          m->FIsSpecular = id == MAT_SPECULAR;
          m->FHasMaterial = true;
        }
        return true;
      case MAT_COLOR:
        if (!Need(12)) return false;
        {
          const uint8_t* p = FIn.Take(12);
          SetColour(LoadF32(p), LoadF32(p + 4), LoadF32(p + 8));
        }
        return true;
      case MAT_COLOR24:
        if (!Need(3)) return false;
        {
          const uint8_t* p = FIn.Take(3);
          SetColour(static_cast<float>(p[0] / 255.0), static_cast<float>(p[1] / 255.0),
                    static_cast<float>(p[2] / 255.0));
        }
        return true;
      case MAT_TRANSPARENCY:
        return Percentage([](TGL3DSMaterial& m, double p) {
          m.FTransparency = static_cast<float>(1 - p / 100.0);
        });
      case MAT_BUMPMAP:
        BumpMap = true;
        return Percentage([](TGL3DSMaterial& m, double p) {
          m.FBumpMapStrength = static_cast<float>(p / 10000.0);
        });
      case MAT_TWO_SIDE:
        if (TGL3DSMaterial* m = CurrentMaterial()) m->FTwoSided = true;
        return true;
      case MAT_TEXTURE:
        BumpMap = false;
        if (TGL3DSMaterial* m = CurrentMaterial()) {
          m->FHasTextureMap = true;
          m->FUS = m->FVS = m->FUOff = m->FVOff = 0.0f;
        }
        return true;
      case MAT_MAPFILE:
        return MapFile();
      case MAT_VSCALE:
        return MaterialFloat(&TGL3DSMaterial::FVS);
      case MAT_USCALE:
        return MaterialFloat(&TGL3DSMaterial::FUS);
      case MAT_UOFF:
        return MaterialFloat(&TGL3DSMaterial::FUOff);
      case MAT_VOFF:
        return MaterialFloat(&TGL3DSMaterial::FVOff);
      case MAT_TEXROT:
        return MaterialFloat(&TGL3DSMaterial::FRot);
      case KEYF_OBJDES:
        ++KeyfCount;
        return true;
      case KEYF_OBJPIVOT:
        return Pivot();
      default:
        return SkipChunk(length);
    }
  }

  // The rest of a chunk whose header has been read.
  bool SkipChunk(uint32_t length) {
    if (length < kHeaderSize) {
      Warn("chunk at byte " + std::to_string(FChunkStart) + " has length " +
           std::to_string(length) + ", less than its own header: the rest of the file was "
           "not read");
      return false;
    }
    return Skip(length - kHeaderSize);
  }

  // A triangle mesh, light or camera gives the current object its one empty
  // material name (replaced by the first material group). An object that holds
  // none of them has no names: it costs no more than the object itself.
  void ObjectData() {
    TGL3DSMesh* mesh = CurrentMesh();
    if (mesh && mesh->FMatName.empty()) mesh->FMatName.emplace_back();
  }

  bool EditObject() {
    std::optional<std::string> name = Name();
    if (!name) return false;
    ++ACount;
    auto* mesh = new TGL3DSMesh(&FScene);
    FScene.FMesh.push_back(mesh);
    // Every object counts, whatever it holds: one without a mesh chunk (a
    // hidden or empty object) must not leave a later mesh outside the count,
    // where post-processing, drawing and writing would pass it over.
    FScene.FNumMeshes = CheckedCast<int32_t>(ACount);
    FScene.FRenderOrder.resize(ACount);
    FScene.FRenderOrder[ACount - 1] = CheckedCast<int32_t>(ACount - 1);
    mesh->FID = CheckedCast<int32_t>(ACount);
    mesh->FName = std::move(*name);
    MatArr = 0;
    return true;
  }

  bool Vertices() {
    auto count = Count(kVertexRecord);
    if (!count) return false;
    auto [n, k] = *count;
    if (TGL3DSMesh* mesh = CurrentMesh()) {
      mesh->FNumVertex = static_cast<int32_t>(k);
      if (k > 0) {
        // Y and Z exchange places on the way in.
        AssignDecoded(mesh->FVertex, FIn.Here(), k, [](const uint8_t* p, size_t i) {
          p += i * kVertexRecord;
          return T3DPoint{LoadF32(p), LoadF32(p + 8), LoadF32(p + 4)};
        });
        mesh->FBoneID.assign(k, -1);
        mesh->FMapping.assign(k, TGLMap{});
      }
    }
    FIn.Take(k * kVertexRecord);
    return k == n;
  }

  bool Faces() {
    auto count = Count(kFaceRecord);
    if (!count) return false;
    auto [n, k] = *count;
    if (TGL3DSMesh* mesh = CurrentMesh()) {
      // Three indices of each record; its flags are passed over.
      AssignDecoded(mesh->FIndices, FIn.Here(), 3 * k, [](const uint8_t* p, size_t i) {
        return LoadU16(p + i / 3 * kFaceRecord + i % 3 * 2);
      });
      mesh->FNormalIndices = mesh->FIndices;
      mesh->FNumIndices = static_cast<int32_t>(3 * k);
      const int64_t offset = static_cast<int64_t>(FIn.Offset());
      if (!FFaceDataOffset.empty() && FFaceDataOffset.back().first == ACount - 1)
        FFaceDataOffset.back().second = offset;
      else
        FFaceDataOffset.emplace_back(ACount - 1, offset);
    }
    FIn.Take(k * kFaceRecord);
    return k == n;
  }

  bool MaterialGroup() {
    const size_t groupStart = FChunkStart;
    std::optional<std::string> name = Name();
    if (!name) return false;
    TGL3DSMesh* mesh = CurrentMesh();
    if (mesh) {
      ++MatArr;
      mesh->FMatName.resize(MatArr);
      mesh->FMatName[MatArr - 1] = *name;
    }
    auto count = Count(kFaceNumberRecord);
    if (!count) return false;
    auto [n, k] = *count;
    if (mesh && n > 0) {
      const size_t faces = static_cast<size_t>(std::max(mesh->FNumIndices, 0)) / 3;
      // Faces that no group names have no material.
      mesh->FMatID.resize(faces, kNoMaterial);
      // A name the scene does not hold marks its faces "no material".
      int32_t found = MaterialID(*name);
      uint16_t matID = kNoMaterial;
      if (found >= 0) {
        // kNoMaterial itself is no index a material can have.
        if (found >= kNoMaterial) {
          RangeError error;
          error.AtOffset(static_cast<int64_t>(groupStart));
          throw error;
        }
        matID = static_cast<uint16_t>(found);
      }
      const uint8_t* p = FIn.Here();
      for (size_t i = 0; i < k; ++i, p += kFaceNumberRecord) {
        uint16_t f = LoadU16(p);
        if (f < faces) mesh->FMatID[f] = matID;  // face numbers outside the mesh are ignored
      }
    }
    FIn.Take(k * kFaceNumberRecord);
    return k == n;
  }

  // GetMaterialIDByName through the index.
  int32_t MaterialID(std::string_view name) {
    if (FScene.FNumMaterials <= 0) return -1;
    return FMaterialIndex.Find(name, FScene.FMaterial, static_cast<size_t>(MCount));
  }

  bool Mapping() {
    auto count = Count(kMappingRecord);
    if (!count) return false;
    auto [n, k] = *count;
    if (TGL3DSMesh* mesh = CurrentMesh()) {
      AssignDecoded(mesh->FMapping, FIn.Here(), k, [](const uint8_t* p, size_t i) {
        p += i * kMappingRecord;
        return TGLMap{LoadF32(p), LoadF32(p + 4)};
      });
    }
    FIn.Take(k * kMappingRecord);
    return k == n;
  }

  // One mask per face of the current mesh; the chunk carries no count.
  bool Smoothing() {
    TGL3DSMesh* mesh = CurrentMesh();
    const size_t faces = mesh ? static_cast<size_t>(std::max(mesh->FNumIndices, 0)) / 3 : 0;
    const size_t k = std::min(faces, Left() / kSmoothRecord);
    if (mesh) {
      AssignDecoded(mesh->FSmoothingGroup, FIn.Here(), k, [](const uint8_t* p, size_t i) {
        return LoadU32(p + i * kSmoothRecord);
      });
    }
    FIn.Take(k * kSmoothRecord);
    return k == faces;
  }

  bool LocalMatrix() {
    if (!Need(48)) return false;
    if (TGL3DSMesh* mesh = CurrentMesh()) {
      const uint8_t* p = FIn.Here();
      T3DPoint* targets[4] = {&mesh->LocalAxis[0], &mesh->LocalAxis[1], &mesh->LocalAxis[2],
                              &mesh->FLocalCoords};
      for (T3DPoint* t : targets) {
        *t = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
        p += 12;
      }
    }
    FIn.Take(48);
    return true;
  }

  bool NewMaterial() {
    std::optional<std::string> name = Name();
    if (!name) return false;
    ++MCount;
    auto* material = new TGL3DSMaterial(&FScene);
    FScene.FMaterial.push_back(material);
    ++FScene.FNumMaterials;
    material->FTransparency = 1.0f;
    material->FName = std::move(*name);
    return true;
  }

  void SetColour(float r, float g, float b) {
    TGL3DSMaterial* m = CurrentMaterial();
    if (!m) return;
    if (m->FIsDiffuse) m->FDifR = r, m->FDifG = g, m->FDifB = b;
    if (m->FIsAmbient) m->FAmbR = r, m->FAmbG = g, m->FAmbB = b;
    if (m->FIsSpecular) m->FSpcR = r, m->FSpcG = g, m->FSpcB = b;
  }

  // The percentage sub-chunk that opens MAT_TRANSPARENCY and MAT_BUMPMAP, read
  // by its own header: the integer form (whose low byte is taken as a signed
  // percentage) and the float form each consume exactly their length. Any
  // other header is left for the walk to read as the next chunk.
  template <typename Apply>
  bool Percentage(Apply apply) {
    if (!Need(kHeaderSize)) return false;
    const uint16_t id = LoadU16(FIn.Here());
    const uint32_t length = LoadU32(FIn.Here() + 2);
    if (id != INT_PERCENTAGE && id != FLOAT_PERCENTAGE) return true;
    if (length < kHeaderSize) return false;
    const size_t valueSize = id == INT_PERCENTAGE ? 2 : 4;
    if (length >= kHeaderSize + valueSize) {
      if (!Need(kHeaderSize + valueSize)) return false;
      const uint8_t* v = FIn.Here() + kHeaderSize;
      double p = id == INT_PERCENTAGE ? static_cast<double>(static_cast<int8_t>(v[0]))
                                      : static_cast<double>(LoadF32(v));
      if (TGL3DSMaterial* m = CurrentMaterial()) apply(*m, p);
    }
    return Skip(length);
  }

  bool MapFile() {
    std::optional<std::string> name = Name();
    if (!name) return false;
    if (TGL3DSMaterial* m = CurrentMaterial()) {
      if (BumpMap) {
        m->FBumpMapFileName = std::move(*name);
        m->FHasBumpMap = true;
        BumpMap = false;
      } else {
        m->FFileName = std::move(*name);
      }
    }
    return true;
  }

  bool MaterialFloat(float TGL3DSMaterial::*field) {
    std::optional<float> v = Float();
    if (!v) return false;
    if (TGL3DSMaterial* m = CurrentMaterial()) m->*field = *v;
    return true;
  }

  // The pivot of the current keyframer node goes to the mesh of the same
  // position, as stored (no exchange of Y and Z).
  bool Pivot() {
    if (!Need(12)) return false;
    const uint8_t* p = FIn.Here();
    if (KeyfCount >= 1 && KeyfCount <= static_cast<uint64_t>(std::max(FScene.FNumMeshes, 0)) &&
        KeyfCount <= FScene.FMesh.size())
      FScene.FMesh[KeyfCount - 1]->FPivot = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
    FIn.Take(12);
    return true;
  }
};

// Start of reading: the lists the reader fills are emptied (their objects stay
// owned by the scene).
void StartReading(TGLTall3DSMesh& scene) {
  scene.FName.clear();
  scene.FMesh.clear();
  scene.FMaterial.clear();
  scene.FNumMeshes = 0;
  scene.FNumMaterials = 0;
  if (scene.FMasterScale == 0) scene.FMasterScale = 1.0f;
}

// Walks the bytes from start; returns the face data offsets and the position
// where the walk ended.
using TFaceOffsets = std::vector<std::pair<size_t, int64_t>>;

std::pair<TFaceOffsets, uint64_t> Walk(TGLTall3DSMesh& scene,
                                               std::span<const uint8_t> bytes, size_t start) {
  StartReading(scene);
  T3DSWalk walk(scene, bytes, start);
  uint64_t end = walk.Run();
  return {std::move(walk.FFaceDataOffset), end};
}

// Byte offset of the first vertex index, in the order the normal computation
// visits them, that lies outside its mesh; empty when there is none.
std::optional<int64_t> BadIndexOffset(const TGLTall3DSMesh& scene,
                                      const TFaceOffsets& faceOffsets) {
  const size_t meshes = std::min<size_t>(std::max(scene.FNumMeshes, 0), scene.FMesh.size());
  for (auto [i, offset] : faceOffsets) {
    if (i >= meshes) break;
    const TGL3DSMesh* mesh = scene.FMesh[i];
    if (!mesh || mesh->FNumIndices <= 0) continue;
    const size_t limit =
        std::min<size_t>(mesh->FVertex.size(), static_cast<size_t>(std::max(mesh->FNumVertex, 0)));
    const size_t n = std::min<size_t>(mesh->FNumIndices, mesh->FIndices.size()) / 3 * 3;
    for (size_t j = 0; j < n; ++j) {
      if (mesh->FIndices[j] >= limit)
        return offset + static_cast<int64_t>(j / 3 * kFaceRecord + j % 3 * 2);
    }
  }
  return std::nullopt;
}

void Finish(TGLTall3DSMesh& scene, const TFaceOffsets& faceOffsets) {
  try {
    scene.MoveToPivot();
    scene.CalculateScale();
    scene.CalcVNormals();
    scene.CalculateSize();
  } catch (RangeError& error) {
    if (!error.Offset) {
      if (auto offset = BadIndexOffset(scene, faceOffsets)) error.AtOffset(*offset);
    }
    throw;
  }
  scene.CalculateRenderOrder();
  const size_t materials =
      std::min<size_t>(std::max(scene.FNumMaterials, 0), scene.FMaterial.size());
  for (size_t i = 0; i < materials; ++i) scene.FMaterial[i]->UpdateTexture();
  const size_t meshes = std::min<size_t>(std::max(scene.FNumMeshes, 0), scene.FMesh.size());
  for (size_t i = 0; i < meshes; ++i) scene.FMesh[i]->FID = static_cast<int32_t>(i + 1);
}

}  // namespace

void TGLTall3DSMesh::Load3DSFromFile(const std::string& FileName) {
  FType = Mesh3DS;
  TByteBuffer file = FileBytes(FileName);
  TFaceOffsets faceOffsets = Walk(*this, file.Bytes(), 0).first;
  file.Release();  // before the normals are allocated: a lower peak
  Finish(*this, faceOffsets);
}

void TGLTall3DSMesh::Load3DSFromBytes(std::span<const uint8_t> Bytes) {
  Finish(*this, Walk(*this, Bytes, 0).first);
}

void TGLTall3DSMesh::Load3DSFromStream(TByteStream& Stream) {
  // Offsets in errors count from the start of the stream, not its position.
  auto [faceOffsets, end] =
      Walk(*this, Stream.Span(), static_cast<size_t>(std::max<int64_t>(Stream.Position(), 0)));
  Stream.SetPosition(static_cast<int64_t>(std::min<uint64_t>(end, INT64_MAX)));
  Finish(*this, faceOffsets);
}
