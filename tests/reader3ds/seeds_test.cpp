// The fuzz target's seeds are files built here. This test checks that
// fuzz/seeds/3ds holds them as built; run it with CRISTALLO_WRITE_SEEDS=1 to
// write them anew after changing a builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "modellib/readers/chunks_3ds.h"
#include "tests/support/keyframer_3ds.h"
#include "tests/support/scene_3ds.h"

namespace {

// Keyed by file name under fuzz/seeds/3ds; std::map visits the names in sorted order. The test
// compares bytes, so each builder must give the same bytes on every run.
std::map<std::string, std::string> Seeds() {
  std::map<std::string, std::string> seeds;
  seeds["rich.3ds"] = Rich3DS();

  T3DSFileDesc swapped;
  swapped.Materials.resize(1);
  swapped.Materials[0].Name = "Glass";
  swapped.Materials[0].TransparencyPercent = 50;
  // A names "glass", which differs in case from the material's "Glass", and B names a material
  // that no entry holds; there is one pivot per object.
  swapped.Objects = {Triangle3DS("A", "glass"), Triangle3DS("B", "Missing")};
  swapped.Pivots = {{0, 0, 1}, {1, 0, 0}};
  seeds["groups_pivots.3ds"] = Write3DS(swapped);

  // Chunks written by hand: every Begin opens a chunk that a later End closes, so the Begins and
  // Ends must pair before Take.
  TChunkWriter w;
  w.Begin(MAIN3DS).Begin(EDIT3DS);
  w.Begin(MAT_MATRIAL).NameChunk(MAT_MATNAME, "Map");
  w.Begin(MAT_DIFFUSE).Begin(MAT_COLOR).Floats({0.8f, 0.6f, 0.4f}).End().End();
  w.Begin(MAT_TRANSPARENCY).Begin(FLOAT_PERCENTAGE).F32(30).End().End();
  w.Begin(MAT_TEXTURE).NameChunk(MAT_MAPFILE, "t.bmp").FloatChunk(MAT_USCALE, 2);
  w.FloatChunk(MAT_VSCALE, 2).FloatChunk(MAT_UOFF, 0.5f).FloatChunk(MAT_VOFF, 0.5f);
  w.FloatChunk(MAT_TEXROT, 1).End();
  w.Begin(MAT_BUMPMAP).Begin(INT_PERCENTAGE).U16(100).End().NameChunk(MAT_MAPFILE, "b.bmp").End();
  // Closes MAT_MATRIAL, so MASTER_SCALE and both objects sit directly inside EDIT3DS.
  w.End();
  w.FloatChunk(MASTER_SCALE, 10);
  w.Begin(EDIT_OBJECT).Name("Light01").Begin(OBJ_LIGHT).Floats({1, 2, 3}).End().End();
  w.Begin(EDIT_OBJECT).Name("Camera01").Begin(OBJ_CAMERA).Floats({0, 0, 0, 1, 1, 1, 0, 45});
  w.End().End();
  // Closes EDIT3DS and then MAIN3DS, leaving nothing open.
  w.End().End();
  seeds["materials_lights.3ds"] = w.Take();

  // A face whose index is outside its mesh: the error path.
  TChunkWriter bad;
  // Starts at EDIT_OBJECT, with no MAIN3DS or EDIT3DS around it.
  bad.Begin(EDIT_OBJECT).Name("Bad").Begin(OBJ_TRIMESH);
  bad.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
  // One face with corners 0, 1 and 3, followed by one more 16-bit value; only vertices 0 to 2
  // exist.
  bad.Begin(TRI_FACEL1).U16(1).U16(0).U16(1).U16(3).U16(0).End();
  bad.End().End();
  seeds["bad_index.3ds"] = bad.Take();

  // A keyframer of every node kind and track: a dummy grouping two
  // instances, a camera aimed at its target with a child, TCB and ease keys,
  // two rotation keys at one frame, hide and morph tracks.
  T3DSFileDesc animated;
  animated.Objects = {Triangle3DS("A"), Triangle3DS("B")};
  // Nine values forming an identity, then 2, 3, 4.
  animated.Objects[1].Matrix = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4};
  TKeyframerDesc kf;
  kf.Range = {{0, 50}};
  // Current is 1600, outside the range 0 to 50.
  kf.Current = 1600;
  TNodeDesc dummy, a1, a2, camera, target, b;
  dummy.Id = 0, dummy.Name = "$$$DUMMY", dummy.Instance = "Group";
  dummy.Tracks = {{kTrackPos, {Key(0, {0, 0, 0}), Key(20, {1, 2, 3}, Tcb(0.5f, -0.5f, 0.25f, 0.3f, 0.4f))}},
                  {kTrackRot, {Key(0, {0.5f, 0, 0, 1}), Key(10, {0.5f, 1, 0, 0}), Key(10, {1, 0, 1, 0})}},
                  {kTrackScale, {Key(0, {1, 1, 1}), Key(30, {2, 2, 2})}}};
  // Parent holds the Id of another node: 0 is the dummy.
  a1.Id = 1, a1.Name = "A", a1.Parent = 0, a1.Pivot = {{0.5f, 0, 0}};
  a1.Tracks = {{kTrackHide, {Key(5, {}), Key(15, {})}}};
  a2.Id = 2, a2.Name = "A", a2.Instance = "copy", a2.Parent = 0;
  TKeyDesc morph = Key(0, {});
  morph.Name = "B";
  a2.Tracks = {{kTrackMorph, {morph}}};
  camera.Chunk = kKeyfCamera, camera.Id = 3, camera.Name = "Cam";
  camera.Tracks = {{kTrackPos, {Key(0, {0, -10, 0}), Key(40, {10, -10, 5})}},
                   {kTrackRoll, {Key(0, {0}), Key(40, {45})}}};
  // Has the same name as the camera; only Chunk and Id tell the two apart.
  target.Chunk = kKeyfTarget, target.Id = 4, target.Name = "Cam";
  target.Tracks = {{kTrackPos, {Key(0, {0, 0, 0})}}};
  b.Id = 5, b.Name = "B", b.Parent = 3;
  // Each parent (Ids 0 and 3) comes ahead of its children.
  kf.Nodes = {dummy, a1, a2, camera, target, b};
  seeds["keyframer.3ds"] = Write3DSKeyframer(animated, kf);
  return seeds;
}

// A file that cannot be opened reads as an empty string, so the comparison fails instead of
// throwing.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzSeeds, AreTheFilesBuiltHere) {
  const char* source = std::getenv("CRISTALLO_SOURCE_DIR");
  // Without it the seed directory cannot be found; ASSERT ends the test here.
  ASSERT_NE(source, nullptr);
  const std::filesystem::path dir = std::filesystem::path(source) / "fuzz" / "seeds" / "3ds";
  const bool write = std::getenv("CRISTALLO_WRITE_SEEDS") != nullptr;
  if (write) std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : Seeds()) {
    if (write) {
      // The temporary stream is flushed and closed at the end of this statement, so ReadFile below
      // reads back the file just written.
      std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // EXPECT lets every seed be checked, and each mismatch names its file.
    EXPECT_EQ(ReadFile(dir / name), bytes) << name << " differs from its builder";
  }
}

}  // namespace
