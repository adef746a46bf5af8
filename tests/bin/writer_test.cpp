// The ".bin" writer: the bytes it writes, what they read back as, what it
// refuses, and the file entry points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "modellib/errors.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "tests/support/bin_file.h"
#include "tests/bin/same_scene.h"
#include "tests/support/scratch_dir.h"

namespace {

// Creates a mesh parented to the scene, appends its index to FRenderOrder, and sets FNumMeshes
// from the list size, so count and list agree until a test breaks them on purpose.
TGL3DSMesh* AddMesh(TGLTall3DSMesh& scene, const std::string& name) {
  auto* m = new TGL3DSMesh(&scene);
  m->FName = name;
  scene.FRenderOrder.push_back(static_cast<int32_t>(scene.FMesh.size()));
  scene.FMesh.push_back(m);
  scene.FNumMeshes = static_cast<int32_t>(scene.FMesh.size());
  return m;
}

// Like AddMesh, keeps FNumMaterials equal to the length of FMaterial.
TGL3DSMaterial* AddMaterial(TGLTall3DSMesh& scene, const std::string& name) {
  auto* m = new TGL3DSMaterial(&scene);
  m->FName = name;
  scene.FMaterial.push_back(m);
  scene.FNumMaterials = static_cast<int32_t>(scene.FMaterial.size());
  return m;
}

// Sets only positions, indices and their counts; mappings, bones, normals and material IDs stay as
// the caller left them.
void Triangle(TGL3DSMesh& m) {
  m.FVertex = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.FNumVertex = 3;
  m.FIndices = {0, 1, 2};
  m.FNumIndices = 3;
}

// A mesh as a 3DS load leaves it (everything per vertex, normal indices equal
// to vertex indices) and a bare one with only positions and indices.
void BuildTwoMeshes(TGLTall3DSMesh& scene) {
  TGL3DSMesh& box = *AddMesh(scene, "box");
  Triangle(box);
  box.FMapping = {{0, 0}, {1, 0.5f}, {0, 1}};
  box.FBoneID = {-1, 4, -1};
  box.FVNormal = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  box.FNormalIndices = {0, 1, 2};
  // The single face uses material 1, "plain".
  box.FMatID = {1};
  TGL3DSMesh& bare = *AddMesh(scene, "bare");
  Triangle(bare);
  // Two faces over the same three vertices, the second in reverse order, with one material entry
  // for two faces.
  bare.FIndices = {0, 1, 2, 2, 1, 0};
  bare.FNumIndices = 6;
  bare.FMatID = {0};  // the second face has no material entry

  TGL3DSMaterial& wood = *AddMaterial(scene, "wood");
  wood.FDifR = 0.5f;
  wood.FTransparency = 0.75f;
  wood.FHasTextureMap = true;
  wood.FFileName = "wood.bmp";
  wood.FBumpMapStrength = 2;
  TGL3DSMaterial& plain = *AddMaterial(scene, "plain");
  plain.FFileName = "unused.bmp";  // no texture map flag: not written
  plain.FHasBumpMap = true;        // a flag without a name: written as no map
}

// Builds the expected file from plain descriptions through TBinFile and compares it byte for byte
// with what the writer appends.
TEST(BinWriter, WritesTheLayout) {
  TGLTall3DSMesh scene;
  BuildTwoMeshes(scene);

  TBinMesh box;
  box.Name = "box";
  box.MeshMaterial = 1;
  // Each vertex carries position, mapping and bone; where the mesh has no mapping or bone list the
  // entries are 0, 0 and -1.
  box.Vertices = {{0, 0, 0, 0, 0, -1}, {1, 0, 0, 1, 0.5f, 4}, {0, 1, 0, 0, 1, -1}};
  box.Normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  box.Pairs = {{0, 0}, {1, 1}, {2, 2}};
  box.FaceMaterials = {1};
  TBinMesh bare;
  bare.Name = "bare";
  bare.MeshMaterial = 0;
  bare.Vertices = {{0, 0, 0, 0, 0, -1}, {1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}};
  // "bare" has no normal list, so its normals are all zero.
  bare.Normals = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  // One pair per index, in index order.
  bare.Pairs = {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {1, 1}, {0, 0}};
  // The face without an entry in FMatID gets 65535.
  bare.FaceMaterials = {0, 65535};
  TBinMaterial wood{"wood", {0, 0, 0, 0.5f, 0, 0, 0.75f, 0, 0, 0}, "wood.bmp", {}, "", {}, 2};
  // The unset transparency reads 1. The texture name "unused.bmp" is dropped because no texture
  // flag is set. The bump flag without a name is written as no map.
  TBinMaterial plain{"plain", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "", {}, "", {}, 0};

  // The writer appends to the string: "kept" must still lead it.
  std::string out = "kept";
  scene.SaveBinToStream(out);
  EXPECT_EQ(out, "kept" + TBinFile::Of({box, bare}, {wood, plain}).Bytes());
}

struct RoundTripCase {
  const char* Name;
  std::function<void(TGLTall3DSMesh&)> Build;
  bool CornerNormals = true;
};

// Writes each built scene, reads the bytes back, and checks that every field the format carries
// survived.
TEST(BinWriter, ReadsBackAsWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const RoundTripCase cases[] = {
      {"empty scene", [](TGLTall3DSMesh&) {}},
      {"meshes and materials", BuildTwoMeshes},
      {"a mesh without faces and one with 7 indices",
       [](TGLTall3DSMesh& s) {
         // A mesh with one vertex and no indices, so no faces.
         TGL3DSMesh& camera = *AddMesh(s, "camera");
         camera.FVertex = {{1, 2, 3}};
         camera.FNumVertex = 1;
         // Seven indices make two whole faces and one index left over; FMatID holds one entry per
         // whole face.
         TGL3DSMesh& odd = *AddMesh(s, "odd");
         Triangle(odd);
         odd.FIndices = {0, 1, 2, 0, 2, 1, 1};
         odd.FNumIndices = 7;
         odd.FMatID = {2, 0};
       }},
      {"a separate normal list longer than the vertices",
       [](TGLTall3DSMesh& s) {
         // Normal 0 is unused and each corner's normal index is its vertex index plus one. For
         // example, both corners of vertex 2 use normal 3, so each vertex's corners share one
         // normal and comparing corner normals still means something.
         TGL3DSMesh& m = *AddMesh(s, "milkshape");
         Triangle(m);
         m.FIndices = {0, 1, 2, 2, 1, 0};
         m.FNumIndices = 6;
         m.FVNormal = {{9, 9, 9}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
         m.FNormalIndices = {1, 2, 3, 3, 2, 1};
       }},
      {"floats bit for bit",
       [nan](TGLTall3DSMesh& s) {
         // NaN, negative zero and infinity differ from ordinary values only in their bits;
         // comparing bit patterns catches any change, which float equality would not.
         TGL3DSMesh& m = *AddMesh(s, "odd floats");
         m.FVertex = {{nan, -0.0f, std::numeric_limits<float>::infinity()}};
         m.FNumVertex = 1;
         TGL3DSMaterial& mat = *AddMaterial(s, "");
         mat.FAmbG = nan;
         mat.FSpcB = -0.0f;
         mat.FHasTextureMap = true;
         // All three characters, including the NUL in the middle, must come back.
         mat.FFileName = std::string("a\0b", 3);
       }},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh written;
    c.Build(written);
    std::string bytes;
    written.SaveBinToStream(bytes);
    TGLTall3DSMesh read;
    TByteStream stream(bytes);
    ASSERT_NO_THROW(read.LoadBinFromStream(stream));
    bintest::ExpectReadBackAsWritten(written, read, c.CornerNormals);
    // A mesh with a separate normal list is written with per-vertex normals.
    for (const TGL3DSMesh* m : read.FMesh) {
      // Read back, every mesh has exactly one normal per vertex and only indexes normals within
      // that range.
      EXPECT_EQ(m->FVNormal.size(), static_cast<size_t>(m->FNumVertex));
      for (uint16_t n : m->FNormalIndices) EXPECT_LT(n, m->FNumVertex);
    }
  }
}

struct RefusalCase {
  const char* Name;
  std::function<void(TGLTall3DSMesh&)> Damage;
  std::string Message;
};

// Each case damages a fresh two-mesh scene. The writer must throw a FormatError with exactly the
// given message, and append nothing.
TEST(BinWriter, RefusesWhatTheFormatCannotHold) {
  const RefusalCase cases[] = {
      {"one-character texture name", [](TGLTall3DSMesh& s) { s.FMaterial[0]->FFileName = "a"; },
       "material 0 \"wood\": the texture name \"a\" has one character, which the .bin format "
       "cannot store (lengths 0 and 1 mean no name)"},
      {"one-character bump map name",
       [](TGLTall3DSMesh& s) { s.FMaterial[1]->FBumpMapFileName = "b"; },
       "material 1 \"plain\": the bump map name \"b\" has one character, which the .bin format "
       "cannot store (lengths 0 and 1 mean no name)"},
      {"missing mesh", [](TGLTall3DSMesh& s) { s.FMesh[1] = nullptr; },
       "mesh 1 is missing from the scene"},
      {"missing material", [](TGLTall3DSMesh& s) { s.FMaterial[0] = nullptr; },
       "material 0 is missing from the scene"},
      {"more meshes counted than held", [](TGLTall3DSMesh& s) { s.FNumMeshes = 3; },
       "the scene counts 3 meshes but holds 2"},
      {"negative material count", [](TGLTall3DSMesh& s) { s.FNumMaterials = -1; },
       "the scene counts -1 materials but holds 2"},
      {"vertex list shorter than its count", [](TGLTall3DSMesh& s) { s.FMesh[0]->FNumVertex = 4; },
       "mesh 0 \"box\": FVertex holds 3 of 4 entries"},
      {"index list shorter than its count", [](TGLTall3DSMesh& s) { s.FMesh[1]->FNumIndices = 9; },
       "mesh 1 \"bare\": FIndices holds 6 of 9 entries"},
      // Found by fuzzing export: a damaged 3DS loads such a face leniently,
      // and the file written from it would not read back.
      {"face naming a vertex past the list", [](TGLTall3DSMesh& s) { s.FMesh[0]->FIndices[1] = 3; },
       "mesh 0 \"box\": face 0 names vertex 3 of 3"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh scene;
    BuildTwoMeshes(scene);
    c.Damage(scene);
    // "kept" stays alone only if the refusal comes before any byte is appended.
    std::string out = "kept";
    try {
      scene.SaveBinToStream(out);
      ADD_FAILURE() << "written";
    } catch (const ModelError& e) {
      EXPECT_EQ(e.TypeName(), "FormatError");
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(out, "kept");  // nothing half-written
  }
  // Outside FMesh[0 .. FNumMeshes-1] nothing is looked at.
  TGLTall3DSMesh scene;
  // With the counts lowered to 1, the missing mesh 1 and the one-character texture name on
  // material 1 lie beyond the counts and must not cause a refusal.
  BuildTwoMeshes(scene);
  scene.FMesh[1] = nullptr;
  scene.FNumMeshes = 1;
  scene.FMaterial[1]->FFileName = "c";
  scene.FMaterial[1]->FHasTextureMap = true;
  scene.FNumMaterials = 1;
  std::string out;
  EXPECT_NO_THROW(scene.SaveBinToStream(out));
}

// FDir is initialised from FScratch, which is declared first and so is constructed first.
class BinFiles : public testing::Test {
 protected:
  TScratchDir FScratch;
  const std::string FDir = FScratch.Path().string();
};

TEST_F(BinFiles, SavesAndLoadsByName) {
  TGLTall3DSMesh written;
  BuildTwoMeshes(written);
  const std::string path = FDir + "/Model.BIN";
  // A longer old file would leave a tail behind if the save did not truncate; the size check below
  // catches that.
  std::ofstream(path) << "an older, longer file that the save replaces entirely";
  written.SaveBinToFile(path);

  TGLTall3DSMesh read;
  // The upper-case ".BIN" ending must still select the .bin reader.
  read.LoadFromFile(path);  // picked by its ending, in any letter case
  EXPECT_EQ(read.FType, MeshBin);
  EXPECT_EQ(read.FName, path);
  bintest::ExpectReadBackAsWritten(written, read, true);
  std::string bytes;
  written.SaveBinToStream(bytes);
  EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
}

TEST_F(BinFiles, FileErrors) {
  TGLTall3DSMesh scene;
  const std::string missing = FDir + "/missing.bin";
  try {
    scene.LoadBinFromFile(missing);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.Message(), "Unable to open file \"" + missing + "\"");
  }
  // FType is set even though the open fails.
  EXPECT_EQ(scene.FType, MeshBin);  // set before the file is opened

  BuildTwoMeshes(scene);
  const std::string nowhere = FDir + "/no/such/dir.bin";
  try {
    scene.SaveBinToFile(nowhere);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const ModelError& e) {
    EXPECT_EQ(e.TypeName(), "FileCreateError");
    // The message ends with the system's text for the missing directory.
    EXPECT_EQ(e.Message(), "Unable to create file \"" + nowhere + "\": No such file or directory");
  }

  // A refused scene leaves an existing file as it was.
  const std::string existing = FDir + "/existing.bin";
  std::ofstream(existing) << "old";
  // A one-character texture name makes the scene refused.
  scene.FMaterial[0]->FFileName = "x";
  EXPECT_THROW(scene.SaveBinToFile(existing), ModelError);
  std::stringstream content;
  // The old file must still read "old", so the refusal came before the file was created or
  // truncated.
  content << std::ifstream(existing).rdbuf();
  EXPECT_EQ(content.str(), "old");
}

}  // namespace
