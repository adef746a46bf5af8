// The 3DS reader on damaged files: truncation anywhere, impossible lengths,
// indices outside their mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/readers/chunks_3ds.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/byte_cursor.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "tests/support/scene_3ds.h"

namespace {

// What every load, complete or not, must leave: a scene that post-processing
// and rendering can walk.
void ExpectConsistent(const TGLTall3DSMesh& s) {
  // The counted meshes form a prefix of FMesh, so the vector may hold more entries than
  // FNumMeshes, but the render order must still be as long as the whole vector.
  ASSERT_LE(static_cast<size_t>(s.FNumMeshes), s.FMesh.size());
  ASSERT_EQ(s.FRenderOrder.size(), s.FMesh.size());
  // Sorting the first FNumMeshes render-order entries and comparing them with 0..FNumMeshes-1
  // proves they are a permutation. For example, with three meshes {2,0,1} sorts to {0,1,2}, so
  // each counted mesh is drawn once and none is out of range.
  std::vector<int32_t> order(s.FRenderOrder.begin(), s.FRenderOrder.begin() + s.FNumMeshes);
  std::sort(order.begin(), order.end());
  std::vector<int32_t> identity(s.FNumMeshes);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(order, identity);
  EXPECT_EQ(static_cast<size_t>(s.FNumMaterials), s.FMaterial.size());
  for (int32_t i = 0; i < s.FNumMeshes; ++i) {
    const TGL3DSMesh& m = *s.FMesh[i];
    // Mesh IDs are one-based and follow position: FMesh[0] must carry FID 1.
    EXPECT_EQ(m.FID, i + 1);
    EXPECT_EQ(static_cast<size_t>(m.FNumIndices), m.FIndices.size());
    // FNumVertex may be smaller than the stored vertex list, never larger.
    EXPECT_LE(static_cast<size_t>(m.FNumVertex), m.FVertex.size());
    if (m.FNumIndices > 0) {
      // There is one face normal per triangle of three indices: 6 indices give 2 normals. This is
      // checked only when the mesh has faces.
      EXPECT_EQ(m.FaceNormal.size(), m.FIndices.size() / 3);
    }
  }
}

TEST(Reader3DSDamage, EveryTruncationLoadsWhatWasComplete) {
  const std::string full = Rich3DS();
  auto whole = Load3DSBytes(full);
  ASSERT_EQ(whole->FNumMeshes, 3);
  ASSERT_EQ(whole->FNumMaterials, 3);
  EXPECT_EQ(whole->FMaterial[2]->FBumpMapStrength, 0.005f);
  EXPECT_TRUE(whole->FWarnings.empty());

  // Walks the outermost chunks by reading each one's 32-bit length, which sits after its 2-byte
  // ID, and adding it to the running offset. Every offset collected, starting with 0, is a point
  // where a cut leaves no partial top-level chunk.
  std::set<size_t> ends = {0};  // where the outermost chunks end
  for (size_t at = 0; at < full.size();)
    ends.insert(at += LoadU32(reinterpret_cast<const uint8_t*>(full.data()) + at + 2));
  // The lengths must add up to exactly the file size, or the set would not describe where the
  // file's chunks end.
  ASSERT_TRUE(ends.count(full.size()));
  size_t lastMeshes = 0, lastMaterials = 0;
  // n runs up to full.size() inclusive, so both the empty prefix and the whole file are loaded.
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    // A buffer of exactly n bytes: AddressSanitizer sees a one-byte over-read.
    const TByteBuffer prefix(std::string_view(full).substr(0, n));
    auto s = std::make_unique<TGLTall3DSMesh>();
    s->FMasterScale = 1.0f;
    // No prefix may make loading throw; damage is reported only through FWarnings.
    ASSERT_NO_THROW(s->Load3DSFromBytes(prefix.Bytes()));
    ExpectConsistent(*s);
    // Cut inside any chunk, the file says so, once; cut between its
    // outermost chunks, nothing shows that more was meant to follow.
    EXPECT_EQ(s->FWarnings.size(), ends.count(n) ? 0u : 1u);
    // A longer prefix never holds less.
    EXPECT_GE(s->FMesh.size(), lastMeshes);
    // Growth is monotonic: whatever a shorter prefix produced, a longer one keeps.
    EXPECT_GE(s->FMaterial.size(), lastMaterials);
    lastMeshes = s->FMesh.size();
    lastMaterials = s->FMaterial.size();
  }
}

// Each case carries a name for SCOPED_TRACE, the file bytes, and a check that runs after the
// shared consistency check.
struct Case {
  const char* Name;
  std::string Bytes;
  std::function<void(const TGLTall3DSMesh&)> Check;
};

// An object whose vertex list claims `claimed` vertices and holds `held`.
std::string CutVertices(uint16_t claimed, int held) {
  TChunkWriter w;
  w.Begin(MAIN3DS).Begin(EDIT3DS).Begin(EDIT_OBJECT).Name("Cut").Begin(OBJ_TRIMESH);
  // The header claims 8 bytes (the 6-byte header plus the 2-byte count) plus 12 bytes per vertex
  // of three floats. CutVertices(5, 2) therefore claims 68 bytes but holds only 32.
  w.Header(TRI_VERTEXL, 8 + 12 * claimed).U16(claimed);
  for (int i = 0; i < held; ++i) w.Floats({float(i), 0, 0});
  return w.Bytes();
}

TEST(Reader3DSDamage, Truncation) {
  T3DSFileDesc one;
  one.Objects = {Triangle3DS("First")};
  const std::string first = Write3DS(one);

  std::vector<Case> cases = {
      {"a file that ends inside a header keeps everything before it",
       first + std::string("\x00\x40\x10", 3),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FMesh[0]->FNumIndices, 3);
       }},
      {"a vertex list keeps its complete vertices", CutVertices(5, 2) + "\x01\x02",
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FMesh[0]->FNumVertex, 2);
         EXPECT_EQ(s.FMesh[0]->FVertex, (std::vector<T3DPoint>{{0, 0, 0}, {1, 0, 0}}));
       }},
      {"a face list keeps its complete faces",
       [] {
         TChunkWriter w;
         w.Begin(MAIN3DS).Begin(EDIT3DS).Begin(EDIT_OBJECT).Name("Cut").Begin(OBJ_TRIMESH);
         w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
         // The list claims 3 faces of 8 bytes each (three indices and a flag word) but holds one
         // whole face and three words of the next. Only face 0,1,2 is kept, giving one normal.
         w.Header(TRI_FACEL1, 8 + 8 * 3).U16(3).U16(0).U16(1).U16(2).U16(0).U16(2).U16(1);
         return w.Bytes();
       }(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FIndices, (std::vector<uint16_t>{0, 1, 2}));
         EXPECT_EQ(s.FMesh[0]->FaceNormal.size(), 1u);
       }},
      {"an object name without its terminator creates no object",
       first + std::string("\x00\x40\x20\x00\x00\x00Unfinished", 16),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh.size(), 1u);
         EXPECT_EQ(s.FMesh[0]->FName, "First");
       }},
      {"a material name without its terminator creates no material",
       std::string("\x00\xA0\x20\x00\x00\x00Glas", 10),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FNumMaterials, 0); }},
      {"a skipped chunk shorter than its header ends the walk",
       [] {
         TChunkWriter w;
         // A length of 5 cannot cover the chunk's own 6-byte header. The walk stops there, so the
         // valid file written after it is never reached.
         w.Header(0x1200, 5);
         T3DSFileDesc after;
         after.Objects = {Triangle3DS("After")};
         return w.Bytes() + Write3DS(after);
       }(),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMesh.size(), 0u); }},
      {"a skipped chunk reaching past the end ends the walk",
       [] {
         TChunkWriter w;
         // The length reaches far past the remaining bytes. The reader ends the walk instead of
         // skipping, so "After" is lost.
         w.Header(0x1200, 1000);
         T3DSFileDesc after;
         after.Objects = {Triangle3DS("After")};
         return w.Bytes() + Write3DS(after);
       }(),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMesh.size(), 0u); }},
      {"a percentage shorter than its header ends the walk",
       [] {
         TChunkWriter w;
         w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, "m").Begin(MAT_TRANSPARENCY);
         // The percentage chunk's length of 4 is shorter than its header. The walk stops, the
         // second material name is never read, and transparency stays at the 1.0 the check
         // expects.
         w.Header(INT_PERCENTAGE, 4).U16(25).End().End();
         w.NameChunk(MAT_MATNAME, "after");
         return w.Take();
       }(),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMaterials, 1);
         EXPECT_EQ(s.FMaterial[0]->FTransparency, 1.0f);
       }},
      {"a percentage reaching past the end still gives its value",
       [] {
         TChunkWriter w;
         w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, "m");
         // The percentage claims 500 bytes, but its value of 25 is present. 25 percent is read as
         // a transparency of 1 - 0.25 = 0.75.
         w.Header(MAT_TRANSPARENCY, 14).Header(INT_PERCENTAGE, 500).U16(25);
         return w.Bytes();
       }(),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMaterial[0]->FTransparency, 0.75f); }},
      {"smoothing masks keep the complete ones",
       [] {
         TChunkWriter w;
         w.Begin(EDIT_OBJECT).Name("S").Begin(OBJ_TRIMESH);
         w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
         w.Begin(TRI_FACEL1).U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(2).U16(1).U16(0);
         // A length of 14 is 6 header bytes plus room for two 32-bit masks, one per face. Only
         // mask 5 and half of the next are present, so just 5 is kept.
         w.Header(TRI_SMOOTH, 14).U32(5).U16(1);
         return w.Bytes();
       }(),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FSmoothingGroup, (std::vector<uint32_t>{5}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGLTall3DSMesh> s;
    // Every damaged case must load without throwing and leave a consistent scene before its own
    // check runs.
    ASSERT_NO_THROW(s = Load3DSBytes(c.Bytes));
    ExpectConsistent(*s);
    c.Check(*s);
  }
}

// What the scene's warning says about a file cut short: the first chunk that
// reaches past the end (the outermost, which explains the rest), a header cut
// in two, a length that cannot be skipped. A whole file says nothing.
TEST(Reader3DSDamage, TruncationIsReportedAsAWarning) {
  T3DSFileDesc one;
  one.Objects = {Triangle3DS("First")};
  const std::string first = Write3DS(one);
  // Cutting at half the size ends inside the outermost chunk, which starts at byte 0. The expected
  // warning therefore names that chunk, with the full size as its reach.
  const std::string half = first.substr(0, first.size() / 2);
  const std::string size = std::to_string(first.size()), halfSize = std::to_string(half.size());
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Warnings;
  } cases[] = {
      {"a whole file", first, {}},
      {"half a file",
       half,
       {"chunk 0x4D4D at byte 0 runs past the end of the file (it reaches byte " + size +
        ", the file has " + halfSize + " bytes): the file is cut short and was read as far as "
        "it goes"}},
      {"a header cut in two",
       first + std::string("\x00\x40\x10", 3),
       {"the file ends inside a chunk header at byte " + size}},
      {"a skipped chunk shorter than its header",
       [] {
         TChunkWriter w;
         w.Header(0x1200, 5);
         return w.Bytes();
       }(),
       {"chunk at byte 0 has length 5, less than its own header: the rest of the file was not "
        "read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGLTall3DSMesh> s;
    ASSERT_NO_THROW(s = Load3DSBytes(c.Bytes));
    EXPECT_EQ(s->FWarnings, c.Warnings);
  }
}

TEST(Reader3DSDamage, VertexIndicesOutsideTheMeshRaiseWithTheirOffset) {
  // Mesh "Good" is fine; mesh "Bad" has a face whose third index is 3 of 3
  // vertices.
  TChunkWriter w;
  w.Begin(MAIN3DS).Begin(EDIT3DS);
  WriteObject(w, Triangle3DS("Good"));
  w.Begin(EDIT_OBJECT).Name("Bad").Begin(OBJ_TRIMESH);
  w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
  w.Begin(TRI_FACEL1).U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(1);
  // The offset is taken just before the third index of the second face is written. That index is
  // 3, outside vertices 0..2, and the error must point at its bytes.
  const size_t badAt = w.Size();
  w.U16(3).U16(0).End();
  w.End().End().End().End();

  TGLTall3DSMesh scene;
  try {
    // Loading into an existing scene lets the test inspect what was read after the exception.
    Load3DSInto(scene, w.Take());
    FAIL() << "an index outside the vertices must raise";
  } catch (const RangeError& e) {
    EXPECT_EQ(e.Message(), "Range check error");
    ASSERT_TRUE(e.Offset.has_value());
    EXPECT_EQ(*e.Offset, static_cast<int64_t>(badAt));
  }
  // What was read stays in the scene.
  ASSERT_EQ(scene.FNumMeshes, 2);
  EXPECT_EQ(scene.FMesh[1]->FName, "Bad");
  EXPECT_EQ(scene.FMesh[1]->FNumIndices, 6);
}

TEST(Reader3DSDamage, AMaterialIndexThatCannotBeStoredRaises) {
  // With 65536 materials the last has index 65535, the "no material" mark.
  TChunkWriter w;
  // 65536 names give material indices 0 through 65535.
  for (int i = 0; i < 65536; ++i) w.NameChunk(MAT_MATNAME, "m" + std::to_string(i));
  WriteObject(w, Triangle3DS("Tri", "m65534"));
  // The snapshot's only group references m65534, the highest index that can be stored, so it
  // loads.
  const std::string reachable = w.Bytes();
  w.Begin(EDIT_OBJECT).Name("Far").Begin(OBJ_TRIMESH);
  w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
  w.Begin(TRI_FACEL1).U16(1).U16(0).U16(1).U16(2).U16(0);
  // The offset recorded is the start of the group chunk naming m65535, which the error's offset
  // must equal.
  const size_t farGroupAt = w.Size();
  w.Begin(TRI_MATERIAL).Name("m65535").U16(1).U16(0).End();
  w.End().End().End();

  auto ok = Load3DSBytes(reachable);
  EXPECT_EQ(ok->FMesh[0]->FMatID, (std::vector<uint16_t>{65534}));

  TGLTall3DSMesh scene;
  try {
    Load3DSInto(scene, w.Take());
    FAIL() << "material index 65535 cannot be stored";
  } catch (const RangeError& e) {
    // The optional offset is compared directly: an empty offset fails the check, just as a wrong
    // value does.
    EXPECT_EQ(e.Offset, static_cast<int64_t>(farGroupAt));
  }
}

}  // namespace
