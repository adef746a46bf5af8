// The glTF writer works in two passes over the scene, so that a model of any
// size is written with one mesh's arrays in memory beside the scene:
//
// - Plan (first pass) builds the whole document as a tinygltf::Model except
//   the buffer's bytes: nodes, meshes, materials, images, skins, animations,
//   and every accessor with its buffer view. A view is planned with its length
//   and place (AddView, each aligned to 4 bytes, in the order made) and comes
//   with a source (TViewSource) that will hand over its bytes. Small arrays
//   (key frames, inverse bind matrices) keep their bytes in the source
//   (AddAccessor); a mesh's arrays are measured, their bounds taken, and let
//   go (AddPlanned), its source making them again (EmitMesh). The costly part
//   of a mesh's arrays, its vertices' normals and the indices that share
//   them, is kept from the first pass for the second within a budget of the
//   scene's own size (Keep, Restore); corner normals are made a few meshes
//   ahead of the one at hand, on threads of their own (WrittenNormals).
// - Write (second pass) has tinygltf write the document with the buffer
//   empty, puts the planned length in its place, and streams the buffer view
//   by view from the sources (WriteBuffer): raw after the GLB header, or as
//   base64 inside the .gltf's data URI. Each view is checked against its plan.
//
// New content fits the same scheme: more nodes or materials only add to the
// model in Plan; a new accessor adds a view and a source in Plan, in the order
// its bytes are to lie in the buffer. An image a .glb embeds is such a view,
// planned when its material is; its source hands over the image's bytes,
// which are read, checked and, where needed, turned into PNG in Plan
// (gltf_textures.h). A .gltf written to a file has its images as files beside
// it, written before the document; one made as bytes has them inline.
#include "modellib/writers/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "modellib/corner_normals.h"
#include "modellib/errors.h"
#include "modellib/io/base64.h"
#include "modellib/io/dyn_array.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/output_file.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "modellib/writers/gltf_keyframer.h"
#include "modellib/textures/mapping_transform.h"
#include "modellib/writers/gltf_textures.h"

namespace {

// Byte strings are Windows-1252; glTF's JSON is UTF-8.
std::string Utf8(std::string_view text) { return Windows1252ToUtf8(text); }

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name from the system (a file name) is UTF-8 already; only bytes that do
// not form UTF-8 are taken as Windows-1252.
std::string SystemNameUtf8(std::string_view name) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(name[k]); };
    const uint8_t lead = byte(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length > 1) {
      const uint8_t lo = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      const uint8_t hi = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      if (i + length > name.size() || byte(i + 1) < lo || byte(i + 1) > hi) length = 0;
      for (size_t k = 2; length && k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) length = 0;
      }
    }
    if (length == 0) {
      out += Utf8(name.substr(i, 1));
      ++i;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

double Clamp01(double v) {
  return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

TVec3d Vec(const T3DPoint& p) {
  return {p.X, p.Y, p.Z};
}

TVec3d Sub(const TVec3d& a, const TVec3d& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TVec3d Cross(const TVec3d& a, const TVec3d& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// The unit vector along v; false when v has no usable direction.
bool Unit(TVec3d v, TVec3d* out) {
  const double n = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  if (!std::isfinite(n) || n < 1e-12) return false;
  *out = {v.X / n, v.Y / n, v.Z / n};
  return true;
}

double Finite(double v) {
  return std::isfinite(v) ? v : 0;
}

// tinygltf writes no image file of its own: the URI or buffer view the
// builder gave each image is written as it is.
bool KeepImageUri(const std::string*, const std::string*, const tinygltf::Image*, bool,
                  std::string*, void*) {
  return false;
}

// ---- texture images: where the images a glTF file refers to go.
enum class TImagePlace {
  InBuffer,  // .glb: in the binary chunk
  Beside,    // .gltf written to a file: files beside it, relative URIs
  DataUri,   // .gltf as bytes only (or to standard output): inline
};

// A file name as a relative URI reference: UTF-8 as the system gives it,
// percent-encoded but for the unreserved characters.
std::string PercentEncoded(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (char ch : name) {
    const auto b = static_cast<uint8_t>(ch);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       ch == '-' || ch == '.' || ch == '_' || ch == '~';
    if (plain) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

// Where the document's bytes go: a file, or a string for SaveGltfToBytes.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(const void* data, size_t size) = 0;
  // Writes the first `size` bytes of a block the caller fills again: a sink
  // that keeps blocks may take this one and leave another of the same size
  // in its place.
  virtual void Hand(std::vector<char>& block, size_t size) { Write(block.data(), size); }
};

class TStringSink : public TByteSink {
 public:
  explicit TStringSink(std::string& out) : FOut(out) {}
  void Write(const void* data, size_t size) override {
    FOut.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& FOut;
};

// Gathers small writes (padding, base64 text) into blocks before they reach
// the file; large arrays go straight through.
class TFileSink : public TByteSink {
 public:
  explicit TFileSink(TOutputFile& file) : FFile(file) { FBlock.reserve(kBlock); }
  void Write(const void* data, size_t size) override {
    if (FBlock.size() + size > kBlock) Flush();
    if (size >= kBlock) {
      FFile.Write(data, size);
    } else {
      FBlock.append(static_cast<const char*>(data), size);
    }
  }
  void Flush() {
    FFile.Write(FBlock);
    FBlock.clear();
  }

 private:
  static constexpr size_t kBlock = 256 * 1024;
  TOutputFile& FFile;
  std::string FBlock;
};

// The bytes as base64 (RFC 4648, padded), as they come: whole groups of
// three bytes straight into a block of text that goes out when full.
class TBase64Sink : public TByteSink {
 public:
  explicit TBase64Sink(TByteSink& out) : FOut(out), FText(kBlock) {}
  void Write(const void* data, size_t size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    const uint8_t* end = p + size;
    while (FCarried > 0 && FCarried < 3 && p < end) FCarry[FCarried++] = *p++;
    if (FCarried == 3) {
      Encode(FCarry, 3);
      FCarried = 0;
    }
    size_t groups = static_cast<size_t>(end - p) / 3;
    while (groups > 0) {
      if (FUsed + 4 > kBlock) Send();
      const size_t n = std::min(groups, (kBlock - FUsed) / 4);
      EncodeBase64Groups(p, n, FText.data() + FUsed);
      p += 3 * n;
      FUsed += 4 * n;
      groups -= n;
    }
    while (p < end) FCarry[FCarried++] = *p++;
  }
  // Writes the last one or two bytes with their padding.
  void Finish() {
    if (FCarried > 0) Encode(FCarry, FCarried);
    FCarried = 0;
    Send();
  }

 private:
  void Encode(const uint8_t* b, size_t n) {
    if (FUsed + 4 > kBlock) Send();
    EncodeBase64Tail(b, n, FText.data() + FUsed);
    FUsed += 4;
  }

  void Send() {
    FOut.Hand(FText, FUsed);
    FUsed = 0;
  }

  static constexpr size_t kBlock = 256 * 1024;  // a multiple of 4
  TByteSink& FOut;
  std::vector<char> FText;  // kBlock long
  size_t FUsed = 0;
  uint8_t FCarry[3] = {};
  size_t FCarried = 0;
};

// Hands the bytes written to it over to another sink on a thread of its
// own, in blocks, so that what that sink does with them (the file's writes)
// goes on while the next arrays are made. At most kWaiting blocks wait for
// it; what it raises comes back from Write, Hand or Finish.
class TPipedSink : public TByteSink {
 public:
  explicit TPipedSink(TByteSink& out) : FOut(out), FThread([this] { Run(); }) {}
  ~TPipedSink() override { Stop(); }
  TPipedSink(const TPipedSink&) = delete;
  TPipedSink& operator=(const TPipedSink&) = delete;

  void Write(const void* data, size_t size) override {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
      if (FBlock.size() == kBlock) QueueBlock();
      const size_t n = std::min(size, kBlock - FBlock.size());
      FBlock.insert(FBlock.end(), p, p + n);
      p += n;
      size -= n;
    }
  }

  // The block itself goes to the other thread; the caller gets a spare one
  // of the same size.
  void Hand(std::vector<char>& block, size_t size) override {
    QueueBlock();
    const size_t length = block.size();
    Queue(block, size);
    block.resize(length);
  }

  // Hands over the rest and returns once the other sink has taken it all.
  void Finish() {
    QueueBlock();
    Stop();
    if (FError) std::rethrow_exception(FError);
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  static constexpr size_t kWaiting = 4;

  // Queues what Write has put in FBlock, if anything, and starts another.
  void QueueBlock() {
    if (FBlock.empty()) return;
    Queue(FBlock, FBlock.size());
    FBlock.clear();
  }

  // Puts the first `size` bytes of the block in the queue and leaves a spare
  // block (or an empty one) in its place.
  void Queue(std::vector<char>& block, size_t size) {
    std::unique_lock<std::mutex> lock(FMutex);
    FRoom.wait(lock, [this] { return FWaiting.size() < kWaiting || FError; });
    if (FError) std::rethrow_exception(FError);
    block.resize(size);
    FWaiting.push_back(std::move(block));
    block = {};
    if (!FSpare.empty()) {
      block = std::move(FSpare.back());
      FSpare.pop_back();
    }
    FReady.notify_one();
  }

  void Run() {
    for (;;) {
      std::vector<char> block;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FReady.wait(lock, [this] { return !FWaiting.empty() || FDone; });
        if (FWaiting.empty()) return;
        block = std::move(FWaiting.front());
        FWaiting.pop_front();
      }
      try {
        FOut.Write(block.data(), block.size());
      } catch (...) {
        std::lock_guard<std::mutex> lock(FMutex);
        FError = std::current_exception();
        FWaiting.clear();
        FRoom.notify_all();
        return;
      }
      std::lock_guard<std::mutex> lock(FMutex);
      FSpare.push_back(std::move(block));
      FRoom.notify_one();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FDone = true;
    }
    FReady.notify_one();
    if (FThread.joinable()) FThread.join();
  }

  TByteSink& FOut;
  std::vector<char> FBlock;  // being filled by Write
  std::mutex FMutex;
  std::condition_variable FReady, FRoom;
  std::deque<std::vector<char>> FWaiting;
  std::vector<std::vector<char>> FSpare;  // written blocks, their sizes kept
  std::exception_ptr FError;
  bool FDone = false;
  std::thread FThread;  // last: it starts once the rest is made
};

// An array whose storage is kept from one mesh to the next and whose
// elements are not set when it grows: each is written before it is read.
template <typename T>
class TScratch {
 public:
  size_t size() const { return FSize; }
  T* data() { return FData.get(); }
  const T* data() const { return FData.get(); }
  const T& operator[](size_t i) const { return FData[i]; }
  // n elements; the old contents are not kept.
  void Reset(size_t n) {
    if (n > FCapacity) {
      FData.reset(new T[n]);
      FCapacity = n;
    }
    FSize = n;
  }
  void Cut(size_t n) { FSize = std::min(n, FSize); }

 private:
  std::unique_ptr<T[]> FData;
  size_t FSize = 0, FCapacity = 0;
};

// What one scene mesh becomes: its primitives' vertex and index arrays.
struct TPrimitiveArrays {
  int Material = -1;
  bool Mapped = false;
  size_t Vertices = 0;
  TScratch<float> Pos, Nor, Uv, Weights;
  TScratch<uint16_t> Joints;
  TScratch<uint32_t> Indices;
  TScratch<uint16_t> Source;  // the mesh vertex each vertex is made from
};

// What the first pass keeps of a mesh's primitive for the second, which
// makes the rest from the scene again: the costly part, its vertices'
// normals and the indices that share them, with the mesh vertex each vertex
// is made from. Model arrays: the keep is as big as a model's arrays, and
// takes the space of those the caller gave up.
struct TKeptPrimitive {
  int Material = -1;
  bool Mapped = false;
  TDynArray<float> Nor;
  TDynArray<uint16_t> Source;
  TDynArray<uint16_t> Narrow;  // the indices, where they are written in 16 bits
  TDynArray<uint32_t> Wide;    // or else
};
struct TKeptMesh {
  bool Skinned = false;
  std::vector<TKeptPrimitive> Primitives;
};

// A 3DS scene's vector (`mirrored`) in glTF's axes: its Z turned round.
TVec3d GltfAxes(const TVec3d& v, bool mirrored) { return mirrored ? TVec3d{v.X, v.Y, -v.Z} : v; }

// The memory the written normals of a mesh are made in, and kept in until
// its arrays are: one for each mesh whose normals are on their way, reused
// from mesh to mesh.
struct TNormalsWork {
  TCornerNormalsWork Corner;
  std::vector<T3DPoint> Normals;  // corner normals
  std::vector<T3DPoint> Positions;
  std::vector<float> Written;
};

// The normal written at each corner of a mesh's faces (three floats at
// 9f + 3j for corner j of face f, for the faces whose vertices are in range;
// the others' are not set), into work.Written: its corner normal in glTF's
// axes (`mirrored` for a 3DS scene's) at unit length, or where it has none
// the face's own (glTF's front faces turn counter-clockwise; so do those
// written). Reads the scene only.
void MakeWrittenNormals(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh, bool mirrored,
                        TNormalsWork& work) {
  const auto out = [mirrored](const TVec3d& v) { return GltfAxes(v, mirrored); };
  // The vertices in model space only where a face's own normal is needed.
  std::vector<T3DPoint>& positions = work.Positions;
  positions.clear();
  const size_t vertexCount =
      std::min(mesh.FVertex.size(), static_cast<size_t>(std::max(mesh.FNumVertex, 0)));
  const size_t faceCount =
      std::min(mesh.FIndices.size(), static_cast<size_t>(std::max(mesh.FNumIndices, 0))) / 3;
  CornerNormals(scene, mesh, work.Corner, work.Normals);
  const std::vector<T3DPoint>& normals = work.Normals;
  std::vector<float>& written = work.Written;
  written.resize(9 * faceCount);
  for (size_t f = 0; f < faceCount; ++f) {
    const uint16_t* k = &mesh.FIndices[3 * f];
    if (k[0] >= vertexCount || k[1] >= vertexCount || k[2] >= vertexCount) continue;
    bool haveGeometric = false;
    TVec3d geometric{0, 0, 1};
    for (size_t c = 0; c < 3; ++c) {
      TVec3d unit;
      const size_t corner = 3 * f + c;
      if (corner >= normals.size() || !Unit(out(Vec(normals[corner])), &unit)) {
        if (!haveGeometric) {
          if (positions.empty()) positions = ModelSpaceVertices(scene, mesh);
          TVec3d corners[3];
          for (int i = 0; i < 3; ++i) corners[i] = out(Vec(positions[k[i]]));
          Unit(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])), &geometric);
          haveGeometric = true;
        }
        unit = geometric;
      }
      written[3 * corner] = static_cast<float>(unit.X);
      written[3 * corner + 1] = static_cast<float>(unit.Y);
      written[3 * corner + 2] = static_cast<float>(unit.Z);
    }
  }
}

class TGltfBuilder {
 public:
  // besidePrefix: what the names of images beside a .gltf start with.
  TGltfBuilder(const TGLTall3DSMesh& scene, const TGltfOptions& options, TImagePlace place,
               std::string besidePrefix = {})
      : FScene(scene),
        FOptions(options),
        FMirrored(scene.FType == Mesh3DS),
        FImagePlace(place),
        FBesidePrefix(std::move(besidePrefix)) {
    std::vector<std::string> ignored;
    std::vector<std::string>& warnings = options.Warnings ? *options.Warnings : ignored;
    const size_t before = warnings.size();
    FImages = GltfImages(scene, options.ModelFile, options.TexturePath, warnings);
    FWarnings = warnings.size() - before;
    FModel.asset.version = "2.0";
    FModel.asset.generator = "cristallo modellib";
    FModel.buffers.emplace_back();
    FModel.scenes.emplace_back();
    FModel.defaultScene = 0;
  }

  // The first pass: the whole document but the buffer's bytes, and the
  // length and place of every buffer view. Refuses to go on where warnings
  // are failures and the export has any.
  void Plan() {
    if (FOptions.WarningsFail && FWarnings > 0)
      throw ModelError("ExportWarnings", "the export had " + std::to_string(FWarnings) +
                                             (FWarnings == 1 ? " warning" : " warnings"));
    FPlanning = true;
    FKeepBudget = SceneArrayBytes() / 4 * 3 + FOptions.GivenUpBytes;
    const size_t meshCount =
        std::min(FScene.FMesh.size(), static_cast<size_t>(std::max(FScene.FNumMeshes, 0)));
    FPassOrder.clear();
    for (size_t i = 0; i < meshCount; ++i) {
      if (FScene.FMesh[i]) FPassOrder.push_back(FScene.FMesh[i]);
    }
    FPassAt = 0;
    for (size_t i = 0; i < FScene.FMaterial.size(); ++i) {
      if (static_cast<int64_t>(i) < FScene.FNumMaterials && FScene.FMaterial[i]) MaterialOf(i);
    }
    const TGLSkeleton* skinSkeleton = SkinSkeleton(FScene);
    ScanBindings(skinSkeleton);
    for (const TGLSkeleton* skeleton : FScene.FSkeleton) {
      if (skeleton) AddSkeleton(*skeleton);
    }
    const size_t meshes =
        std::min(FScene.FMesh.size(), static_cast<size_t>(std::max(FScene.FNumMeshes, 0)));
    std::vector<int> meshNode(meshes, -1);
    for (size_t i = 0; i < meshes; ++i) {
      const size_t before = FModel.nodes.size();
      if (FScene.FMesh[i]) AddMesh(*FScene.FMesh[i], skinSkeleton);
      if (FModel.nodes.size() > before) meshNode[i] = static_cast<int>(FModel.nodes.size() - 1);
    }
    FinishSkin();
    // A 3DS keyframer places the meshes (gltf_keyframer.h): its tree's root
    // stands for them among the scene's roots.
    if (ExportsKeyframer(FScene)) {
      const int root = AddKeyframerTree(
          FScene, FModel, meshNode,
          [this](const std::vector<float>& values, int type, size_t components, bool bounds) {
            return AddFloats(values, type, components, bounds, 0);
          },
          [](const std::string& name) { return Utf8(name); });
      FMeshNodes = {root};
    }
    // Meshes first in the scene's list, then the skeletons' roots.
    std::vector<int>& roots = FModel.scenes[0].nodes;
    roots.insert(roots.begin(), FMeshNodes.begin(), FMeshNodes.end());
    // A scene without nodes (materials alone, objects without faces) is a
    // valid scene, but the JSON writer turns an object with no member into
    // null, which is not: it gets a name.
    if (roots.empty()) FModel.scenes[0].name = "empty";
    if (FBufferLength == 0) FModel.buffers.clear();
    FPlanning = false;
    DropAhead();
    FPassOrder = FEmitted;
    FPassAt = 0;
  }

  // The second pass: the document, its buffer produced view by view.
  void Write(TByteSink& out) {
    std::string json = DocumentText();
    if (FOptions.Binary) {
      WriteContainer(json, out);
      return;
    }
    if (FBufferLength == 0) {
      out.Write(json.data(), json.size());
      return;
    }
    static constexpr std::string_view kEmpty =
        "\"buffers\": [\n    {\n      \"byteLength\": 0,\n"
        "      \"uri\": \"data:application/octet-stream;base64,\"";
    const size_t at = UniqueAt(json, kEmpty);
    const std::string head = std::string(json, 0, at) +
                             "\"buffers\": [\n    {\n      \"byteLength\": " +
                             std::to_string(FBufferLength) +
                             ",\n      \"uri\": \"data:application/octet-stream;base64,";
    out.Write(head.data(), head.size());
    // The text is made here and written on the other thread: the two take
    // about as long.
    Piped(out, [this](TByteSink& to) {
      TBase64Sink base64(to);
      WriteBuffer(base64);
      base64.Finish();
    });
    // The closing quote of the URI and the rest of the document.
    out.Write(json.data() + at + kEmpty.size() - 1, json.size() - at - kEmpty.size() + 1);
  }

 private:
  // ---- the document's text

  // tinygltf's text of the document with the buffer empty: JSON, or a GLB
  // container around compact JSON. The buffer's length and contents are put
  // in its place by Write, so its entry is found by its exact text: object
  // keys are sorted and quotes inside strings escaped, so no other part of
  // the document can read the same.
  std::string DocumentText() {
    std::ostringstream text;
    tinygltf::TinyGLTF gltf;
    gltf.SetImageWriter(KeepImageUri, nullptr);
    if (!gltf.WriteGltfSceneToStream(&FModel, text, /*prettyPrint=*/!FOptions.Binary,
                                     /*writeBinary=*/FOptions.Binary))
      throw ModelError("StreamWriteError", "Stream write error");
    return std::move(text).str();
  }

  static size_t UniqueAt(const std::string& text, std::string_view part) {
    const size_t at = text.find(part);
    if (at == std::string::npos || text.find(part, at + 1) != std::string::npos)
      throw std::logic_error("glTF writer: the buffer's entry is not where it was expected");
    return at;
  }

  // The GLB container: header, JSON chunk padded with spaces, binary chunk
  // padded with zeros. Each length is 32 bits, so a document whose container
  // would pass 4 GiB is refused before a byte is written.
  void WriteContainer(const std::string& container, TByteSink& out) {
    uint32_t length = 0;
    if (container.size() < 20) throw std::logic_error("glTF writer: short container");
    std::memcpy(&length, container.data() + 12, 4);
    std::string json = container.substr(20, std::min<size_t>(length, container.size() - 20));
    while (!json.empty() && json.back() == ' ') json.pop_back();
    if (FBufferLength > 0) {
      static constexpr std::string_view kEmpty = "\"buffers\":[{\"byteLength\":0}]";
      const size_t at = UniqueAt(json, kEmpty);
      json.replace(at, kEmpty.size(),
                   "\"buffers\":[{\"byteLength\":" + std::to_string(FBufferLength) + "}]");
    }
    const uint64_t jsonChunk = (json.size() + 3) / 4 * 4;
    const uint64_t binChunk = (FBufferLength + 3) / 4 * 4;
    const uint64_t total = 12 + 8 + jsonChunk + (FBufferLength > 0 ? 8 + binChunk : 0);
    if (!GlbHolds(json.size(), FBufferLength))
      throw ModelError("FormatError", "the model's binary data (" +
                                          std::to_string(FBufferLength) +
                                          " bytes) is too large for a .glb file, whose sizes are "
                                          "32-bit (4 GiB at most); write .gltf instead");
    auto u32 = [](uint64_t v) {
      const uint32_t n = static_cast<uint32_t>(v);
      std::string bytes(4, '\0');
      for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
      return bytes;
    };
    std::string head = "glTF" + u32(2) + u32(total) + u32(jsonChunk) + "JSON" + json;
    head.resize(20 + jsonChunk, ' ');
    if (FBufferLength > 0) head += u32(binChunk) + std::string("BIN\0", 4);
    out.Write(head.data(), head.size());
    if (FBufferLength == 0) return;
    Piped(out, [this](TByteSink& to) { WriteBuffer(to); });
    static const char kZeros[4] = {};
    out.Write(kZeros, binChunk - FBufferLength);
  }

  // ---- buffer, views and accessors
  //
  // Every view is planned in the first pass (its place and length) and
  // filled in the second by the source that planned it; each source hands
  // its views' bytes over in order. Small arrays (key frames, bind matrices)
  // are kept from the first pass; a mesh's arrays are made again.

  using TEmit = std::function<void(const void* data, size_t size)>;
  struct TViewSource {
    size_t FirstView = 0;
    std::function<void(const TEmit&)> Produce;
  };

  int AddView(size_t size, int target) {
    FBufferLength = (FBufferLength + 3) / 4 * 4;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = FBufferLength;
    view.byteLength = size;
    view.target = target;
    FBufferLength += size;
    FModel.bufferViews.push_back(view);
    return static_cast<int>(FModel.bufferViews.size() - 1);
  }

  // The values' bounds, N components an element, taken into lo and hi: in
  // locals, which the loop keeps in registers.
  template <size_t N, typename TValues>
  static void FoldBounds(const TValues& values, double* lo, double* hi) {
    double l[N], h[N];
    std::copy_n(lo, N, l);
    std::copy_n(hi, N, h);
    for (size_t e = 0; e + N <= values.size(); e += N) {
      for (size_t c = 0; c < N; ++c) {
        const double v = static_cast<double>(values[e + c]);
        l[c] = std::min(l[c], v);
        h[c] = std::max(h[c], v);
      }
    }
    std::copy_n(l, N, lo);
    std::copy_n(h, N, hi);
  }

  // An accessor of `values` (`components` to an element) in a view of its
  // own, with the minimum and maximum of each component when `bounds`.
  template <typename TValues>
  int AddPlanned(const TValues& values, int componentType, int type, size_t components,
                 int target, bool bounds, size_t elementBytes = sizeof(values[0])) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(values.size() * elementBytes, target);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = values.size() / components;
    if (bounds && accessor.count > 0) {
      accessor.minValues.assign(components, std::numeric_limits<double>::infinity());
      accessor.maxValues.assign(components, -std::numeric_limits<double>::infinity());
      if (components == 3) {
        FoldBounds<3>(values, accessor.minValues.data(), accessor.maxValues.data());
      } else {
        for (size_t e = 0; e + components <= values.size(); e += components) {
          for (size_t c = 0; c < components; ++c) {
            const double v = static_cast<double>(values[e + c]);
            accessor.minValues[c] = std::min(accessor.minValues[c], v);
            accessor.maxValues[c] = std::max(accessor.maxValues[c], v);
          }
        }
      }
    }
    FModel.accessors.push_back(accessor);
    return static_cast<int>(FModel.accessors.size() - 1);
  }

  // The same, with the values kept for the second pass.
  template <typename T>
  int AddAccessor(const std::vector<T>& values, int componentType, int type, size_t components,
                  int target, bool bounds) {
    const size_t firstView = FModel.bufferViews.size();
    const int accessor = AddPlanned(values, componentType, type, components, target, bounds);
    FSources.push_back({firstView, [values](const TEmit& emit) {
                          emit(values.data(), values.size() * sizeof(T));
                        }});
    return accessor;
  }

  int AddFloats(const std::vector<float>& values, int type, size_t components, bool bounds,
                int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
    return AddAccessor(values, TINYGLTF_COMPONENT_TYPE_FLOAT, type, components, target, bounds);
  }

  // Runs `write` on `out`, which takes the bytes on a thread of its own
  // where the machine has a second core.
  static void Piped(TByteSink& out, const std::function<void(TByteSink&)>& write) {
    if (std::thread::hardware_concurrency() < 2) return write(out);
    TPipedSink piped(out);
    write(piped);
    piped.Finish();
  }

  // Writes the buffer: each view's bytes at its planned place.
  void WriteBuffer(TByteSink& out) {
    static const char kZeros[4] = {};
    size_t view = 0, written = 0;
    const TEmit emit = [&](const void* data, size_t size) {
      if (view >= FModel.bufferViews.size())
        throw std::logic_error("glTF writer: more views written than planned");
      const tinygltf::BufferView& planned = FModel.bufferViews[view++];
      if (size != planned.byteLength || planned.byteOffset < written ||
          planned.byteOffset - written > 3)
        throw std::logic_error("glTF writer: a view differs from its plan");
      out.Write(kZeros, planned.byteOffset - written);
      out.Write(data, size);
      written = planned.byteOffset + size;
    };
    for (const TViewSource& source : FSources) {
      if (source.FirstView != view)
        throw std::logic_error("glTF writer: views written out of order");
      source.Produce(emit);
    }
    if (view != FModel.bufferViews.size() || written != FBufferLength)
      throw std::logic_error("glTF writer: fewer views written than planned");
  }

  // ---- materials

  int MaterialOf(size_t index) {
    auto it = FMaterials.find(index);
    if (it != FMaterials.end()) return it->second;
    const TGL3DSMaterial& m = *FScene.FMaterial[index];
    tinygltf::Material material;
    material.name = Utf8(m.FName);
    const double alpha = std::isnan(m.FTransparency) ? 1.0 : Clamp01(m.FTransparency);
    material.pbrMetallicRoughness.baseColorFactor = {Clamp01(m.FDifR), Clamp01(m.FDifG),
                                                     Clamp01(m.FDifB), alpha};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 1;
    if (alpha < 1) material.alphaMode = "BLEND";
    material.doubleSided = m.FTwoSided;
    if (index < FImages.OfMaterial.size() && FImages.OfMaterial[index] >= 0) {
      tinygltf::TextureInfo& info = material.pbrMetallicRoughness.baseColorTexture;
      info.index = TextureOf(FImages.OfMaterial[index]);
      info.texCoord = 0;
      if (HasMappingTransform(m)) AddTextureTransform(info, KhrTextureTransform(m));
    }
    FModel.materials.push_back(material);
    const int result = static_cast<int>(FModel.materials.size() - 1);
    FMaterials.emplace(index, result);
    return result;
  }

  // ---- texture images (gltf_textures.h): one glTF image and texture each

  int TextureOf(int imageIndex) {
    auto it = FTextures.find(imageIndex);
    if (it != FTextures.end()) return it->second;
    const TGltfImage& source = FImages.Images[static_cast<size_t>(imageIndex)];
    tinygltf::Image image;
    image.name = source.Name;
    switch (FImagePlace) {
      case TImagePlace::InBuffer: {
        image.mimeType = source.MimeType;
        const size_t firstView = FModel.bufferViews.size();
        image.bufferView = AddView(source.Bytes.size(), 0);
        FSources.push_back({firstView, [this, imageIndex](const TEmit& emit) {
                              const std::vector<uint8_t>& bytes =
                                  FImages.Images[static_cast<size_t>(imageIndex)].Bytes;
                              emit(bytes.data(), bytes.size());
                            }});
        break;
      }
      case TImagePlace::Beside:
        image.uri = PercentEncoded(BesideName(source));
        break;
      case TImagePlace::DataUri:
        image.uri = "data:" + source.MimeType + ";base64," + Base64Text(source.Bytes.data(), source.Bytes.size());
        break;
    }
    FModel.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(FModel.images.size() - 1);
    FModel.textures.push_back(texture);
    const int result = static_cast<int>(FModel.textures.size() - 1);
    FTextures.emplace(imageIndex, result);
    return result;
  }

  void AddTextureTransform(tinygltf::TextureInfo& info, const TKhrTextureTransform& t) {
    tinygltf::Value::Object transform;
    transform["offset"] = tinygltf::Value(tinygltf::Value::Array{
        tinygltf::Value(Finite(t.Offset[0])), tinygltf::Value(Finite(t.Offset[1]))});
    transform["rotation"] = tinygltf::Value(Finite(t.Rotation));
    transform["scale"] = tinygltf::Value(tinygltf::Value::Array{
        tinygltf::Value(Finite(t.Scale[0])), tinygltf::Value(Finite(t.Scale[1]))});
    info.extensions["KHR_texture_transform"] = tinygltf::Value(std::move(transform));
    std::vector<std::string>& used = FModel.extensionsUsed;
    if (std::find(used.begin(), used.end(), "KHR_texture_transform") == used.end())
      used.push_back("KHR_texture_transform");
  }

 public:
  const TGltfImages& Images() const { return FImages; }
  std::string BesideName(const TGltfImage& image) const { return FBesidePrefix + image.Name; }

 private:

  bool Textured(int material) const {
    return material >= 0 &&
           FModel.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.index >= 0;
  }

  // ---- meshes

  TVec3d Out(const TVec3d& v) const { return GltfAxes(v, FMirrored); }

  // A mesh's vertices in model space: its own, unless a skeleton's bones
  // place them.
  std::span<const T3DPoint> ModelSpace(const TGL3DSMesh& mesh) {
    if (!SkinSkeleton(FScene)) return {mesh.FVertex.data(), mesh.FVertex.size()};
    FPlaced = ModelSpaceVertices(FScene, mesh);
    return FPlaced;
  }

  // The primitives of a mesh, as the header describes them; none when it
  // has no whole face. Called in both passes, with the same result.
  std::vector<TPrimitiveArrays>& MeshArrays(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton,
                                            bool* skinned) {
    if (!FPlanning) {
      auto kept = FKeptMeshes.find(&mesh);
      if (kept != FKeptMeshes.end()) {
        ComeTo(mesh);
        Restore(mesh, skeleton, kept->second, skinned);
        FKeptMeshes.erase(kept);
        return FArrays;
      }
    }
    const std::span<const T3DPoint> positions = ModelSpace(mesh);
    const size_t vertexCount =
        std::min(positions.size(), static_cast<size_t>(std::max(mesh.FNumVertex, 0)));
    const size_t faceCount =
        std::min(mesh.FIndices.size(), static_cast<size_t>(std::max(mesh.FNumIndices, 0))) / 3;

    // Whole faces, grouped by material in order of first use.
    std::vector<TPrimitiveArrays>& out = FArrays;
    std::vector<std::vector<uint32_t>>& groupFaces = FGroupFaces;
    size_t groups = 0;
    for (std::vector<uint32_t>& faces : groupFaces) faces.clear();
    std::map<int, size_t> groupOf;
    int lastKey = -2;
    size_t lastGroup = 0;
    for (size_t f = 0; f < faceCount; ++f) {
      const uint16_t* k = &mesh.FIndices[3 * f];
      if (k[0] >= vertexCount || k[1] >= vertexCount || k[2] >= vertexCount) continue;
      const int key = f < mesh.FMatID.size() ? static_cast<int>(mesh.FMatID[f]) : -1;
      if (key != lastKey) {
        int material = -1;
        if (key >= 0 && FScene.HasMaterial(static_cast<uint16_t>(key)))
          material = MaterialOf(static_cast<size_t>(key));
        auto [it, added] = groupOf.try_emplace(material, groups);
        if (added) {
          if (groups == out.size()) out.emplace_back();
          if (groups == groupFaces.size()) groupFaces.emplace_back();
          out[groups++].Material = material;
        }
        lastKey = key;
        lastGroup = it->second;
      }
      groupFaces[lastGroup].push_back(static_cast<uint32_t>(f));
    }
    *skinned = false;
    FPrimitives = groups;
    if (groups == 0) return out;

    const std::vector<float>& normals = WrittenNormals(mesh);
    for (size_t j = 0; j < vertexCount && !*skinned; ++j) {
      int32_t b;
      *skinned = BoundBone(mesh, skeleton, j, &b);
    }
    const bool hasMapping = mesh.FMapping.size() >= vertexCount;

    // Each vertex's position (and texture coordinates) as written, made once
    // for all the corners at it.
    std::vector<float>& at = FVertexAt;
    at.resize(3 * vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) WrittenPosition(positions[v], &at[3 * v]);
    std::vector<float>& uvAt = FVertexUv;
    uvAt.clear();

    // One vertex per distinct pair of source vertex and normal: the vertices
    // made from each source vertex are chained from the latest, which is kept
    // with its normal (most corners match it and need not look it up). The
    // arrays are sized for the most vertices the faces could make and cut to
    // what they made.
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    struct TLatest {
      uint32_t Vertex;
      float Normal[3];
    };
    std::vector<TLatest> latest(std::min<size_t>(vertexCount, 65536));
    std::vector<uint32_t> next;
    for (size_t g = 0; g < groups; ++g) {
      TPrimitiveArrays& p = out[g];
      const std::vector<uint32_t>& faces = groupFaces[g];
      p.Mapped = hasMapping || Textured(p.Material);
      if (p.Mapped && uvAt.empty()) {
        uvAt.resize(2 * vertexCount);
        for (size_t v = 0; v < vertexCount; ++v) WrittenUv(mesh, v, &uvAt[2 * v]);
      }
      for (TLatest& l : latest) l.Vertex = kNone;
      const size_t most = 3 * faces.size();
      next.resize(most);
      p.Indices.Reset(most);
      p.Pos.Reset(3 * most);
      p.Nor.Reset(3 * most);
      p.Uv.Reset(p.Mapped ? 2 * most : 0);
      p.Joints.Reset(*skinned ? 4 * most : 0);
      p.Weights.Reset(*skinned ? 4 * most : 0);
      p.Source.Reset(most);
      uint32_t* indices = p.Indices.data();
      float* pos = p.Pos.data();
      float* nor = p.Nor.data();
      uint32_t made = 0;
      for (uint32_t f : faces) {
        const uint16_t* k = &mesh.FIndices[3 * size_t{f}];
        for (int c = 0; c < 3; ++c) {
          const float* n = &normals[9 * size_t{f} + 3 * static_cast<size_t>(c)];
          TLatest& head = latest[k[c]];
          uint32_t found = head.Vertex;
          if (found != kNone &&
              !(head.Normal[0] == n[0] && head.Normal[1] == n[1] && head.Normal[2] == n[2])) {
            do {
              found = next[found];
            } while (found != kNone && !(nor[3 * size_t{found}] == n[0] &&
                                         nor[3 * size_t{found} + 1] == n[1] &&
                                         nor[3 * size_t{found} + 2] == n[2]));
          }
          if (found != kNone) {
            *indices++ = found;
            continue;
          }
          const size_t v = made;
          next[v] = head.Vertex;
          head = {made, {n[0], n[1], n[2]}};
          *indices++ = made++;
          p.Source.data()[v] = k[c];
          std::memcpy(pos + 3 * v, &at[3 * size_t{k[c]}], 3 * sizeof(float));
          std::memcpy(nor + 3 * v, n, 3 * sizeof(float));
          if (p.Mapped) std::memcpy(p.Uv.data() + 2 * v, &uvAt[2 * size_t{k[c]}], 2 * sizeof(float));
          if (*skinned)
            JointsAndWeights(mesh, skeleton, k[c], p.Joints.data() + 4 * v,
                             p.Weights.data() + 4 * v);
        }
      }
      p.Vertices = made;
      p.Pos.Cut(3 * size_t{made});
      p.Nor.Cut(3 * size_t{made});
      p.Uv.Cut(2 * size_t{made});
      p.Joints.Cut(4 * size_t{made});
      p.Weights.Cut(4 * size_t{made});
      p.Source.Cut(made);
    }
    if (FPlanning) Keep(mesh, *skinned);
    return out;
  }

  // A vertex's position and texture coordinates as written.
  void WrittenPosition(const T3DPoint& position, float out[3]) const {
    const TVec3d o = Out(Vec(position));
    out[0] = static_cast<float>(Finite(o.X));
    out[1] = static_cast<float>(Finite(o.Y));
    out[2] = static_cast<float>(Finite(o.Z));
  }
  static void WrittenUv(const TGL3DSMesh& mesh, size_t v, float out[2]) {
    const TGLMap m = v < mesh.FMapping.size() ? mesh.FMapping[v] : TGLMap{};
    out[0] = static_cast<float>(Finite(m.TU));
    out[1] = static_cast<float>(Finite(1.0 - static_cast<double>(m.TV)));
  }

  // The first pass keeps the costly part of a mesh's arrays (TKeptMesh) for
  // the second as long as all kept take no more memory than three quarters
  // of the scene's own arrays and what the caller gave up (so the export's
  // peak stays near the load's); the second makes the rest of the arrays
  // from it (Restore), and those of the meshes not kept all over again.
  void Keep(const TGL3DSMesh& mesh, bool skinned) {
    size_t bytes = 0;
    for (size_t g = 0; g < FPrimitives; ++g) {
      const TPrimitiveArrays& p = FArrays[g];
      bytes += p.Nor.size() * sizeof(float) + p.Source.size() * sizeof(uint16_t) +
               p.Indices.size() * (NarrowIndices(p) ? sizeof(uint16_t) : sizeof(uint32_t));
    }
    if (FKeptBytes + bytes > FKeepBudget) return;
    TKeptMesh kept;
    kept.Skinned = skinned;
    for (size_t g = 0; g < FPrimitives; ++g) {
      const TPrimitiveArrays& p = FArrays[g];
      TKeptPrimitive& k = kept.Primitives.emplace_back();
      k.Material = p.Material;
      k.Mapped = p.Mapped;
      k.Nor.assign(p.Nor.data(), p.Nor.data() + p.Nor.size());
      k.Source.assign(p.Source.data(), p.Source.data() + p.Source.size());
      if (NarrowIndices(p)) {
        k.Narrow.resize(p.Indices.size());
        std::copy(p.Indices.data(), p.Indices.data() + p.Indices.size(), k.Narrow.data());
      } else {
        k.Wide.assign(p.Indices.data(), p.Indices.data() + p.Indices.size());
      }
    }
    FKeptBytes += bytes;
    FKeptMeshes.emplace(&mesh, std::move(kept));
  }

  // A kept mesh's arrays as the first pass made them.
  void Restore(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, const TKeptMesh& kept,
               bool* skinned) {
    const std::span<const T3DPoint> positions = ModelSpace(mesh);
    *skinned = kept.Skinned;
    FPrimitives = kept.Primitives.size();
    while (FArrays.size() < FPrimitives) FArrays.emplace_back();
    for (size_t g = 0; g < FPrimitives; ++g) {
      const TKeptPrimitive& k = kept.Primitives[g];
      TPrimitiveArrays& p = FArrays[g];
      const size_t n = k.Source.size();
      p.Material = k.Material;
      p.Mapped = k.Mapped;
      p.Vertices = n;
      p.Pos.Reset(3 * n);
      p.Nor.Reset(3 * n);
      p.Uv.Reset(k.Mapped ? 2 * n : 0);
      p.Joints.Reset(kept.Skinned ? 4 * n : 0);
      p.Weights.Reset(kept.Skinned ? 4 * n : 0);
      p.Source.Reset(0);
      std::copy(k.Nor.begin(), k.Nor.end(), p.Nor.data());
      for (size_t v = 0; v < n; ++v) {
        const size_t from = k.Source[v];
        WrittenPosition(positions[from], p.Pos.data() + 3 * v);
        if (k.Mapped) WrittenUv(mesh, from, p.Uv.data() + 2 * v);
        if (kept.Skinned)
          JointsAndWeights(mesh, skeleton, from, p.Joints.data() + 4 * v, p.Weights.data() + 4 * v);
      }
      p.Indices.Reset(k.Wide.empty() ? k.Narrow.size() : k.Wide.size());
      if (k.Wide.empty()) {
        std::copy(k.Narrow.begin(), k.Narrow.end(), p.Indices.data());
      } else {
        std::copy(k.Wide.begin(), k.Wide.end(), p.Indices.data());
      }
    }
  }

  // The mesh's written normals (MakeWrittenNormals), the costly part of its
  // arrays: made ahead (StartAhead) where they could be.
  const std::vector<float>& WrittenNormals(const TGL3DSMesh& mesh) {
    ComeTo(mesh);
    if (FNormals) FFreeWork.push_back(std::move(FNormals));
    if (!FAhead.empty() && FAhead.front().At == FPassAt) {
      FAhead.front().Done.get();
      FNormals = std::move(FAhead.front().Work);
      FAhead.pop_front();
    } else {
      FNormals = TakeWork();
      MakeWrittenNormals(FScene, mesh, FMirrored, *FNormals);
    }
    return FNormals->Written;
  }

  std::unique_ptr<TNormalsWork> TakeWork() {
    if (FFreeWork.empty()) return std::make_unique<TNormalsWork>();
    std::unique_ptr<TNormalsWork> work = std::move(FFreeWork.back());
    FFreeWork.pop_back();
    return work;
  }

  // The pass is at `mesh`: the normals made ahead for meshes passed without
  // arrays go, and those of the meshes that follow are started.
  void ComeTo(const TGL3DSMesh& mesh) {
    while (FPassAt < FPassOrder.size() && FPassOrder[FPassAt] != &mesh) ++FPassAt;
    while (!FAhead.empty() && FAhead.front().At < FPassAt) {
      FAhead.front().Done.wait();
      FFreeWork.push_back(std::move(FAhead.front().Work));
      FAhead.pop_front();
    }
    StartAhead();
  }

  // Starts making the normals of the next kAhead meshes the pass comes to,
  // each on a thread of its own, where they are not kept and are worth a
  // thread: the meshes' normals are then made while this one's arrays are,
  // and the machine's two cores never wait for each other.
  void StartAhead() {
    constexpr size_t kAhead = 2;
    constexpr int32_t kWorthAThread = 3 * 4096;  // corners
    if (std::thread::hardware_concurrency() < 2) return;
    size_t at = std::max(FPassAt + 1, FAhead.empty() ? 0 : FAhead.back().At + 1);
    for (; at <= FPassAt + kAhead && at < FPassOrder.size(); ++at) {
      const TGL3DSMesh* next = FPassOrder[at];
      if (next->FNumIndices < kWorthAThread || FKeptMeshes.count(next)) continue;
      std::unique_ptr<TNormalsWork> work = TakeWork();
      TNormalsWork* into = work.get();
      FAhead.push_back({at, std::move(work), std::async(std::launch::async, [this, next, into] {
                          MakeWrittenNormals(FScene, *next, FMirrored, *into);
                        })});
    }
  }

  // Waits for the normals made ahead that no mesh came to take, and gives
  // back the memory they were made in: the second pass makes the normals of
  // the meshes not kept only.
  void DropAhead() {
    for (TAhead& ahead : FAhead) ahead.Done.wait();
    FAhead.clear();
    FFreeWork.clear();
    FNormals.reset();
  }

  // What the scene's meshes' arrays take.
  size_t SceneArrayBytes() const {
    size_t bytes = 0;
    for (const TGL3DSMesh* mesh : FScene.FMesh) {
      if (!mesh) continue;
      const TGL3DSMesh& m = *mesh;
      bytes += m.FVertex.size() * sizeof(m.FVertex[0]) + m.FVNormal.size() * sizeof(m.FVNormal[0]) +
               m.FMapping.size() * sizeof(m.FMapping[0]) + m.FIndices.size() * sizeof(m.FIndices[0]) +
               m.FNormalIndices.size() * sizeof(m.FNormalIndices[0]) +
               m.FMatID.size() * sizeof(m.FMatID[0]) +
               m.FSmoothingGroup.size() * sizeof(m.FSmoothingGroup[0]);
    }
    return bytes;
  }

  // 65535 would be the primitive restart value of 16-bit indices.
  static bool NarrowIndices(const TPrimitiveArrays& p) { return p.Vertices < 65535; }

  void AddMesh(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton) {
    bool skinned = false;
    const std::vector<TPrimitiveArrays>& arrays = MeshArrays(mesh, skeleton, &skinned);
    if (FPrimitives == 0) return;
    const size_t firstView = FModel.bufferViews.size();
    tinygltf::Mesh out;
    out.name = Utf8(mesh.FName);
    for (size_t g = 0; g < FPrimitives; ++g) {
      const TPrimitiveArrays& p = arrays[g];
      tinygltf::Primitive primitive;
      primitive.mode = TINYGLTF_MODE_TRIANGLES;
      primitive.material = p.Material;
      constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
      constexpr int kVertices = TINYGLTF_TARGET_ARRAY_BUFFER;
      primitive.attributes["POSITION"] =
          AddPlanned(p.Pos, kFloat, TINYGLTF_TYPE_VEC3, 3, kVertices, true);
      primitive.attributes["NORMAL"] =
          AddPlanned(p.Nor, kFloat, TINYGLTF_TYPE_VEC3, 3, kVertices, false);
      if (p.Mapped)
        primitive.attributes["TEXCOORD_0"] =
            AddPlanned(p.Uv, kFloat, TINYGLTF_TYPE_VEC2, 2, kVertices, false);
      if (skinned) {
        primitive.attributes["JOINTS_0"] = AddPlanned(
            p.Joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 4, kVertices, false);
        primitive.attributes["WEIGHTS_0"] =
            AddPlanned(p.Weights, kFloat, TINYGLTF_TYPE_VEC4, 4, kVertices, false);
      }
      const bool narrow = NarrowIndices(p);
      primitive.indices = AddPlanned(
          p.Indices,
          narrow ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
          TINYGLTF_TYPE_SCALAR, 1, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, false,
          narrow ? sizeof(uint16_t) : sizeof(uint32_t));
      out.primitives.push_back(primitive);
    }
    FModel.meshes.push_back(out);
    FSources.push_back({firstView, [this, &mesh, skeleton](const TEmit& emit) {
                          EmitMesh(mesh, skeleton, emit);
                        }});
    FEmitted.push_back(&mesh);

    tinygltf::Node node;
    node.name = out.name;
    node.mesh = static_cast<int>(FModel.meshes.size() - 1);
    if (skinned) node.skin = SkinOf(*skeleton);
    FModel.nodes.push_back(node);
    FMeshNodes.push_back(static_cast<int>(FModel.nodes.size() - 1));
  }

  // The second pass over a mesh: its arrays made again and handed over in
  // the order AddMesh planned them.
  void EmitMesh(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, const TEmit& emit) {
    bool skinned = false;
    const std::vector<TPrimitiveArrays>& arrays = MeshArrays(mesh, skeleton, &skinned);
    auto all = [&](const auto& values) {
      emit(values.data(), values.size() * sizeof(values[0]));
    };
    std::vector<uint16_t>& narrow = FNarrow;
    for (size_t g = 0; g < FPrimitives; ++g) {
      const TPrimitiveArrays& p = arrays[g];
      all(p.Pos);
      all(p.Nor);
      if (p.Mapped) all(p.Uv);
      if (skinned) {
        all(p.Joints);
        all(p.Weights);
      }
      if (NarrowIndices(p)) {
        narrow.assign(p.Indices.data(), p.Indices.data() + p.Indices.size());
        all(narrow);
      } else {
        all(p.Indices);
      }
    }
  }

  // ---- skeletons

  void AddSkeleton(const TGLSkeleton& skeleton) {
    const std::vector<int32_t> parents = BoneParents(skeleton);
    std::vector<int> nodeOf(skeleton.FBone.size(), -1);
    std::vector<TBoneMotion> motions(skeleton.FBone.size());
    for (size_t i = 0; i < skeleton.FBone.size(); ++i) {
      const TGL3DSBone* bone = skeleton.FBone[i];
      if (!bone) continue;
      motions[i] = BoneMotion(skeleton, *bone);
      tinygltf::Node node;
      node.name = Utf8(bone->FName);
      const TBoneTransform& bind = motions[i].Bind;
      node.translation = {Finite(bind.Translation.X), Finite(bind.Translation.Y),
                          Finite(bind.Translation.Z)};
      node.rotation = {bind.Rotation.X, bind.Rotation.Y, bind.Rotation.Z, bind.Rotation.W};
      FModel.nodes.push_back(node);
      nodeOf[i] = static_cast<int>(FModel.nodes.size() - 1);
    }
    std::vector<int> roots;
    for (size_t i = 0; i < skeleton.FBone.size(); ++i) {
      if (nodeOf[i] < 0) continue;
      if (parents[i] >= 0 && nodeOf[static_cast<size_t>(parents[i])] >= 0) {
        FModel.nodes[static_cast<size_t>(nodeOf[static_cast<size_t>(parents[i])])]
            .children.push_back(nodeOf[i]);
      } else {
        roots.push_back(nodeOf[i]);
      }
    }
    const bool skin = &skeleton == SkinSkeleton(FScene) && FAnySkinned;
    // A skin's joints need one common root: several root bones, or the extra
    // joint of unbound vertices, go under a node of their own that never
    // moves.
    if (skin && (roots.size() > 1 || FNeedsUnbound)) {
      tinygltf::Node holder;
      holder.name = "skeleton";
      holder.children = roots;
      if (FNeedsUnbound) {
        tinygltf::Node unbound;
        unbound.name = "unbound";
        FModel.nodes.push_back(unbound);
        FUnboundNode = static_cast<int>(FModel.nodes.size() - 1);
        holder.children.push_back(FUnboundNode);
      }
      FModel.nodes.push_back(holder);
      roots = {static_cast<int>(FModel.nodes.size() - 1)};
    }
    FModel.scenes[0].nodes.insert(FModel.scenes[0].nodes.end(), roots.begin(), roots.end());
    if (skin) {
      FSkinSkeletonNodes = nodeOf;
      FJointOf.assign(nodeOf.size(), 0);
      uint16_t joint = 0;
      for (size_t i = 0; i < nodeOf.size(); ++i) {
        if (nodeOf[i] >= 0) FJointOf[i] = joint++;
      }
    }
    AddAnimation(skeleton, motions, nodeOf);
  }

  void AddAnimation(const TGLSkeleton& skeleton, const std::vector<TBoneMotion>& motions,
                    const std::vector<int>& nodeOf) {
    double first = 0, last = 0;
    if (!KeyFrameRange(skeleton, &first, &last)) return;
    // A MilkShape skeleton keeps its file's frame rate when the file has one (.ms3d).
    double seconds = skeleton.FBVHKeys || skeleton.FFrameTime > 0
                         ? skeleton.FFrameTime
                         : 1.0 / FOptions.MilkShapeFramesPerSecond;
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = FOptions.DefaultFrameTime;
    const double origin = std::min(1.0, first);

    tinygltf::Animation animation;
    animation.name = SystemNameUtf8(BaseName(skeleton.FName));
    std::map<std::vector<float>, int> inputs;  // shared key times
    auto channel = [&](int node, const char* path, const std::vector<float>& times,
                       const std::vector<float>& values, int type, size_t components) {
      auto it = inputs.find(times);
      if (it == inputs.end())
        it = inputs.emplace(times, AddFloats(times, TINYGLTF_TYPE_SCALAR, 1, true, 0)).first;
      tinygltf::AnimationSampler sampler;
      sampler.input = it->second;
      sampler.output = AddFloats(values, type, components, false, 0);
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel c;
      c.sampler = static_cast<int>(animation.samplers.size() - 1);
      c.target_node = node;
      c.target_path = path;
      animation.channels.push_back(c);
    };
    // Key times as floats must rise strictly; a key that would not (frames
    // closer than a float can tell apart) is left out.
    auto time = [&](double frame) { return static_cast<float>((frame - origin) * seconds); };
    // glTF times are 32-bit floats; a time beyond them would be written as
    // null.
    if (!std::isfinite(time(last))) {
      char numbers[128];
      std::snprintf(numbers, sizeof numbers, "(its last key at frame %g, %g seconds a frame)", last,
                    seconds);
      throw ModelError("FormatError", "the animation of \"" + BaseName(skeleton.FName) +
                                          "\" lasts longer than glTF's key times can hold " +
                                          numbers);
    }
    for (size_t i = 0; i < motions.size(); ++i) {
      if (nodeOf[i] < 0) continue;
      std::vector<float> times, values;
      for (const TTranslationKey& key : motions[i].Translation) {
        if (!times.empty() && !(time(key.Frame) > times.back())) continue;
        times.push_back(time(key.Frame));
        values.insert(values.end(), {static_cast<float>(Finite(key.Value.X)),
                                     static_cast<float>(Finite(key.Value.Y)),
                                     static_cast<float>(Finite(key.Value.Z))});
      }
      if (!times.empty()) channel(nodeOf[i], "translation", times, values, TINYGLTF_TYPE_VEC3, 3);
      times.clear();
      values.clear();
      for (const TRotationKey& key : motions[i].Rotation) {
        if (!times.empty() && !(time(key.Frame) > times.back())) continue;
        times.push_back(time(key.Frame));
        values.insert(values.end(),
                      {static_cast<float>(key.Value.X), static_cast<float>(key.Value.Y),
                       static_cast<float>(key.Value.Z), static_cast<float>(key.Value.W)});
      }
      if (!times.empty()) channel(nodeOf[i], "rotation", times, values, TINYGLTF_TYPE_VEC4, 4);
    }
    if (!animation.channels.empty()) FModel.animations.push_back(animation);
  }

  // Whether any mesh is skinned, and whether one of those has vertices bound
  // to no bone as well.
  void ScanBindings(const TGLSkeleton* skeleton) {
    const size_t meshes =
        std::min(FScene.FMesh.size(), static_cast<size_t>(std::max(FScene.FNumMeshes, 0)));
    for (size_t i = 0; i < meshes; ++i) {
      const TGL3DSMesh* mesh = FScene.FMesh[i];
      if (!mesh) continue;
      bool bound = false, unbound = false;
      const size_t vertices = std::min(mesh->FVertex.size(), static_cast<size_t>(std::max(mesh->FNumVertex, 0)));
      for (size_t j = 0; j < vertices; ++j) {
        int32_t b;
        (BoundBone(*mesh, skeleton, j, &b) ? bound : unbound) = true;
      }
      FAnySkinned |= bound;
      FNeedsUnbound |= bound && unbound;
    }
  }

  // JOINTS_0 and WEIGHTS_0 of one vertex of a skinned mesh: the bones the
  // vertex follows with their shares (up to four, VertexInfluences), or the
  // unbound joint alone for a vertex bound to no bone.
  void JointsAndWeights(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex,
                        uint16_t joints[4], float weights[4]) const {
    int32_t bones[4];
    float shares[4];
    const int n = VertexInfluences(mesh, skeleton, vertex, bones, shares);
    if (n == 0) {
      joints[0] = static_cast<uint16_t>(UnboundJoint());
      weights[0] = 1.0f;
      for (int i = 1; i < 4; ++i) {
        joints[i] = 0;
        weights[i] = 0.0f;
      }
      return;
    }
    for (int i = 0; i < 4; ++i) {
      joints[i] = static_cast<uint16_t>(i < n ? FJointOf[static_cast<size_t>(bones[i])] : 0);
      weights[i] = i < n ? shares[i] : 0.0f;
    }
  }

  int UnboundJoint() const {
    int joint = 0;
    for (int n : FSkinSkeletonNodes) joint += n >= 0 ? 1 : 0;
    return joint;
  }

  // The skin of the skinning set-up's skeleton, made once every mesh is
  // known (the extra joint may come with any of them).
  int SkinOf(const TGLSkeleton& skeleton) {
    if (FSkin < 0) {
      FModel.skins.emplace_back();
      FSkin = static_cast<int>(FModel.skins.size() - 1);
      FSkinBind = BindPose(skeleton);
    }
    return FSkin;
  }

  // Fills the skin's joints and inverse bind matrices; after every mesh.
  void FinishSkin() {
    if (FSkin < 0) return;
    tinygltf::Skin& skin = FModel.skins[static_cast<size_t>(FSkin)];
    std::vector<float> inverse;
    auto push = [&](const CLSMatrix* m) {
      if (!m) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        inverse.insert(inverse.end(), identity, identity + 16);
        return;
      }
      // Rigid inverse: transpose of the rotation, rotated negative translation.
      const float* a = m->m_Matrix;
      float r[16] = {a[0], a[4], a[8], 0, a[1], a[5], a[9], 0, a[2], a[6], a[10], 0, 0, 0, 0, 1};
      for (int row = 0; row < 3; ++row) {
        r[12 + row] = static_cast<float>(
            -(static_cast<double>(r[row]) * a[12] + static_cast<double>(r[4 + row]) * a[13] +
              static_cast<double>(r[8 + row]) * a[14]));
      }
      inverse.insert(inverse.end(), r, r + 16);
    };
    for (size_t i = 0; i < FSkinSkeletonNodes.size(); ++i) {
      if (FSkinSkeletonNodes[i] < 0) continue;
      skin.joints.push_back(FSkinSkeletonNodes[i]);
      push(&FSkinBind[i]);
    }
    if (FUnboundNode >= 0) {
      skin.joints.push_back(FUnboundNode);
      push(nullptr);
    }
    skin.inverseBindMatrices = AddFloats(inverse, TINYGLTF_TYPE_MAT4, 16, false, 0);
  }

  const TGLTall3DSMesh& FScene;
  const TGltfOptions& FOptions;
  const bool FMirrored;
  tinygltf::Model FModel;
  size_t FBufferLength = 0;           // the buffer's bytes, as planned
  std::vector<TViewSource> FSources;  // what fills the views, in their order
  // The arrays of the mesh at hand: its first FPrimitives entries.
  std::vector<TPrimitiveArrays> FArrays;
  size_t FPrimitives = 0;
  std::vector<std::vector<uint32_t>> FGroupFaces;
  std::vector<uint16_t> FNarrow;
  bool FPlanning = false;
  size_t FWarnings = 0;  // the export's own
  std::unordered_map<const TGL3DSMesh*, TKeptMesh> FKeptMeshes;
  size_t FKeptBytes = 0, FKeepBudget = 0;
  std::unique_ptr<TNormalsWork> FNormals;  // the mesh at hand's written normals
  std::vector<std::unique_ptr<TNormalsWork>> FFreeWork;
  std::vector<const TGL3DSMesh*> FEmitted;    // the meshes the second pass makes, in order
  std::vector<const TGL3DSMesh*> FPassOrder;  // the meshes the pass at hand comes to
  size_t FPassAt = 0;                         // where in it the pass is
  // Written normals on their way, for the meshes at those places in
  // FPassOrder, in its order.
  struct TAhead {
    size_t At;
    std::unique_ptr<TNormalsWork> Work;  // what they are made in
    std::future<void> Done;
  };
  std::deque<TAhead> FAhead;
  std::vector<T3DPoint> FPlaced;  // its vertices in model space, where bones place them
  std::vector<float> FVertexAt, FVertexUv;  // its vertices' positions and coordinates as written
  std::map<size_t, int> FMaterials;
  std::map<int, int> FTextures;  // image index -> texture
  const TImagePlace FImagePlace;
  const std::string FBesidePrefix;
  TGltfImages FImages;
  std::vector<int> FMeshNodes;
  std::vector<int> FSkinSkeletonNodes;  // node of each bone of the skin skeleton, -1 for none
  std::vector<uint16_t> FJointOf;       // joint of each such bone
  std::vector<CLSMatrix> FSkinBind;
  int FSkin = -1;
  int FUnboundNode = -1;
  bool FAnySkinned = false;
  bool FNeedsUnbound = false;
};

}  // namespace

size_t ReleaseArraysGltfDoesNotRead(TGLTall3DSMesh& scene) {
  const bool smoothed = !KeepsStoredNormals(scene);
  size_t bytes = 0;
  auto release = [&bytes](auto& array) {
    bytes += array.capacity() * sizeof(array[0]);
    std::remove_reference_t<decltype(array)>().swap(array);
  };
  for (TGL3DSMesh* mesh : scene.FMesh) {
    if (!mesh) continue;
    release(mesh->FaceNormal);
    if (smoothed) {
      release(mesh->FVNormal);
      release(mesh->FNormalIndices);
    }
  }
  return bytes;
}

std::string SaveGltfToBytes(const TGLTall3DSMesh& scene, const TGltfOptions& options) {
  TGltfBuilder builder(scene, options,
                       options.Binary ? TImagePlace::InBuffer : TImagePlace::DataUri);
  builder.Plan();
  std::string bytes;
  TStringSink sink(bytes);
  builder.Write(sink);
  return bytes;
}

void SaveGltfToFile(const TGLTall3DSMesh& scene, const std::string& fileName,
                    const TGltfOptions& options) {
  // A .gltf's images are files beside it, named after it ("jeep.floor.png"),
  // so that they travel with it and never take the name of a file the user
  // keeps there; on standard output, where nothing is beside it, they are
  // inline.
  const bool beside = !options.Binary && fileName != "-";
  const std::filesystem::path out(fileName);
  const std::u8string stem = out.stem().u8string();
  TGltfBuilder builder(scene, options,
                       options.Binary ? TImagePlace::InBuffer
                       : beside       ? TImagePlace::Beside
                                      : TImagePlace::DataUri,
                       std::string(stem.begin(), stem.end()) + ".");
  builder.Plan();
  TOutputFile file(fileName);
  if (beside) {
    for (const TGltfImage& image : builder.Images().Images) {
      const std::string utf8 = builder.BesideName(image);
      const std::string name =
          (out.parent_path() / std::filesystem::path(std::u8string(utf8.begin(), utf8.end())))
              .string();
      WriteOutputFile(name, std::string_view(reinterpret_cast<const char*>(image.Bytes.data()),
                                             image.Bytes.size()));
    }
  }
  TFileSink sink(file);
  builder.Write(sink);
  sink.Flush();
  file.Commit();
}

bool GlbHolds(uint64_t jsonBytes, uint64_t binaryBytes) {
  // Header, two chunk headers, each chunk padded to 4 bytes.
  const uint64_t total = 12 + 8 + (jsonBytes + 3) / 4 * 4 + 8 + (binaryBytes + 3) / 4 * 4;
  return jsonBytes <= UINT32_MAX && binaryBytes <= UINT32_MAX && total <= UINT32_MAX;
}
