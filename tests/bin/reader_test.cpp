// The ".bin" reader on files built in code: the layout, its odd corners, and
// damaged data (bad counts, bad indices, every truncation of a valid file).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "tests/support/bin_file.h"

namespace {

// A scene that already holds an earlier load, so each case shows what the
// reader replaces and what it leaves.
std::unique_ptr<TGLTall3DSMesh> SceneWithEarlierLoad() {
  // The mesh and material are created with the scene as owner before they go into its lists; the
  // shared check after each read case counts these two among the scene's components after a load
  // replaces the lists.
  auto scene = std::make_unique<TGLTall3DSMesh>();
  auto* mesh = new TGL3DSMesh(scene.get());
  mesh->FName = "earlier";
  scene->FMesh = {mesh};
  scene->FRenderOrder = {0};
  scene->FNumMeshes = 1;
  auto* material = new TGL3DSMaterial(scene.get());
  material->FName = "earlier";
  scene->FMaterial = {material};
  scene->FNumMaterials = 1;
  scene->FMinimum = {-5, -5, -5};
  scene->FMaximum = {5, 5, 5};
  return scene;
}

// Reads through a stream over the whole byte string and lets the reader's errors reach the caller.
void Load(TGLTall3DSMesh& scene, const std::string& bytes) {
  TByteStream stream(bytes);
  scene.LoadBinFromStream(stream);
}

TEST(BinReader, IgnoresStreamsWithoutTheMark) {
  // Streams that do not begin with the exact lowercase mark "nsk" are ignored without an error:
  // those that are too short, have the wrong case or hold the mark past byte 0.
  for (std::string bytes : {"", "n", "ns", "nsK", "NSK", "xnsk", "bin\x01\x00\x00\x00"}) {
    auto scene = SceneWithEarlierLoad();
    TByteStream stream(bytes);
    EXPECT_NO_THROW(scene->LoadBinFromStream(stream)) << bytes;
    EXPECT_EQ(scene->FNumMeshes, 1);
    ASSERT_EQ(scene->FMesh.size(), 1u);
    EXPECT_EQ(scene->FMesh[0]->FName, "earlier");
    EXPECT_EQ(scene->FMaterial[0]->FName, "earlier");
    EXPECT_EQ(scene->FMinimum, (T3DPoint{-5, -5, -5}));  // no post-processing either
    EXPECT_EQ(scene->FType, 0);
  }
}

// One well-formed file and the checks run on the scene it loads into; the loop below adds the
// checks that every case shares.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::function<void(const TGLTall3DSMesh&)> Check;
};

TEST(BinReader, ReadsTheLayout) {
  TBinMesh unnamed = TriangleMesh("");
  TBinFile noNameBytes = TBinFile::Of({unnamed}, {});

  // A mesh name of length -7: no name bytes follow.
  std::string negativeName = noNameBytes.Bytes();
  // Bytes 7 to 10 hold the mesh name length, after the 3-byte mark and the 4-byte mesh count. With
  // a name of length 0 no name bytes follow, so writing -7 there leaves the rest of the file in
  // place.
  negativeName.replace(7, 4, TBinFile().I32(-7).Bytes());

  TBinMesh uv = TriangleMesh();
  uv.Vertices[1].TU = 0.75f;
  uv.Vertices[1].TV = 0.25f;
  uv.Vertices[1].Bone = 12;

  TBinMesh fiveNormals;
  fiveNormals.Vertices.resize(5);
  // The stored normal count is 0, yet five normals are written, one per vertex.
  fiveNormals.NormalCount = 0;
  for (int k = 0; k < 5; ++k) fiveNormals.Normals.push_back({float(k), 0, 0});
  TBinMesh manyNormals = fiveNormals;
  manyNormals.NormalCount = 100000;

  TBinMesh seven = TriangleMesh();
  // Seven pairs of vertex and normal index make 7 / 3 = 2 whole faces, so two face materials
  // follow, and the seventh pair belongs to no face.
  seven.Pairs = {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {1, 1}, {0, 0}, {1, 2}};
  seven.FaceMaterials = {1, 65535};

  TBinMaterial shortTexture;
  shortTexture.TextureLength = 1;  // and no name byte: the bump length comes next
  shortTexture.Bump = "bumpy.bmp";
  TBinMaterial lengthZero;
  lengthZero.TextureLength = 0;
  lengthZero.BumpLength = -3;
  TBinMaterial named;
  named.Name = "x";  // the no-name rule is for file names only
  // A byte above 0x7F that must come back unchanged.
  named.Texture = "t\xE9xture.bmp";
  named.Bump = "b2";

  TBinMesh superseded = TriangleMesh();
  // The per-face list {3} replaces MeshMaterial 7. noFaces has two pairs, fewer than one face, so
  // it gets no per-face entries, and its MeshMaterial 9 is not used either.
  superseded.MeshMaterial = 7;
  superseded.FaceMaterials = {3};
  TBinMesh noFaces = TriangleMesh();
  noFaces.MeshMaterial = 9;
  noFaces.Pairs = {{0, 0}, {1, 1}};

  const ReadCase cases[] = {
      {"empty scene", TBinFile::Of({}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMeshes, 0);
         EXPECT_TRUE(s.FMesh.empty());
         EXPECT_TRUE(s.FRenderOrder.empty());
         EXPECT_EQ(s.FNumMaterials, 0);
         EXPECT_TRUE(s.FMaterial.empty());
         EXPECT_EQ(s.FMinimum, T3DPoint{});  // the bounds were recomputed
         EXPECT_EQ(s.FMaximum, T3DPoint{});
       }},
      {"mesh name of length 0", noNameBytes.Bytes(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FName, "");
         EXPECT_EQ(s.FMesh[0]->FNumVertex, 3);
       }},
      {"mesh name of negative length", negativeName,
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FName, "");
         EXPECT_EQ(s.FMesh[0]->FNumIndices, 3);
       }},
      {"texture coordinates unchanged, bone index kept", TBinFile::Of({uv}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FMapping[1], (TGLMap{0.75f, 0.25f}));
         EXPECT_EQ(m.FBoneID, (std::vector<int32_t>{0, 12, -1}));
         EXPECT_EQ(m.FVertex[1], (T3DPoint{1, 0, 0}));
       }},
      {"normal count 0 still reads one normal per vertex", TBinFile::Of({fiveNormals}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FMesh[0]->FVNormal.size(), 5u);
         EXPECT_EQ(s.FMesh[0]->FVNormal[4], (T3DPoint{4, 0, 0}));
         EXPECT_EQ(s.FNumMaterials, 0);  // the count after the normals was found
       }},
      {"a large normal count is ignored too", TBinFile::Of({manyNormals}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMesh[0]->FVNormal.size(), 5u); }},
      {"index count 7", TBinFile::Of({seven}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FNumIndices, 7);
         EXPECT_EQ(m.FIndices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0, 1}));
         // The normal indices are the second halves of the pairs, so the last one is 2 where the
         // vertex index is 1.
         EXPECT_EQ(m.FNormalIndices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0, 2}));
         EXPECT_EQ(m.FMatID, (std::vector<uint16_t>{1, 65535}));
         // There is one face normal per whole face, so the seventh index adds none.
         EXPECT_EQ(m.FaceNormal.size(), 2u);
       }},
      {"texture name lengths 0 and 1 mean no name",
       TBinFile::Of({}, {shortTexture, lengthZero}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMaterials, 2);
         const TGL3DSMaterial& a = *s.FMaterial[0];
         EXPECT_FALSE(a.FHasTextureMap);
         EXPECT_EQ(a.FFileName, "");
         EXPECT_TRUE(a.FHasBumpMap);
         EXPECT_EQ(a.FBumpMapFileName, "bumpy.bmp");
         EXPECT_EQ(a.FBumpMapStrength, 0.5f);
         EXPECT_FALSE(s.FMaterial[1]->FHasTextureMap);
         EXPECT_FALSE(s.FMaterial[1]->FHasBumpMap);
         EXPECT_EQ(s.FMaterial[1]->FName, "material");
       }},
      {"material fields", TBinFile::Of({}, {named}).Bytes(),
       [&named](const TGLTall3DSMesh& s) {
         const TGL3DSMaterial& m = *s.FMaterial[0];
         EXPECT_EQ(m.FName, "x");
         EXPECT_EQ(m.FFileName, "t\xE9xture.bmp");
         EXPECT_TRUE(m.FHasTextureMap);
         EXPECT_EQ(m.FBumpMapFileName, "b2");
         const float got[10] = {m.FAmbR, m.FAmbG,         m.FAmbB, m.FDifR, m.FDifG,
                                m.FDifB, m.FTransparency, m.FSpcR, m.FSpcG, m.FSpcB};
         for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], named.Colours[i]) << i;
         // Non-zero colours do not make the material pick them.
         EXPECT_FALSE(m.FIsAmbient);
         EXPECT_FALSE(m.FIsDiffuse);
         EXPECT_FALSE(m.FIsSpecular);
         EXPECT_FALSE(m.FHasMaterial);
       }},
      {"per-face material indices supersede the mesh's",
       TBinFile::Of({superseded, noFaces}, {}).Bytes(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FMatID, (std::vector<uint16_t>{3}));
         EXPECT_TRUE(s.FMesh[1]->FMatID.empty());  // fewer than 3 indices
         EXPECT_TRUE(s.FMesh[0]->FMatName.empty());
       }},
      {"bytes after the last material are ignored",
       TBinFile::Of({TriangleMesh()}, {TBinMaterial{}}).Raw("trailing junk").Bytes(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FNumMaterials, 1);
       }},
  };
  // Each case loads into a fresh scene. A thrown ModelError is reported as a failure and skips
  // that case's checks, so the remaining cases still run.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto scene = SceneWithEarlierLoad();
    try {
      Load(*scene, c.Bytes);
    } catch (const ModelError& e) {
      ADD_FAILURE() << e.TypeName() << ": " << e.Message();
      continue;
    }
    c.Check(*scene);
    // Every load replaces the lists and leaves the identity order (all opaque here).
    EXPECT_EQ(scene->FMesh.size(), static_cast<size_t>(scene->FNumMeshes));
    EXPECT_EQ(scene->FMaterial.size(), static_cast<size_t>(scene->FNumMaterials));
    // No material is transparent here, so the render order is 0, 1, and so on up to the mesh
    // count.
    std::vector<int32_t> identity(scene->FNumMeshes);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(scene->FRenderOrder, identity);
    // The earlier load's objects left the lists but are still owned.
    EXPECT_EQ(scene->Components().size(), 2 + scene->FMesh.size() + scene->FMaterial.size());
  }
}

TEST(BinReader, PostProcessesTheScene) {
  TBinMesh opaque = TriangleMesh("opaque");
  for (TBinVertex& v : opaque.Vertices) v.Z = 2;
  // No face uses this vertex, and the expected bounds leave out its 50s: only face corners count
  // toward them.
  opaque.Vertices.push_back({50, 50, 50, 0, 0, -1});  // used by no face
  opaque.Normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  opaque.FaceMaterials = {0};
  TBinMesh glass = TriangleMesh("glass");
  glass.Vertices[0].X = -3;
  glass.FaceMaterials = {1};
  TBinMaterial clear;
  clear.Colours[6] = 0.5f;  // transparency
  clear.Texture = "glass.bmp";

  auto scene = SceneWithEarlierLoad();
  TByteStream stream(TBinFile::Of({glass, opaque}, {TBinMaterial{}, clear}).Bytes());
  stream.SetPosition(20);  // the whole stream is read whatever its position
  scene->LoadBinFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());

  // Mesh 1, the opaque one, comes first. Mesh 0, the glass with material 1 at transparency 0.5,
  // comes last.
  EXPECT_EQ(scene->FRenderOrder, (std::vector<int32_t>{1, 0}));  // transparent last
  // The minimum x of -3 comes from glass's first vertex, and the maximum z of 2 comes from the
  // opaque mesh, not from its unused vertex at 50.
  EXPECT_EQ(scene->FMinimum, (T3DPoint{-3, 0, 0}));
  EXPECT_EQ(scene->FMaximum, (T3DPoint{1, 1, 2}));
  const TGL3DSMesh& m = *scene->FMesh[1];
  EXPECT_EQ(m.FMinimum, (T3DPoint{0, 0, 2}));
  // Face normals come from the corners; the file's vertex normals stay.
  EXPECT_EQ(m.FaceNormal, (std::vector<T3DPoint>{{0, 0, -1}}));
  // Vertex 3 is in no face and still keeps the normal from the file.
  EXPECT_EQ(m.FVNormal[3], (T3DPoint{1, 1, 1}));
  EXPECT_EQ(m.FVNormal[0], (T3DPoint{1, 0, 0}));
}

// A damaged file and where the reader must notice it.
struct Damage {
  std::string Bytes;
  // The byte offset the error must report, which is that of the bad count or index field, or none
  // when the value is refused after the file is read.
  std::optional<int64_t> Offset;
};

struct ErrorCase {
  const char* Name;
  const char* Type;
  std::function<Damage()> Build;
};

TEST(BinReader, RefusesBadCountsAndIndices) {
  // Enough zero bytes that only the count under test can be at fault.
  const std::string padding(64, '\0');
  const ErrorCase cases[] = {
      {"negative mesh count", "RangeError",
       [&] {
         // Offset 3 is the mesh count, right after the 3-byte mark.
         return Damage{TBinFile().Raw("nsk").I32(-1).Raw(padding).Bytes(), 3};
       }},
      {"mesh count beyond the bytes of a 20-byte file", "StreamReadError",
       [] {
         // 3 + 4 + 13 bytes make the 20. The impossible count is refused at its own offset, not
         // where the data runs out.
         return Damage{TBinFile().Raw("nsk").I32(0x7fffffff).Raw(std::string(13, 0)).Bytes(), 3};
       }},
      {"negative vertex count", "RangeError",
       [&] {
         TBinFile f;
         f.Raw("nsk").I32(1).Str("m").I32(0);
         int64_t at = f.Size();
         // The vertex count follows the mark, mesh count 1, the name "m" with its length and mesh
         // material 0; its offset is taken before it is written.
         return Damage{f.I32(-2).Raw(padding).Bytes(), at};
       }},
      {"vertex count beyond the bytes", "StreamReadError",
       [&] {
         TBinFile f;
         f.Raw("nsk").I32(1).Str("m").I32(0);
         int64_t at = f.Size();
         return Damage{f.I32(100000000).Raw(padding).Bytes(), at};
       }},
      {"negative index count", "RangeError",
       [&] {
         TBinFile f;
         f.Raw("nsk").I32(1).Str("m").I32(0).I32(0).I32(0);
         int64_t at = f.Size();
         return Damage{f.I32(-3).Raw(padding).Bytes(), at};
       }},
      {"index count beyond the bytes", "StreamReadError",
       [&] {
         TBinFile f;
         f.Raw("nsk").I32(1).Str("m").I32(0).I32(0).I32(0);
         int64_t at = f.Size();
         // Nine indices need 9 pairs of 8 bytes plus 9 / 3 = 3 face materials of 4 bytes, 84 bytes
         // in all. Only 83 are given, and being one byte short is enough for a refusal at the
         // count.
         return Damage{f.I32(9).Raw(std::string(8 * 9 + 4 * 3 - 1, '\0')).Bytes(), at};
       }},
      {"negative material count", "RangeError",
       [&] {
         // With no meshes, the material count sits at offset 7, after the mark and the mesh count.
         return Damage{TBinFile().Raw("nsk").I32(0).I32(-1).Raw(padding).Bytes(), 7};
       }},
      {"material count beyond the bytes", "StreamReadError",
       [&] {
         return Damage{TBinFile().Raw("nsk").I32(0).I32(2).Raw(padding).Bytes(), 7};
       }},
      {"mesh name longer than the file", "StreamReadError",
       [&] {
         // Offset 7 here is the first mesh's name length.
         return Damage{TBinFile().Raw("nsk").I32(1).I32(1 << 30).Raw(padding).Bytes(), 7};
       }},
      {"texture name longer than the file", "StreamReadError",
       [] {
         TBinFile f;
         f.Raw("nsk").I32(0).I32(1).Str("mat");
         for (int i = 0; i < 10; ++i) f.F32(1);
         int64_t at = f.Size();
         // The texture name length follows the material name and its ten colour floats. 1000 bytes
         // cannot follow it, so the error points at the length.
         return Damage{f.I32(1000).Raw("short.bmp").I32(0).F32(0).Bytes(), at};
       }},
      {"mesh material index above 65535, although superseded", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.MeshMaterial = 65536;
         // 3 + 4 + 4 + 1 covers the mark, the mesh count, the name length and the one-byte name
         // "m", so offset 12 is the mesh material field. It is checked even though face materials
         // replace it.
         return Damage{TBinFile::Of({m}, {}).Bytes(), 3 + 4 + 4 + 1};
       }},
      {"negative mesh material index", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.MeshMaterial = -1;
         return Damage{TBinFile::Of({m}, {}).Bytes(), 3 + 4 + 4 + 1};
       }},
      {"vertex index above 65535", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.Pairs[2].first = 65536;
         // mark, count, name, material, V, 3 vertices, normal count, 3 normals, I, 2 pairs
         return Damage{TBinFile::Of({m}, {}).Bytes(), 3 + 4 + 5 + 4 + 4 + 72 + 4 + 36 + 4 + 16};
       }},
      {"negative normal index", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.Pairs[0].second = -1;
         // Pair 0's normal index lies 4 bytes into the pair list, after its vertex index.
         return Damage{TBinFile::Of({m}, {}).Bytes(), 3 + 4 + 5 + 4 + 4 + 72 + 4 + 36 + 4 + 4};
       }},
      {"face material index above 65535", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.FaceMaterials = {70000};
         // 24 bytes past the start of the pair list is past all three pairs, at the first face
         // material.
         return Damage{TBinFile::Of({m}, {}).Bytes(), 3 + 4 + 5 + 4 + 4 + 72 + 4 + 36 + 4 + 24};
       }},
      // Within 16 bits but past the vertices: the bounds computation refuses
      // it instead of reading outside the vertex list.
      {"vertex index past the vertices", "RangeError",
       [] {
         TBinMesh m = TriangleMesh("m");
         m.Pairs[1].first = 3;
         // No offset is expected, because the index fits the file's 16 bits and the refusal comes
         // later, from the bounds computation.
         return Damage{TBinFile::Of({m}, {}).Bytes(), std::nullopt};
       }},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Damage d = c.Build();
    auto scene = SceneWithEarlierLoad();
    try {
      Load(*scene, d.Bytes);
      ADD_FAILURE() << "loaded without an error";
    } catch (const ModelError& e) {
      EXPECT_EQ(e.TypeName(), c.Type);
      EXPECT_EQ(e.Message(),
                std::string(c.Type) == "RangeError" ? "Range check error" : "Stream read error");
      // The offsets are compared as optionals, so a case that expects none fails if the error
      // carries one.
      EXPECT_EQ(e.Offset, d.Offset);
    }
  }
}

TEST(BinReader, KeepsWhatWasReadBeforeAnError) {
  TBinMesh bad = TriangleMesh("second");
  bad.Pairs[0].first = -1;
  auto scene = SceneWithEarlierLoad();
  // The mesh list is sized from the count before any mesh is read. The first mesh is whole, the
  // second is created before its bad index stops the load, and slot 2 stays null.
  EXPECT_THROW(Load(*scene, TBinFile::Of({TriangleMesh("first"), bad, TriangleMesh()}, {}).Bytes()),
               RangeError);
  ASSERT_EQ(scene->FNumMeshes, 3);
  ASSERT_EQ(scene->FMesh.size(), 3u);
  EXPECT_EQ(scene->FMesh[0]->FName, "first");
  EXPECT_EQ(scene->FMesh[0]->FIndices, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(scene->FMesh[1]->FName, "second");
  EXPECT_EQ(scene->FMesh[2], nullptr);
  // The render order still names all three meshes, including the null slot.
  EXPECT_EQ(scene->FRenderOrder, (std::vector<int32_t>{0, 1, 2}));
  // The materials were not reached: the earlier ones stay.
  EXPECT_EQ(scene->FNumMaterials, 1);
  EXPECT_EQ(scene->FMaterial[0]->FName, "earlier");
}

// The scene a failed load leaves: lists and counts agree, the render order is
// a permutation, and post-processing can run over it.
void ExpectConsistent(TGLTall3DSMesh& s) {
  ASSERT_LE(static_cast<size_t>(s.FNumMeshes), s.FMesh.size());
  ASSERT_LE(static_cast<size_t>(s.FNumMaterials), s.FMaterial.size());
  std::vector<int32_t> order = s.FRenderOrder;
  std::sort(order.begin(), order.end());
  std::vector<int32_t> identity(s.FNumMeshes);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(order, identity);
  for (const TGL3DSMesh* m : s.FMesh) {
    if (!m) continue;
    EXPECT_EQ(m->FVertex.size(), static_cast<size_t>(m->FNumVertex));
    EXPECT_EQ(m->FMapping.size(), m->FVertex.size());
    EXPECT_EQ(m->FBoneID.size(), m->FVertex.size());
    EXPECT_EQ(m->FIndices.size(), static_cast<size_t>(m->FNumIndices));
    EXPECT_EQ(m->FNormalIndices.size(), m->FIndices.size());
  }
  // Both must cope with the null slots and partial meshes that the checks above allow.
  EXPECT_NO_THROW(s.CalculateSize());
  EXPECT_NO_THROW(s.CalculateRenderOrder());
}

TEST(BinReader, EveryTruncationIsAReadError) {
  TBinMesh second = TriangleMesh("second");
  second.FaceMaterials = {1};
  TBinMaterial textured;
  textured.Name = "textured";
  textured.Texture = "wood.bmp";
  textured.Bump = "bump.bmp";
  TBinFile full = TBinFile::Of({TriangleMesh("first"), second}, {TBinMaterial{}, textured});
  // A file without materials ends in a 4-byte material count of 0, so its size minus 4 is where
  // the material count starts in the full file.
  const size_t materialsAt = TBinFile::Of({TriangleMesh("first"), second}, {}).Size() - 4;

  auto complete = SceneWithEarlierLoad();
  ASSERT_NO_THROW(Load(*complete, full.Bytes()));

  // Every prefix is tried, from empty to one byte short. Under 3 bytes there is no mark and the
  // earlier load stays; from 3 bytes on, each must throw StreamReadError with an offset between 3
  // and the cut.
  for (size_t length = 0; length < full.Size(); ++length) {
    SCOPED_TRACE(length);
    auto scene = SceneWithEarlierLoad();
    try {
      // A buffer of exactly `length` bytes: ASan sees a one-byte over-read.
      const TByteBuffer prefix(std::string_view(full.Bytes()).substr(0, length));
      scene->LoadBinFromBytes(prefix.Bytes());
      EXPECT_LT(length, 3u) << "a truncated file loaded";
      EXPECT_EQ(scene->FMesh[0]->FName, "earlier");
    } catch (const StreamReadError& e) {
      EXPECT_GE(length, 3u);
      ASSERT_TRUE(e.Offset.has_value());
      EXPECT_LE(*e.Offset, static_cast<int64_t>(length));
      EXPECT_GE(*e.Offset, 3);
    }
    ExpectConsistent(*scene);
    // A cut at or after the material count leaves both meshes whole and equal to those of the
    // complete load.
    if (length >= materialsAt) {
      // Every mesh was complete before the cut.
      ASSERT_EQ(scene->FNumMeshes, 2);
      for (int i = 0; i < 2; ++i) {
        ASSERT_NE(scene->FMesh[i], nullptr);
        EXPECT_EQ(scene->FMesh[i]->FVertex, complete->FMesh[i]->FVertex);
        EXPECT_EQ(scene->FMesh[i]->FMatID, complete->FMesh[i]->FMatID);
      }
    }
  }
}

}  // namespace
