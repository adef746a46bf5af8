// Reader of MilkShape 3D ASCII text files (".txt"): meshes and materials.
//
// The text is scanned line by line for section headers ("Meshes: ",
// "Materials: ", "Bones: ", spelled exactly and starting at the first
// character); each section consumes a fixed sequence of lines, and every other
// line is skipped. This pass only counts the bones: when the file declares
// any, LoadMSAFromFile has a new skeleton read the same file (its frame and
// bone sections) and then binds the vertices to it with InitSkin.
//
// Lines and fields are views into the bytes in memory; counts are
// checked before anything is sized from them, so a damaged count fails where
// its lines run out without first reserving memory the file could never fill.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "modellib/checked.h"
#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/fields.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/numbers.h"
#include "modellib/io/sections.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

constexpr std::string_view kMeshes = "Meshes: ";
constexpr std::string_view kMaterials = "Materials: ";
constexpr std::string_view kBones = "Bones: ";

// The least bytes a well-formed item takes in the file, line ends included:
// n plain fields need n characters and n - 1 separators.
constexpr size_t kMeshBytes = 4;       // mesh line, three counts
constexpr size_t kVertexBytes = 14;    // seven fields
constexpr size_t kNormalBytes = 6;     // three fields
constexpr size_t kTriangleBytes = 14;  // seven fields
constexpr size_t kMaterialBytes = 9;   // nine lines

std::string NameOf(std::string_view line) {
  return ReplaceAll(line, "\"", "");
}

// An entry of an array sized by Plausible, grown when the count was larger
// than the text could hold (the reading fails before long in that case).
template <typename Array>
auto& Entry(Array& items, size_t index) {
  if (index >= items.size()) items.resize(index + 1);
  return items[index];
}

class TMsaMeshReader {
 public:
  TMsaMeshReader(TGLTall3DSMesh& scene, std::string_view text) : FScene(scene), FLines(text) {}

  // Whether a mesh section replaced the scene's meshes.
  bool MeshesRead() const { return FMeshesRead; }

  void Read() {
    try {
      std::string_view line;
      while (FLines.NextCandidate(line)) {
        // A section leaves its last consumed line as the current line, which
        // the later tests of the same round then see.
        if (IsHeader(line, kMeshes)) line = ReadMeshes(line);
        if (IsHeader(line, kMaterials)) line = ReadMaterials(line);
        if (IsHeader(line, kBones) && HeaderCount(line, kBones) >= 1) FScene.FLoadSkeleton = true;
      }
    } catch (ModelError& error) {
      if (!error.Line) error.AtLine(FLines.LineNumber());
      throw;
    }
  }

 private:
  std::string_view ReadMeshes(std::string_view header) {
    const int32_t M = HeaderCount(header, kMeshes);
    FMeshesRead = true;
    const size_t plausible = Plausible(M, FLines.RemainingBytes(), kMeshBytes);
    FScene.FNumMeshes = M;
    FScene.FMesh.assign(plausible, nullptr);
    FScene.FRenderOrder.assign(plausible, 0);
    std::string_view line = header;
    for (int32_t i = 0; i < M; ++i) {
      auto* mesh = new TGL3DSMesh(&FScene);
      Entry(FScene.FMesh, size_t(i)) = mesh;
      Entry(FScene.FRenderOrder, size_t(i)) = i;
      line = ReadMesh(*mesh);
    }
    return line;
  }

  std::string_view ReadMesh(TGL3DSMesh& mesh) {
    // Mesh line: "name" flags material, one blank between each.
    std::string_view line = FLines.Next();
    const int64_t blank = FindChar(' ', line);
    mesh.FName = NameOf(CopyText(line, 0, blank - 1));
    std::string rest = NameOf(line);
    DeleteText(rest, 1, FindChar(' ', rest));
    DeleteText(rest, 1, FindChar(' ', rest));
    const int32_t m = ParseInt(rest);
    mesh.FMatName.assign(1, m == -1 ? std::string() : IntToText(m));

    line = FLines.Next();
    const int32_t V = CountValue(line);
    mesh.FNumVertex = V;
    const size_t vertices = Plausible(V, FLines.RemainingBytes(), kVertexBytes);
    mesh.FVertex.assign(vertices, T3DPoint{});
    mesh.FMapping.assign(vertices, TGLMap{});
    mesh.FBoneID.assign(vertices, 0);
    for (size_t k = 0; k < size_t(V); ++k) {
      line = FLines.Next();
      FFields.Reset(line);
      T3DPoint& p = Entry(mesh.FVertex, k);
      p.X = ParseFloat32(FFields[1]);
      p.Y = ParseFloat32(FFields[2]);
      p.Z = ParseFloat32(FFields[3]);
      TGLMap& t = Entry(mesh.FMapping, k);
      t.TU = ParseFloat32(FFields[4]);
      t.TV = static_cast<float>(1.0L - ParseFloat32(FFields[5]));
      Entry(mesh.FBoneID, k) = ParseInt(FFields[6]);
    }

    line = FLines.Next();
    const int32_t N = CountValue(line);
    mesh.FVNormal.assign(Plausible(N, FLines.RemainingBytes(), kNormalBytes), T3DPoint{});
    for (size_t k = 0; k < size_t(N); ++k) {
      line = FLines.Next();
      FFields.Reset(line);
      T3DPoint& n = Entry(mesh.FVNormal, k);
      n.X = ParseFloat32(FFields[0]);
      n.Y = ParseFloat32(FFields[1]);
      n.Z = ParseFloat32(FFields[2]);
    }

    line = FLines.Next();
    const int32_t T = CountValue(line);
    mesh.FNumIndices = CheckedMul<int32_t>(T, 3);
    const size_t corners = 3 * Plausible(T, FLines.RemainingBytes(), kTriangleBytes);
    mesh.FIndices.assign(corners, 0);
    mesh.FNormalIndices.assign(corners, 0);
    for (size_t t = 0; t < size_t(T); ++t) {
      line = FLines.Next();
      FFields.Reset(line);
      for (size_t j = 0; j < 3; ++j)
        Entry(mesh.FIndices, 3 * t + j) = CheckedCast<uint16_t>(ParseInt(FFields[1 + j]));
      for (size_t j = 0; j < 3; ++j)
        Entry(mesh.FNormalIndices, 3 * t + j) = CheckedCast<uint16_t>(ParseInt(FFields[4 + j]));
    }
    // Faces of a mesh without material (index -1) are drawn with the
    // current state; any other index must name a material, which the scan's
    // end checks.
    if (T > 0) mesh.FMatID.assign(size_t(T), m == -1 ? kNoMaterial : CheckedCast<uint16_t>(m));
    return line;
  }

  std::string_view ReadMaterials(std::string_view header) {
    const int32_t N = HeaderCount(header, kMaterials);
    const size_t entries = size_t(N) + 1;  // the last stays empty
    FScene.FMaterial.assign(Plausible(N, FLines.RemainingBytes(), kMaterialBytes) + 1, nullptr);
    FScene.FNumMaterials = N;
    std::string_view line = header;
    for (int32_t j = 0; j < N; ++j) {
      auto* material = new TGL3DSMaterial(&FScene);
      Entry(FScene.FMaterial, size_t(j)) = material;
      material->FName = NameOf(FLines.Next());

      FFields.Reset(FLines.Next());
      material->FIsAmbient = false;
      material->FAmbR = ParseFloat32(FFields[0]);
      material->FAmbG = ParseFloat32(FFields[1]);
      material->FAmbB = ParseFloat32(FFields[2]);
      material->FIsAmbient = material->FAmbR != 0;

      FFields.Reset(FLines.Next());
      material->FIsDiffuse = false;
      material->FDifR = ParseFloat32(FFields[0]);
      material->FDifG = ParseFloat32(FFields[1]);
      material->FDifB = ParseFloat32(FFields[2]);
      material->FTransparency = ParseFloat32(FFields[3]);
      material->FIsDiffuse = material->FDifR != 0;

      FFields.Reset(FLines.Next());
      material->FIsSpecular = false;
      material->FSpcR = ParseFloat32(FFields[0]);
      material->FSpcG = ParseFloat32(FFields[1]);
      material->FSpcB = ParseFloat32(FFields[2]);
      material->FIsSpecular = material->FSpcR != 0;

      FLines.Next();  // emissive colour
      FLines.Next();  // shininess
      material->FBumpMapStrength = ParseFloat32(FLines.Next());
      material->FFileName = NameOf(FLines.Next());
      if (!material->FFileName.empty()) material->FHasTextureMap = true;
      line = FLines.Next();
      material->FBumpMapFileName = NameOf(line);
      if (!material->FBumpMapFileName.empty()) material->FHasBumpMap = true;
    }
    if (FScene.FMaterial.size() < entries) FScene.FMaterial.resize(entries, nullptr);
    return line;
  }

  TGLTall3DSMesh& FScene;
  TSectionLines FLines;
  TLineFields FFields;
  bool FMeshesRead = false;
};

// The mesh pass and the steps after it, on the whole text.
void ReadMsaText(TGLTall3DSMesh& scene, std::string_view text) {
  scene.FLoadSkeleton = false;
  TMsaMeshReader reader(scene, text);
  reader.Read();

  // Material names of the meshes this file gave. Every index other than -1
  // must name a material read from the file; the text "0" stays as it is.
  const size_t meshes =
      reader.MeshesRead()
          ? std::min<size_t>(static_cast<size_t>(std::max(scene.FNumMeshes, 0)), scene.FMesh.size())
          : 0;
  for (size_t i = 0; i < meshes; ++i) {
    TGL3DSMesh* mesh = scene.FMesh[i];
    if (!mesh || mesh->FMatName.empty() || mesh->FMatName[0].empty()) continue;
    const int32_t k = ParseInt(mesh->FMatName[0]);
    if (k < 0 || k >= scene.FNumMaterials || !At(scene.FMaterial, k)) throw RangeError();
    if (mesh->FMatName[0] != "0") mesh->FMatName[0] = scene.FMaterial[size_t(k)]->FName;
  }
  // The file carries vertex normals only; the renderer wants one per face.
  for (size_t i = 0; i < meshes; ++i) {
    if (scene.FMesh[i] && scene.FMesh[i]->FNumIndices > 0) scene.FMesh[i]->CalcFaceNormals();
  }
  scene.CalculateSize();
  scene.CalculateRenderOrder();
  const size_t materials = std::min<size_t>(static_cast<size_t>(std::max(scene.FNumMaterials, 0)),
                                            scene.FMaterial.size());
  for (size_t j = 0; j < materials; ++j) {
    if (scene.FMaterial[j]) scene.FMaterial[j]->UpdateTexture();
  }
}

}  // namespace

void TGLTall3DSMesh::LoadMSAFromFile(const std::string& FileName) {
  FType = MeshMSA;
  const TByteBuffer file = FileBytes(FileName);
  ReadMsaText(*this, file.Text());
  if (!FLoadSkeleton) return;
  FNumSkeletons = CheckedAdd<int32_t>(FNumSkeletons, 1);
  FSkeleton.resize(static_cast<size_t>(FNumSkeletons), nullptr);
  auto* skeleton = new TGLSkeleton(this);
  FSkeleton.back() = skeleton;
  // The skeleton reads the file the scene's name names. When that is the
  // file just read (the way LoadFromFile comes here), it gets the bytes
  // already in memory instead of reading the file a second time.
  if (FName == FileName && FileEnding(FName) == ".txt") {
    skeleton->FName = FName;
    skeleton->LoadMSAFromBytes(file.Bytes());
  } else {
    skeleton->LoadFromFile(FName);
  }
  InitSkin();
}

void TGLTall3DSMesh::LoadMSAFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadMSAFromBytes(AsBytes(text));
}

void TGLTall3DSMesh::LoadMSAFromBytes(std::span<const uint8_t> Bytes) {
  ReadMsaText(*this, AsText(Bytes));
}
