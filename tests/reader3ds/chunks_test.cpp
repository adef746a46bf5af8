// The 3DS reader chunk by chunk, on files built in code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/readers/chunks_3ds.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

using TBody = std::function<void(TChunkWriter&)>;

// MAIN3DS holding the version, the editor section with `edit` and, when
// given, the keyframer section with `keyf`.
std::string File(const TBody& edit, const TBody& keyf = nullptr, int32_t version = 3) {
  TChunkWriter w;
  // The version chunk comes first inside MAIN3DS; each Begin is closed by the End that follows it.
  w.Begin(MAIN3DS).Begin(VERS3DS).I32(version).End();
  w.Begin(EDIT3DS);
  // A null edit body leaves the editor section empty.
  if (edit) edit(w);
  w.End();
  // The keyframer section is written only when keyf is given, and always after the editor section.
  if (keyf) {
    w.Begin(KEYF3DS);
    keyf(w);
    w.End();
  }
  // This last End closes MAIN3DS, and Take returns the finished bytes.
  return w.End().Take();
}

// Captures a copy of the descriptions, so the body still works after the caller's vector is gone.
TBody Objects(std::vector<T3DSObjectDesc> objects) {
  return [objects](TChunkWriter& w) {
    for (const auto& o : objects) WriteObject(w, o);
  };
}

// A material named `name` whose body is written by `body`.
TBody Material(const std::string& name, const TBody& body) {
  // Captures name and body by value and writes MAT_MATNAME first inside MAT_MATRIAL, then the
  // optional body.
  return [name, body](TChunkWriter& w) {
    w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, name);
    if (body) body(w);
    w.End();
  };
}

// Runs a and then b on the same writer, so their chunks appear in that order; used to join bodies
// into one.
TBody Then(const TBody& a, const TBody& b) {
  return [a, b](TChunkWriter& w) {
    a(w);
    b(w);
  };
}

// Wraps an INT_PERCENTAGE chunk in chunk id and stores the value as its 16-bit pattern.
void Percent(TChunkWriter& w, uint16_t id, int16_t value) {
  w.Begin(id).Begin(INT_PERCENTAGE).U16(static_cast<uint16_t>(value)).End().End();
}

// Puts the pivot inside an object-description node, which is where the keyframer reads pivots
// from.
void Pivot(TChunkWriter& w, T3DPoint p) {
  w.Begin(KEYF_OBJDES).Begin(KEYF_OBJPIVOT).F32(p.X).F32(p.Y).F32(p.Z).End().End();
}

struct Case {
  const char* Name;
  std::string Bytes;
  std::function<void(const TGLTall3DSMesh&)> Check;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGLTall3DSMesh> scene;
    // On a throw, ASSERT_NO_THROW returns from RunCases, so the cases after that one do not run.
    ASSERT_NO_THROW(scene = Load3DSBytes(c.Bytes));
    c.Check(*scene);
  }
}

TEST(Reader3DS, Objects) {
  T3DSObjectDesc quad;
  quad.Name = "Quad";
  quad.Vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
  quad.Faces = {{0, 1, 2}, {0, 2, 3}};
  quad.Smoothing = {1, 0x80000002u};
  quad.Mapping = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.25f}};
  // Twelve floats: the first nine fill the local axes three at a time, and the last three the
  // local origin, as the checks below show.
  quad.Matrix = std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

  RunCases({
      {"vertices have Y and Z exchanged; faces, smoothing, mapping and matrix as read",
       File(Objects({quad})),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMeshes, 1);
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FName, "Quad");
         EXPECT_EQ(m.FNumVertex, 4);
         // Each file vertex (x, y, z) is stored as (x, z, y), so (1, 2, 3) becomes (1, 3, 2).
         EXPECT_EQ(m.FVertex, (std::vector<T3DPoint>{{1, 3, 2}, {4, 6, 5}, {7, 9, 8}, {1, 1, 1}}));
         // Every vertex starts with bone id -1.
         EXPECT_EQ(m.FBoneID, (std::vector<int32_t>{-1, -1, -1, -1}));
         // Two triangles of three indices each give 6.
         EXPECT_EQ(m.FNumIndices, 6);
         EXPECT_EQ(m.FIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
         EXPECT_EQ(m.FNormalIndices, m.FIndices);
         EXPECT_EQ(m.FSmoothingGroup, (std::vector<uint32_t>{1, 0x80000002u}));
         EXPECT_EQ(m.FMapping, (std::vector<TGLMap>{{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.25f}}));
         // The matrix rows keep their file order; Y and Z are not exchanged here.
         EXPECT_EQ(m.LocalAxis[0], (T3DPoint{1, 2, 3}));
         EXPECT_EQ(m.LocalAxis[2], (T3DPoint{7, 8, 9}));
         EXPECT_EQ(m.FLocalCoords, (T3DPoint{10, 11, 12}));
         EXPECT_EQ(m.FMatName, (std::vector<std::string>{""}));  // no group
         EXPECT_TRUE(m.FMatID.empty());
         // One face normal per face and one vertex normal per vertex.
         EXPECT_EQ(m.FaceNormal.size(), 2u);
         EXPECT_EQ(m.FVNormal.size(), 4u);
         EXPECT_EQ(s.FVersion, 3);
       }},
      {"a vertex list without mapping coordinates gets zero coordinates",
       File(Objects({Triangle3DS()})),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMesh[0]->FMapping, (std::vector<TGLMap>(3))); }},
      {"lights and cameras are meshes without vertices", File([](TChunkWriter& w) {
         w.Begin(EDIT_OBJECT).Name("Light01").Begin(OBJ_LIGHT).Floats({1, 2, 3});
         w.Begin(MAT_COLOR).Floats({1, 1, 1}).End();  // inside the light: skipped with it
         w.End().End();
         w.Begin(EDIT_OBJECT).Name("Camera01").Begin(OBJ_CAMERA).Floats({0, 0, 0, 1, 1, 1, 0, 45});
         w.End().End();
         WriteObject(w, Triangle3DS("Tri"));
       }),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMeshes, 3);
         EXPECT_EQ(s.FMesh[0]->FName, "Light01");
         EXPECT_EQ(s.FMesh[0]->FNumVertex, 0);
         EXPECT_EQ(s.FMesh[0]->FNumIndices, 0);
         EXPECT_EQ(s.FMesh[1]->FName, "Camera01");
         EXPECT_EQ(s.FMesh[2]->FNumIndices, 3);
         // IDs count from 1 in reading order, while the render order indexes meshes from 0.
         for (int i = 0; i < 3; ++i) EXPECT_EQ(s.FMesh[i]->FID, i + 1);
         EXPECT_EQ(s.FRenderOrder, (std::vector<int32_t>{0, 1, 2}));
       }},
      {"a chunk the reader does not know is skipped whole", File([](TChunkWriter& w) {
         // A background colour of length 18 whose body looks like a name chunk.
         w.Header(0x1200, 18).Header(MAT_MATNAME, 12).Raw(std::string("Fake\0\0", 6));
         // The outer length of 18 covers its own 6-byte header plus the inner 12-byte chunk.
         // Skipping by length lands exactly on this object, and no material is read from the inner
         // chunk.
         WriteObject(w, Triangle3DS("After"));
       }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMaterials, 0);
         ASSERT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FMesh[0]->FName, "After");
       }},
      {"a vertex count of 0 keeps the vertex arrays", File([](TChunkWriter& w) {
         w.Begin(EDIT_OBJECT).Name("A").Begin(OBJ_TRIMESH);
         w.Begin(TRI_VERTEXL).U16(1).Floats({1, 2, 3}).End();
         // The second list sets the count to 0 but leaves the array read from the first list.
         w.Begin(TRI_VERTEXL).U16(0).End();
         w.End().End();
       }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FNumVertex, 0);
         EXPECT_EQ(s.FMesh[0]->FVertex, (std::vector<T3DPoint>{{1, 3, 2}}));
       }},
      {"the version is stored and any version loads", File(Objects({Triangle3DS()}), nullptr, 2),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FVersion, 2);
         EXPECT_EQ(s.FNumMeshes, 1);
       }},
      {"an object without a mesh chunk counts, and the mesh after it is processed",
       File(Then(
           [](TChunkWriter& w) {
             // "Empty" holds only OBJ_HIDDEN and "Bare" holds nothing, yet each one counts as a
             // mesh.
             w.Begin(EDIT_OBJECT).Name("Empty").Begin(OBJ_HIDDEN).End().End();
             w.Begin(EDIT_OBJECT).Name("Bare").End();
           },
           Objects({Triangle3DS("Tri")}))),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FMesh.size(), 3u);
         EXPECT_EQ(s.FNumMeshes, 3);
         EXPECT_EQ(s.FRenderOrder, (std::vector<int32_t>{0, 1, 2}));
         EXPECT_EQ(s.FMesh[2]->FID, 3);
         EXPECT_EQ(s.FMesh[2]->FaceNormal.size(), 1u);
         EXPECT_EQ(s.FMesh[2]->FVNormal.size(), 3u);
         // The triangle's largest corner after the Y/Z exchange; the scene maximum equals it here.
         EXPECT_EQ(s.FMesh[2]->FMaximum, (T3DPoint{1, 0, 1}));
         EXPECT_EQ(s.FMaximum, (T3DPoint{1, 0, 1}));
         // An object that holds nothing has nothing, not even a material name.
         EXPECT_TRUE(s.FMesh[0]->FMatName.empty());
         EXPECT_TRUE(s.FMesh[1]->FMatName.empty());
       }},
      {"mesh chunks beyond the objects are not counted", File([](TChunkWriter& w) {
         // The OBJ_TRIMESH outside any object and the second one in "Twice" add no meshes; only
         // the one object counts.
         w.Empty(OBJ_TRIMESH);  // before any object
         w.Begin(EDIT_OBJECT).Name("Twice").Empty(OBJ_TRIMESH).Empty(OBJ_TRIMESH).End();
       }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FNumMeshes, 1);
         EXPECT_EQ(s.FMesh.size(), 1u);
       }},
  });
}

TEST(Reader3DS, Materials) {
  RunCases({
      {"24-bit colours, in the usual ambient, diffuse, specular order",
       File(Material("m",
                     [](TChunkWriter& w) {
                       WriteColour(w, MAT_AMBIENT, {51, 0, 0});
                       WriteColour(w, MAT_DIFFUSE, {255, 128, 0});
                       WriteColour(w, MAT_SPECULAR, {0, 0, 255});
                     })),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMaterials, 1);
         const TGL3DSMaterial& m = *s.FMaterial[0];
         EXPECT_EQ(m.FName, "m");
         // 24-bit components are divided by 255: 51 gives 0.2 and 128 gives 0.5019608.
         EXPECT_EQ(m.FAmbR, 0.2f);
         EXPECT_EQ(m.FDifR, 1.0f);
         EXPECT_EQ(m.FDifG, 0.5019608f);
         EXPECT_EQ(m.FDifB, 0.0f);
         EXPECT_EQ(m.FSpcB, 1.0f);
         EXPECT_TRUE(m.FHasMaterial);
         // Only the flag of the last colour chunk read (specular) stays set; the earlier flags are
         // cleared.
         EXPECT_TRUE(m.FIsSpecular);
         EXPECT_FALSE(m.FIsAmbient || m.FIsDiffuse);
         // With no transparency chunk, transparency stays 1.0.
         EXPECT_EQ(m.FTransparency, 1.0f);
       }},
      {"float colours; the last colour group decides the flags",
       File(Material("m",
                     [](TChunkWriter& w) {
                       w.Begin(MAT_DIFFUSE).Begin(MAT_COLOR).Floats({0.8f, 0.6f, 0.4f}).End();
                       w.Begin(0x0012).Floats({9, 9, 9}).End();  // gamma colour: skipped
                       w.End();
                       w.Begin(MAT_AMBIENT).Begin(MAT_COLOR).Floats({0.1f, 0.2f, 0.3f}).End().End();
                     })),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMaterial& m = *s.FMaterial[0];
         EXPECT_EQ(m.FDifR, 0.8f);
         EXPECT_EQ(m.FDifB, 0.4f);
         EXPECT_EQ(m.FAmbG, 0.2f);
         // Ambient came last, so only its flag is set.
         EXPECT_TRUE(m.FIsAmbient);
         EXPECT_FALSE(m.FIsDiffuse);
       }},
      {"transparency: integer percentage 25, and its low byte read signed",
       File(Then(Material("quarter", [](TChunkWriter& w) { Percent(w, MAT_TRANSPARENCY, 25); }),
                 Material("odd", [](TChunkWriter& w) { Percent(w, MAT_TRANSPARENCY, 200); }))),
       [](const TGLTall3DSMesh& s) {
         // Stored as 1 - percent / 100: 25 gives 0.75.
         EXPECT_EQ(s.FMaterial[0]->FTransparency, 0.75f);
         // 1 - (-56) / 100 = 1.56.
         EXPECT_EQ(s.FMaterial[1]->FTransparency, 1.56f);  // 200 is -56 as a signed byte
       }},
      {"transparency: the float form, and sub-chunks consumed by their length",
       File(Then(Material("float",
                          [](TChunkWriter& w) {
                            // Float percentage 40 gives 1 - 0.4 = 0.6.
                            w.Begin(MAT_TRANSPARENCY).Begin(FLOAT_PERCENTAGE).F32(40).End().End();
                          }),
                 Material("long",
                          [](TChunkWriter& w) {
                            // Two bytes more than the value, consumed with it (read as a
                            // header they would start a material).
                            w.Begin(MAT_TRANSPARENCY)
                                .Begin(INT_PERCENTAGE)
                                .U16(10)
                                .U16(MAT_MATNAME)
                                .End()
                                .End();
                            // Read as a chunk in its own right; FTwoSided set below shows the walk
                            // stayed in step after the longer percentage.
                            w.Empty(MAT_TWO_SIDE);
                          }))),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FNumMaterials, 2);
         EXPECT_EQ(s.FMaterial[0]->FTransparency, 0.6f);
         // 10 percent gives 0.9.
         EXPECT_EQ(s.FMaterial[1]->FTransparency, 0.9f);
         EXPECT_TRUE(s.FMaterial[1]->FTwoSided);
       }},
      {"transparency without a percentage chunk leaves the next chunk to the walk",
       File(Material("m",
                     [](TChunkWriter& w) {
                       // An empty transparency chunk leaves 1.0 and does not swallow the
                       // MAT_TWO_SIDE after it.
                       w.Empty(MAT_TRANSPARENCY);
                       w.Empty(MAT_TWO_SIDE);
                     })),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMaterial[0]->FTransparency, 1.0f);
         EXPECT_TRUE(s.FMaterial[0]->FTwoSided);
       }},
      {"texture map with parameters, and one without scale chunks",
       File(Then(Material("tex",
                          [](TChunkWriter& w) {
                            w.Begin(MAT_TEXTURE);
                            w.Begin(INT_PERCENTAGE).U16(100).End();  // strength: skipped
                            w.NameChunk(MAT_MAPFILE, "wood.bmp");
                            w.FloatChunk(MAT_USCALE, 2).FloatChunk(MAT_VSCALE, 3);
                            w.FloatChunk(MAT_UOFF, 0.5f).FloatChunk(MAT_VOFF, 0.25f);
                            w.FloatChunk(MAT_TEXROT, 1.5f);
                            w.End();
                          }),
                 Material("plain",
                          [](TChunkWriter& w) {
                            w.Begin(MAT_TEXTURE).NameChunk(MAT_MAPFILE, "a.bmp").End();
                          }))),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMaterial& t = *s.FMaterial[0];
         EXPECT_TRUE(t.FHasTextureMap);
         EXPECT_EQ(t.FFileName, "wood.bmp");
         EXPECT_EQ(t.FUS, 2.0f);
         EXPECT_EQ(t.FVS, 3.0f);
         EXPECT_EQ(t.FUOff, 0.5f);
         EXPECT_EQ(t.FVOff, 0.25f);
         EXPECT_EQ(t.FRot, 1.5f);
         // Without scale chunks the scales stay 0, not 1.
         EXPECT_EQ(s.FMaterial[1]->FUS, 0.0f);
         EXPECT_EQ(s.FMaterial[1]->FVS, 0.0f);
       }},
      {"bump map: strength and file name; a second map file goes to the texture name",
       File(Material("bump",
                     [](TChunkWriter& w) {
                       w.Begin(MAT_BUMPMAP);
                       w.Begin(INT_PERCENTAGE).U16(100).End();
                       w.NameChunk(MAT_MAPFILE, "bump.bmp");
                       w.NameChunk(MAT_MAPFILE, "second.bmp");
                       w.End();
                     })),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMaterial& m = *s.FMaterial[0];
         // A percentage of 100 is stored as a strength of 0.01.
         EXPECT_EQ(m.FBumpMapStrength, 0.01f);
         EXPECT_TRUE(m.FHasBumpMap);
         EXPECT_EQ(m.FBumpMapFileName, "bump.bmp");
         // The first map file names the bump file. The second lands in FFileName without setting
         // FHasTextureMap.
         EXPECT_EQ(m.FFileName, "second.bmp");
         EXPECT_FALSE(m.FHasTextureMap);
       }},
      {"maps other than texture and bump are skipped with their file names",
       File(Material(
           "m",
           [](TChunkWriter& w) { w.Begin(0xA210).NameChunk(MAT_MAPFILE, "opacity.bmp").End(); })),
       [](const TGLTall3DSMesh& s) { EXPECT_EQ(s.FMaterial[0]->FFileName, ""); }},
      {"master scale is read and not applied",
       File(
           Then([](TChunkWriter& w) { w.FloatChunk(MASTER_SCALE, 10); }, Objects({Triangle3DS()}))),
       [](const TGLTall3DSMesh& s) {
         // The file's scale of 10 is ignored: FMasterScale stays 1 and the vertex is unscaled.
         EXPECT_EQ(s.FMasterScale, 1.0f);
         EXPECT_EQ(s.FMesh[0]->FVertex[1], (T3DPoint{1, 0, 0}));
       }},
  });
}

TEST(Reader3DS, MaterialGroups) {
  T3DSObjectDesc four;
  four.Name = "Four";
  four.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  four.Faces = {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {0, 3, 2}};
  // "GLASS" differs from "glass" only in case, "nowhere" matches no material, and "stone" lists
  // face 9, which does not exist.
  four.Groups = {{"GLASS", {1, 3}}, {"nowhere", {2}}, {"stone", {9, 0}}};
  // Material 0 is stone and material 1 is glass, made 50 percent transparent.
  TBody materials =
      Then(Material("stone", nullptr),
           Material("glass", [](TChunkWriter& w) { Percent(w, MAT_TRANSPARENCY, 50); }));

  T3DSObjectDesc many = Triangle3DS("Many");
  for (int i = 0; i < 300; ++i) many.Groups.push_back({"g" + std::to_string(i), {0}});
  many.Groups.push_back({"stone", {0}});

  RunCases({
      {"groups name materials by ASCII-folded name; unknown names mean no material",
       File(Then(materials, Objects({four}))),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         EXPECT_EQ(m.FMatName, (std::vector<std::string>{"GLASS", "nowhere", "stone"}));
         // Face 9 of "stone" does not exist and is ignored.
         EXPECT_EQ(m.FMatID, (std::vector<uint16_t>{0, 1, kNoMaterial, 1}));
       }},
      {"faces in no group have no material", File(Then(materials, Objects({[] {
                                                     T3DSObjectDesc o = Triangle3DS();
                                                     o.Faces.push_back({0, 2, 1});
                                                     o.Groups = {{"glass", {1}}};
                                                     return o;
                                                   }()}))),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FMatID, (std::vector<uint16_t>{kNoMaterial, 1}));
       }},
      {"without materials, faces in no group have no material either",
       File(Objects({[] {
         T3DSObjectDesc o = Triangle3DS();
         o.Faces.push_back({0, 2, 1});
         o.Groups = {{"glass", {1}}};
         return o;
       }()})),
       [](const TGLTall3DSMesh& s) {
         // With no materials loaded, even the grouped face 1 finds nothing.
         EXPECT_EQ(s.FMesh[0]->FMatID, (std::vector<uint16_t>{kNoMaterial, kNoMaterial}));
       }},
      {"of two names alike but for case the first wins", File(Then(
           Then(Material("Wood", nullptr), Material("WOOD", nullptr)),
           Objects({Triangle3DS("A", "wood"), Triangle3DS("B", "WOOD")}))),
       [](const TGLTall3DSMesh& s) {
         // Both "wood" and "WOOD" match material 0, "Wood", the first of the two read.
         EXPECT_EQ(s.FMesh[0]->FMatID, (std::vector<uint16_t>{0}));
         EXPECT_EQ(s.FMesh[1]->FMatID, (std::vector<uint16_t>{0}));
       }},
      {"a group sees the materials read before it, the first of a name winning",
       File(Then(Then(Material("Wood", nullptr), Objects({Triangle3DS("A", "stone")})),
                 Then(Then(Material("stone", nullptr), Material("WOOD", nullptr)),
                      Objects({Triangle3DS("B", "stone"), Triangle3DS("C", "wood")})))),
       [](const TGLTall3DSMesh& s) {
         ASSERT_EQ(s.FMesh.size(), 3u);
         // A is read before "stone" exists, so it gets no material. B finds stone at index 1, and
         // C's "wood" finds "Wood" at 0 rather than the later "WOOD" at 2.
         EXPECT_EQ(s.FMesh[0]->FMatID, (std::vector<uint16_t>{kNoMaterial}));
         EXPECT_EQ(s.FMesh[1]->FMatID, (std::vector<uint16_t>{1}));
         EXPECT_EQ(s.FMesh[2]->FMatID, (std::vector<uint16_t>{0}));
       }},
      {"each mesh's groups start afresh", File(Then(materials, Objects({four, [] {
                   T3DSObjectDesc o = Triangle3DS("Second");
                   o.Groups = {{"glass", {0}}};
                   return o;
                 }(), Triangle3DS("Third")}))),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[1]->FMatName, (std::vector<std::string>{"glass"}));
         EXPECT_EQ(s.FMesh[1]->FMatID, (std::vector<uint16_t>{1}));
         // Third has no groups, so it gets the single empty name rather than Second's "glass".
         EXPECT_EQ(s.FMesh[2]->FMatName, (std::vector<std::string>{""}));
       }},
      {"more than 255 groups in one mesh", File(Then(materials, Objects({many}))),
       [](const TGLTall3DSMesh& s) {
         const TGL3DSMesh& m = *s.FMesh[0];
         // 300 numbered groups plus "stone". Face 0 is in every one, and the last group, stone,
         // leaves material 0.
         ASSERT_EQ(m.FMatName.size(), 301u);
         EXPECT_EQ(m.FMatName[299], "g299");
         EXPECT_EQ(m.FMatID, (std::vector<uint16_t>{0}));
       }},
      {"a group before the face list sizes nothing",
       File(Then(materials,
                 [](TChunkWriter& w) {
                   w.Begin(EDIT_OBJECT).Name("Early").Begin(OBJ_TRIMESH);
                   // TRI_MATERIAL comes before TRI_FACEL1: the name is kept, but with no face
                   // count yet no IDs are made.
                   w.Begin(TRI_MATERIAL).Name("glass").U16(1).U16(0).End();
                   w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
                   w.Begin(TRI_FACEL1).U16(1).U16(0).U16(1).U16(2).U16(0).End();
                   w.End().End();
                 })),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FMatName, (std::vector<std::string>{"glass"}));
         EXPECT_TRUE(s.FMesh[0]->FMatID.empty());
       }},
      {"a group with no faces names a material but marks nothing",
       File(Then(materials, Objects({[] {
                   T3DSObjectDesc o = Triangle3DS();
                   o.Groups = {{"glass", {}}};
                   return o;
                 }()}))),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FMatName, (std::vector<std::string>{"glass"}));
         // The name is listed even though no face uses it.
         EXPECT_TRUE(s.FMesh[0]->FMatID.empty());
       }},
      {"a mesh with a transparent face is drawn last",
       File(Then(materials, Objects({Triangle3DS("A", "glass"), Triangle3DS("B", "stone"),
                                     Triangle3DS("C", "stone")}))),
       [](const TGLTall3DSMesh& s) {
         // The order must be exactly 2, 1, 0, with mesh 0 (the glass one) last.
         EXPECT_EQ(s.FRenderOrder, (std::vector<int32_t>{2, 1, 0}));
       }},
  });
}

TEST(Reader3DS, KeyframerPivots) {
  T3DSObjectDesc a = Triangle3DS("A"), b = Triangle3DS("B");
  a.Vertices = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};
  RunCases({
      {"the pivot is subtracted as stored, from a vertex with Y and Z exchanged",
       File(Objects({a}),
            [](TChunkWriter& w) {
              Pivot(w, {1, 2, 3});
            }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FPivot, (T3DPoint{1, 2, 3}));
         // File (1, 2, 3) is stored (1, 3, 2), then (1, 3, 2) - (1, 2, 3).
         EXPECT_EQ(s.FMesh[0]->FVertex[0], (T3DPoint{0, 1, -1}));
       }},
      {"pivots go to meshes by node order; extra nodes change nothing",
       File(Objects({a, b}),
            [](TChunkWriter& w) {
              w.Begin(KEYF_OBJPIVOT).Floats({7, 7, 7}).End();  // before any node: ignored
              Pivot(w, {0, 0, 1});
              Pivot(w, {0, 0, 2});
              // A third pivot with only two meshes changes nothing.
              Pivot(w, {0, 0, 3});
            }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FPivot, (T3DPoint{0, 0, 1}));
         EXPECT_EQ(s.FMesh[1]->FPivot, (T3DPoint{0, 0, 2}));
       }},
      {"nodes in the opposite order swap the pivots",
       File(Objects({a, b}),
            [](TChunkWriter& w) {
              // Node names are not read: the first node goes to the first mesh.
              WriteObjectNode(w, 0, "B", {0, 0, 5});
              WriteObjectNode(w, 1, "A", {0, 0, 6});
            }),
       [](const TGLTall3DSMesh& s) {
         EXPECT_EQ(s.FMesh[0]->FPivot, (T3DPoint{0, 0, 5}));
         EXPECT_EQ(s.FMesh[1]->FPivot, (T3DPoint{0, 0, 6}));
       }},
  });
}

TEST(Reader3DS, ChunksWithoutTheirTargetChangeNothingAndKeepTheWalkInStep) {
  // Every chunk that addresses a mesh or a material, before any exists; each
  // consumes its data, so the object and material after them read normally.
  std::string bytes = File([](TChunkWriter& w) {
    w.Begin(TRI_VERTEXL).U16(1).Floats({1, 2, 3}).End();
    w.Begin(TRI_FACEL1).U16(1).U16(0).U16(0).U16(0).U16(0).End();
    w.Begin(TRI_MATERIAL).Name("x").U16(1).U16(0).End();
    w.Begin(TRI_MAPPINGCOORDS).U16(1).Floats({1, 2}).End();
    w.Begin(TRI_MATRIX).Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).End();
    w.Empty(TRI_SMOOTH);
    w.Begin(MAT_DIFFUSE).Begin(MAT_COLOR).Floats({1, 1, 1}).End().End();
    Percent(w, MAT_TRANSPARENCY, 50);
    Percent(w, MAT_BUMPMAP, 50);
    w.Empty(MAT_TWO_SIDE).Empty(MAT_TEXTURE).NameChunk(MAT_MAPFILE, "x.bmp");
    w.FloatChunk(MAT_USCALE, 4);
    Material("m", nullptr)(w);
    WriteObject(w, Triangle3DS("Tri", "m"));
  });
  auto scene = Load3DSBytes(bytes);
  ASSERT_EQ(scene->FNumMaterials, 1);
  const TGL3DSMaterial& m = *scene->FMaterial[0];
  // None of the earlier material chunks reached m: transparency stays 1 and every flag stays off.
  EXPECT_EQ(m.FTransparency, 1.0f);
  EXPECT_FALSE(m.FTwoSided || m.FHasTextureMap || m.FHasMaterial);
  EXPECT_EQ(m.FBumpMapFileName, "");
  ASSERT_EQ(scene->FNumMeshes, 1);
  EXPECT_EQ(scene->FMesh[0]->FNumVertex, 3);
  // The triangle's group "m" resolves to the only material, index 0.
  EXPECT_EQ(scene->FMesh[0]->FMatID, (std::vector<uint16_t>{0}));
}

TEST(Reader3DS, StartOfReadingReplacesTheEarlierLoad) {
  TGLTall3DSMesh scene;
  T3DSFileDesc big;
  big.Materials.resize(2);
  big.Materials[1].Name = "Other";
  big.Objects = {Triangle3DS("A"), Triangle3DS("B"), Triangle3DS("C")};
  Load3DSInto(scene, Write3DS(big));
  ASSERT_EQ(scene.FRenderOrder.size(), 3u);

  // Changes these fields to check that the next load resets them.
  scene.FName = "earlier.3ds";
  scene.FMasterScale = 0;
  T3DSFileDesc small;
  small.Objects = {Triangle3DS("D")};
  Load3DSInto(scene, Write3DS(small));
  // The new load empties the name and sets the master scale back to 1.
  EXPECT_EQ(scene.FName, "");
  EXPECT_EQ(scene.FMasterScale, 1.0f);
  EXPECT_EQ(scene.FNumMaterials, 0);
  EXPECT_TRUE(scene.FMaterial.empty());
  ASSERT_EQ(scene.FNumMeshes, 1);
  EXPECT_EQ(scene.FMesh[0]->FName, "D");
  EXPECT_EQ(scene.FRenderOrder, (std::vector<int32_t>{0}));
  // The dropped objects are still the scene's, destroyed with it.
  EXPECT_EQ(scene.Components().size(), 6u);
}

TEST(Reader3DS, LoadFromFileSetsTheTypeAndReportsOpenErrors) {
  TScratchDir dir;
  TGLTall3DSMesh scene;
  const std::string missing = (dir.Path() / "missing.3ds").string();
  try {
    // The message quotes the full path, as checked below.
    scene.Load3DSFromFile(missing);
    ADD_FAILURE() << "a missing file must raise";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(e.Message(), "Unable to open file \"" + missing + "\"");
  }
  EXPECT_EQ(scene.FType, Mesh3DS);  // set before the open

  // A folder cannot be read; an empty file holds nothing.
  EXPECT_THROW(scene.Load3DSFromFile(dir.Path().string()), FileOpenError);
  TGLTall3DSMesh empty;
  // An empty file loads without error and gives no meshes.
  EXPECT_NO_THROW(empty.Load3DSFromFile(dir.Write("empty.3ds", "")));
  EXPECT_EQ(empty.FNumMeshes, 0);

  T3DSFileDesc file;
  file.Objects = {Triangle3DS()};
  TGLTall3DSMesh loaded;
  // dir.Write returns the path of the file it wrote.
  loaded.Load3DSFromFile(dir.Write("t.3ds", Write3DS(file)));
  EXPECT_EQ(loaded.FType, Mesh3DS);
  EXPECT_EQ(loaded.FNumMeshes, 1);
}

}  // namespace
