// The MilkShape mesh and material reader on texts built in code: the
// sections and their odd corners, what the scan takes for a header, and the
// errors of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/msa_text.h"

namespace {

// Runs only the mesh-and-material pass over the text, with no file name set and no skeleton
// attached. Any reader error propagates out, so a scene is returned only after a clean load.
std::unique_ptr<TGLTall3DSMesh> Load(const std::string& text) {
  auto scene = std::make_unique<TGLTall3DSMesh>();
  TByteStream stream(text);
  scene->LoadMSAFromStream(stream);
  return scene;
}

// Builds a mesh header line from the quoted name, a fixed 0 field and the material index. For
// example, ("Box01", 2) gives "Box01" 0 2, quotes included, and the reader is expected to strip
// the quotes.
msa::Mesh MeshWithMaterial(const std::string& name, int material) {
  msa::Mesh m;
  m.Line = "\"" + name + "\" 0 " + std::to_string(material);
  return m;
}

// The name is quoted so the tests can check that the reader strips quotes: "c" in the text must
// come back as c.
msa::Material NamedMaterial(const std::string& name) {
  msa::Material m;
  m.Name = "\"" + name + "\"";
  return m;
}

// One table row. Name goes to SCOPED_TRACE so a failing check names its row, and Check receives
// the scene loaded from Text.
struct Case {
  const char* Name;
  std::string Text;
  std::function<void(const TGLTall3DSMesh&)> Check;
};

TEST(MsaReader, Sections) {
  using namespace msa;
  // After the leading 0 field, vertex 1 gets position (1.5, -2, 3), U 0.25, V 0.25 and bone 4. The
  // checks below expect V back as 1 - 0.25 = 0.75.
  Mesh uv;
  uv.Vertices[1] = "0 1.5 -2 3 0.25 0.25 4";
  // Material index 1 with two default materials must resolve to the second one's name, Mat, even
  // though the mesh has no faces.
  Mesh noTriangles = MeshWithMaterial("Empty", 1);
  noTriangles.Triangles.clear();
  // Each colour's flag follows its red field. Ambient red 0 must clear FIsAmbient although green
  // and blue are 0.5, and this line also shows that commas separate fields.
  Material ambientRedZero;
  ambientRedZero.Ambient = "0, 0.5, 0.5, 1";
  ambientRedZero.Diffuse = "0.5 0.5 0.5 0.5";
  ambientRedZero.Specular = "0.75 0 0 1";
  // The texture and alpha map names are quoted in the text. The alpha map and its strength are
  // expected to land in the bump map fields.
  Material textured;
  textured.Texture = "\".\\wood.bmp\"";
  textured.AlphaMap = "\"alpha.bmp\"";
  textured.Strength = "0.25";

  const std::vector<Case> cases = {
      {"no meshes", kHead + "Meshes: 0\n" + Materials({}) + "Bones: 0\n" + kTail,
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMeshes, 0);
         EXPECT_TRUE(s.FMesh.empty());
         EXPECT_TRUE(s.FRenderOrder.empty());
         EXPECT_EQ(s.FNumMaterials, 0);
         ASSERT_EQ(s.FMaterial.size(), 1u);  // the one empty entry
         EXPECT_EQ(s.FMaterial[0], nullptr);
         EXPECT_FALSE(s.FLoadSkeleton);
       }},
      {"material index 2 resolves to its name",
       kHead + Meshes({MeshWithMaterial("Box01", 2)}) +
           Materials({NamedMaterial("a"), NamedMaterial("b"), NamedMaterial("c")}) + kTail,
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FMesh.size(), 1u);
         EXPECT_EQ(s.FMesh[0]->FName, "Box01");
         EXPECT_EQ(s.FMesh[0]->FMatName, std::vector<std::string>{"c"});
         EXPECT_EQ(s.FMesh[0]->FMatID, std::vector<uint16_t>{2});
         EXPECT_EQ(s.FNumMaterials, 3);
         // The material array holds one slot more than the count, and that trailing slot stays
         // null: three materials give four entries, with [3] empty.
         ASSERT_EQ(s.FMaterial.size(), 4u);
         EXPECT_EQ(s.FMaterial[3], nullptr);
       }},
      {"material index 0 keeps the text 0",
       kHead + Meshes({MeshWithMaterial("Box", 0)}) + Materials({NamedMaterial("a")}) + kTail,
       [](const TGLTall3DSMesh& s) {
         // Index 0 is not looked up. The name is the text 0 rather than the first material's name
         // a, while the id stays 0.
         EXPECT_EQ(s.FMesh[0]->FMatName, std::vector<std::string>{"0"});
         EXPECT_EQ(s.FMesh[0]->FMatID, std::vector<uint16_t>{0});
       }},
      {"material index -1: no material",
       kHead + Meshes({MeshWithMaterial("Bare", -1), MeshWithMaterial("Bare2", -1)}) + kTail,
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FMatName, std::vector<std::string>{""});
         // -1 becomes the kNoMaterial id with an empty name. Unlike index 0, it must not fail when
         // there is no material section.
         EXPECT_EQ(s.FMesh[0]->FMatID, std::vector<uint16_t>{kNoMaterial});
         // Two opaque meshes keep their file order in the render order.
         EXPECT_EQ(s.FRenderOrder, (std::vector<int32_t>{0, 1}));
       }},
      {"vertices: U as read, V turned, bone index kept",
       kHead + Meshes({uv}) + Materials({Material()}) + kTail,
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FNumVertex, 3);
         // The first field is not part of the position; fields two to four give X, Y and Z.
         EXPECT_EQ(m.FVertex[1], (T3DPoint{1.5f, -2, 3}));
         EXPECT_EQ(m.FMapping[1], (TGLMap{0.25f, 0.75f}));
         // Vertex 2 of the default mesh has U 1 and V 1, so the turned V is 1 - 1 = 0.
         EXPECT_EQ(m.FMapping[2], (TGLMap{1, 0}));
         // Only vertex 1 was edited, so the other two carry bone -1.
         EXPECT_EQ(m.FBoneID, (std::vector<int32_t>{-1, 4, -1}));
         EXPECT_EQ(m.FVNormal, std::vector<T3DPoint>{(T3DPoint{0, 0, 1})});
         EXPECT_EQ(m.FIndices, (std::vector<uint16_t>{0, 1, 2}));
         // The default triangle names normal 0 at all three corners. Its one index triple counts
         // as three indices.
         EXPECT_EQ(m.FNormalIndices, (std::vector<uint16_t>{0, 0, 0}));
         EXPECT_EQ(m.FNumIndices, 3);
       }},
      {"no triangles: empty index lists",
       kHead + Meshes({noTriangles}) + Materials({Material(), Material()}) + kTail,
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FNumIndices, 0);
         EXPECT_TRUE(m.FIndices.empty());
         EXPECT_TRUE(m.FNormalIndices.empty());
         EXPECT_TRUE(m.FMatID.empty());
         // With no faces there are no face normals and no per-face material ids, yet the mesh's
         // material name is still resolved.
         EXPECT_TRUE(m.FaceNormal.empty());
         EXPECT_EQ(m.FMatName, std::vector<std::string>{"Mat"});
       }},
      {"colours, flags by the red component, opacity",
       kHead + Meshes({MeshWithMaterial("Glass", 0), MeshWithMaterial("Box", 1)}) +
           Materials({ambientRedZero, textured}) + kTail,
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMaterial& a = *s.FMaterial[0];
         EXPECT_FALSE(a.FIsAmbient);
         // The cleared flag does not stop the other components being read: FAmbG is still 0.5.
         EXPECT_EQ(a.FAmbG, 0.5f);
         EXPECT_TRUE(a.FIsDiffuse);
         EXPECT_EQ(a.FTransparency, 0.5f);
         EXPECT_TRUE(a.FIsSpecular);
         EXPECT_EQ(a.FSpcR, 0.75f);
         EXPECT_EQ(a.FFileName, "");
         EXPECT_FALSE(a.FHasTextureMap);
         EXPECT_FALSE(a.FHasBumpMap);
         const TGL3DSMaterial& b = *s.FMaterial[1];
         EXPECT_TRUE(b.FIsAmbient);
         EXPECT_EQ(b.FTransparency, 1.0f);
         EXPECT_EQ(b.FFileName, ".\\wood.bmp");
         EXPECT_TRUE(b.FHasTextureMap);
         EXPECT_EQ(b.FBumpMapFileName, "alpha.bmp");
         EXPECT_TRUE(b.FHasBumpMap);
         EXPECT_EQ(b.FBumpMapStrength, 0.25f);
         // The translucent mesh is drawn last.
         EXPECT_EQ(s.FRenderOrder, (std::vector<int32_t>{1, 0}));
       }},
      {"face normals from the vertices, vertex normals as read",
       kHead + Meshes({Mesh()}) + Materials({Material()}) + kTail,
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         ASSERT_EQ(m.FaceNormal.size(), 1u);
         // (0,0,0), (1,0,0), (0,0,1): a unit normal along -Y or +Y.
         EXPECT_NEAR(std::fabs(m.FaceNormal[0].Y), 1.0f, 1e-6f);
         EXPECT_EQ(m.FVNormal[0], (T3DPoint{0, 0, 1}));
         // The bounding box takes the per-axis minimum and maximum over the default vertices
         // (0,0,0), (1,0,0) and (0,0,1).
         EXPECT_EQ(s.FMinimum, (T3DPoint{0, 0, 0}));
         EXPECT_EQ(s.FMaximum, (T3DPoint{1, 0, 1}));
       }},
      {"headers only at the first character, spelled exactly",
       kHead + " Meshes: 1\nmeshes: 1\nMeshes:1\n// Meshes: 1\n" + Materials({}) + "bones: 3\n" +
           kTail,
       [](const TGLTall3DSMesh& s) {
         // A leading blank, lower case, a missing space after the colon and a // prefix each stop
         // a line from being a header. bones: 3 in lower case likewise leaves the skeleton
         // unrequested.
         EXPECT_EQ(s.FNumMeshes, 0);
         EXPECT_TRUE(s.FMesh.empty());
         EXPECT_FALSE(s.FLoadSkeleton);
       }},
      {"comments, frame headers and blank lines between sections are skipped",
       "// x\n\nFrames: 9\nFrame: 2\n" + Meshes({Mesh()}) + "\n// c\n\n" + Materials({Material()}) +
           "\nFrames: 3\n" + kTail,
       [](const TGLTall3DSMesh& s) {
         // Comments, blank lines and the Frames: and Frame: lines around the sections do not
         // disturb the counts.
         EXPECT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FNumMaterials, 1);
       }},
      {"a bone count of two asks for the skeleton",
       kHead + Meshes({Mesh()}) + Materials({Material()}) + Bones({Bone(), Bone()}) + kTail,
       [](const TGLTall3DSMesh& s) { EXPECT_TRUE(s.FLoadSkeleton); }},
      {"a bone header on the very last line is never seen",
       kHead + Meshes({Mesh()}) + Materials({Material()}) + "Bones: 2",
       [](const TGLTall3DSMesh& s) { EXPECT_FALSE(s.FLoadSkeleton); }},
      {"bone blocks are skipped line by line",
       kHead + Bones({Bone{"\"Meshes: 5\"", "\"\"", "8 0 0 0 0 0 0", {"1 0 0 0"}, {}}}) +
           Meshes({Mesh()}) + Materials({Material()}) + kTail,
       [](const TGLTall3DSMesh& s) {
         // The bone's name line quotes Meshes: 5. The expected single mesh shows that the real
         // Meshes section after the bone block is the one read.
         EXPECT_TRUE(s.FLoadSkeleton);
         EXPECT_EQ(s.FNumMeshes, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row gets a fresh scene, so no state carries over between rows.
    auto scene = Load(c.Text);
    EXPECT_EQ(scene->FType, 0);  // only the file entry sets it
    c.Check(*scene);
  }
}

TEST(MsaReader, SectionsInEitherOrder) {
  using namespace msa;
  const std::string meshes = Meshes({MeshWithMaterial("A", 1), MeshWithMaterial("B", -1)});
  const std::string materials = Materials({NamedMaterial("m0"), NamedMaterial("m1")});
  // Material names are resolved after both sections are read. Materials first or last must give
  // the same result: index 1 gives m1 and -1 gives an empty name.
  auto first = Load(kHead + meshes + materials + kTail);
  auto second = Load(kHead + materials + meshes + kTail);
  for (const auto* s : {first.get(), second.get()}) {
    ASSERT_EQ(s->FNumMeshes, 2);
    EXPECT_EQ(s->FMesh[0]->FMatName, std::vector<std::string>{"m1"});
    EXPECT_EQ(s->FMesh[1]->FMatName, std::vector<std::string>{""});
    EXPECT_EQ(s->FNumMaterials, 2);
  }
}

TEST(MsaReader, LineEndsAndFieldSeparators) {
  using namespace msa;
  Mesh commas;
  // The three lines separate fields with bare commas, commas with blanks and tabs. Each must give
  // the same positions as the spaced form.
  commas.Vertices = {"0,0,0,0,0,0,-1", "0 , 1 , 0 , 0 , 1 , 0 , -1", "0\t0\t0\t1\t1\t1\t-1"};
  const std::string text = kHead + Meshes({commas}) + Materials({Material()}) + kTail;
  std::string crlf, cr;
  // Builds a CRLF copy and a CR-only copy of the same text, so \r\n and a lone \r must each end
  // one line.
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  for (const std::string& t : {text, crlf, cr}) {
    auto s = Load(t);
    ASSERT_EQ(s->FNumMeshes, 1);
    EXPECT_EQ(s->FMesh[0]->FVertex, (std::vector<T3DPoint>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
  }
}

TEST(MsaReader, ALaterSectionReplacesTheArraysOnly) {
  using namespace msa;
  // The first load has no tail text. Its mesh pointer is kept so it can be looked for among the
  // scene's components after the second load.
  auto scene = Load(kHead + Meshes({MeshWithMaterial("Old", 0)}) + Materials({Material()}));
  TGL3DSMesh* old = scene->FMesh[0];
  TByteStream stream(kHead + Meshes({MeshWithMaterial("New", -1)}) + kTail);
  // The second text has meshes but no materials and is read into the same scene without clearing
  // it first.
  scene->LoadMSAFromStream(stream);
  ASSERT_EQ(scene->FMesh.size(), 1u);
  EXPECT_EQ(scene->FMesh[0]->FName, "New");
  EXPECT_EQ(scene->FNumMaterials, 1);  // no material section: kept
  // The dropped mesh is still owned by the scene (destroyed with it).
  const std::vector<TComponentBase*> owned = scene->Components();
  EXPECT_NE(std::find(owned.begin(), owned.end(), old), owned.end());
}

TEST(MsaReader, DamagedFiles) {
  using namespace msa;
  Mesh blankInName = MeshWithMaterial("Box 01", 0);
  Mesh shortVertex;
  shortVertex.Vertices[2] = "0 1 2 3 4 5";
  Mesh badIndex;
  badIndex.Triangles[0] = "0 0 70000 2 0 0 0 1";
  Mesh negativeIndex;
  negativeIndex.Triangles[0] = "0 0 1 2 -1 0 0 1";
  Mesh outsideVertices;
  // Vertex 3 of a three-vertex mesh. This is caught after the scan, so the row expects no line.
  outsideVertices.Triangles[0] = "0 0 1 3 0 0 0 1";
  Mesh badFloat;
  badFloat.Normals[0] = "0 0 one";
  const std::string head = kHead;  // 5 lines; "Meshes: " is line 6, the mesh line 7
  struct Error {
    const char* Name;
    std::string Text;
    std::string Type;
    std::string Message;
    std::optional<int64_t> Line;
  };
  const std::vector<Error> cases = {
      {"a blank in the mesh name", head + Meshes({blankInName}) + Materials({Material()}),
       "ConversionError", "\"0 0\" is an invalid integer", 7},
      {"a vertex line with six fields", head + Meshes({shortVertex}) + Materials({Material()}),
       "ListIndexError", "List index (6) out of bounds", 11},
      {"a vertex index beyond 16 bits", head + Meshes({badIndex}) + Materials({Material()}),
       "RangeError", "Range check error", 15},
      {"a negative normal index", head + Meshes({negativeIndex}) + Materials({Material()}),
       "RangeError", "Range check error", 15},
      {"a real field that is not a number", head + Meshes({badFloat}) + Materials({Material()}),
       "ConversionError", "\"one\" is an invalid float", 13},
      {"a negative count", head + "Meshes: 1\n\"A\" 0 0\n-3\n0\n0\n", "RangeError",
       "Range check error", 8},
      {"a negative header value", head + "Materials: -1\n\n", "RangeError", "Range check error", 6},
      {"a header value with a trailing blank", head + "Meshes: 1 \n\n", "ConversionError",
       "\"1 \" is an invalid integer", 6},
      {"a section running past the last line", head + "Meshes: 1\n\"A\" 0 0\n3\n0 0 0 0 0 0 -1\n",
       "ListIndexError", "List index (9) out of bounds", 10},
      {"a huge count in a small file", head + "Meshes: 1\n\"A\" 0 0\n2000000000\n0 0 0 0 0 0 -1\n",
       "ListIndexError", "List index (9) out of bounds", 10},
      {"a material index naming no material",
       head + Meshes({MeshWithMaterial("A", 2)}) + Materials({Material(), Material()}),
       "RangeError",
       "Range check error",
       {}},
      {"material index 0 without materials",
       head + Meshes({MeshWithMaterial("A", 0)}) + kTail,
       "RangeError",
       "Range check error",
       {}},
      {"a triangle naming a vertex that is not there",
       head + Meshes({outsideVertices}) + Materials({Material()}),
       "RangeError",
       "Range check error",
       {}},
  };
  for (const Error& c : cases) {
    SCOPED_TRACE(c.Name);
    TGLTall3DSMesh scene;
    TByteStream stream(c.Text);
    try {
      scene.LoadMSAFromStream(stream);
      // A load that returns normally fails the row. continue skips the consistency check, which is
      // meant for the state left after an error.
      ADD_FAILURE() << "no error";
      continue;
    } catch (const ModelError& e) {
      EXPECT_EQ(e.TypeName(), c.Type);
      EXPECT_EQ(e.Message(), c.Message);
      // An empty optional matches only an error that carries no line.
      EXPECT_EQ(e.Line, c.Line);
    }
    // What was built stays in the scene, consistent enough to destroy.
    EXPECT_EQ(scene.FNumMeshes == 0, scene.FMesh.empty());
  }
}

}  // namespace

namespace {

// Every prefix of a valid file, each in a buffer of exactly its size (so
// AddressSanitizer sees a one-byte over-read), through both passes: the load
// either completes with every counted mesh, material and bone in place, or
// stops with one of the readers' own errors at a line of the text.
TEST(MsaReader, EveryTruncationLoadsOrFailsAtALine) {
  using namespace msa;
  // The second mesh uses material 1 and binds vertex 0 to bone 1, so the full file needs both
  // materials and the child bone.
  Mesh second = MeshWithMaterial("Second", 1);
  second.Vertices[0] = "0 -1.5 2 3 0.5 0.5 1";
  Bone child;
  child.Name = "\"child\"";
  child.Parent = "\"joint\"";
  child.PositionKeys = {"1 0 1 0", "2 0 2 0"};
  child.RotationKeys = {"1 0.5 0 0"};
  const std::string full = kHead + Meshes({MeshWithMaterial("First", 0), second}) +
                           Materials({NamedMaterial("Wood"), NamedMaterial("Glass")}) +
                           Bones({Bone(), child}) + kTail;
  // Counts newlines. An error on a final line without a newline can report lineCount + 1, which is
  // why that is the bound checked below.
  const int64_t lineCount = std::count(full.begin(), full.end(), '\n');

  // n runs from the empty text to the whole file inclusive, so every cut point is tried once.
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    // The buffer holds exactly n bytes with nothing after them, so any read past the cut falls
    // outside it.
    const TByteBuffer prefix(std::string_view(full).substr(0, n));
    TGLTall3DSMesh scene;
    // The skeleton is built on this scene and entered into FSkeleton by hand, with a count of 1,
    // before either pass runs.
    auto* skeleton = new TGLSkeleton(&scene);
    scene.FSkeleton.push_back(skeleton);
    scene.FNumSkeletons = 1;
    // The mesh pass runs first, then the skeleton pass on the same bytes. An error caught in the
    // first pass does not stop the second.
    for (const bool skeletonPass : {false, true}) {
      try {
        if (skeletonPass) {
          skeleton->LoadMSAFromBytes(prefix.Bytes());
          for (const TGL3DSBone* bone : skeleton->FBone) EXPECT_NE(bone, nullptr);
        } else {
          scene.LoadMSAFromBytes(prefix.Bytes());
          // After a load that returns, the count must not be negative or exceed the array, and
          // each counted mesh must exist.
          ASSERT_GE(scene.FNumMeshes, 0);
          ASSERT_LE(size_t(scene.FNumMeshes), scene.FMesh.size());
          for (int32_t i = 0; i < scene.FNumMeshes; ++i) EXPECT_NE(scene.FMesh[size_t(i)], nullptr);
        }
      } catch (const ModelError& e) {
        // Any exception other than ModelError escapes the catch and fails the test.
        EXPECT_TRUE(e.TypeName() == "ListIndexError" || e.TypeName() == "ConversionError" ||
                    e.TypeName() == "RangeError")
            << e.TypeName();
        // Material indices are checked after the scan, where no line applies.
        if (e.Line) {
          EXPECT_LE(*e.Line, lineCount + 1);
        }
      }
    }
    // Only the uncut text is required to load completely.
    if (n == full.size()) {
      EXPECT_EQ(scene.FNumMeshes, 2);
      EXPECT_EQ(scene.FNumMaterials, 2);
      EXPECT_EQ(skeleton->FNumBones, 2);
    }
  }
}

}  // namespace
