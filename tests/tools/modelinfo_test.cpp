// modelinfo as a program: the real-world 3DS files, the command line, and the
// JSON it prints.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "modellib/readers/chunks_3ds.h"
#include "tests/support/hostile_inputs.h"
#include "tests/support/json_value.h"
#include "tests/support/keyframer_3ds.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kModelInfo = MODELINFO_PATH;

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TObjectCounts {
  std::string Name;
  int Vertices = 0;
  int Faces = 0;
};

// The objects of a 3DS file with their vertex and face counts, found by
// walking the chunk tree by its lengths (the way a nesting reader does, not
// the library's flat walk), so the two readings check each other.
void WalkChunks(const std::string& f, size_t begin, size_t end, std::vector<TObjectCounts>& out) {
  auto u16 = [&f](size_t p) {
    return static_cast<int>(static_cast<unsigned char>(f[p]) | static_cast<unsigned char>(f[p + 1])
                                                                   << 8);
  };
  size_t p = begin;
  while (p + 6 <= end) {
    const int id = u16(p);
    const uint32_t length = static_cast<uint32_t>(u16(p + 2)) | static_cast<uint32_t>(u16(p + 4))
                                                                    << 16;
    if (length < 6 || p + length > end) break;
    const size_t body = p + 6, next = p + length;
    if (id == MAIN3DS || id == EDIT3DS || id == OBJ_TRIMESH) {
      WalkChunks(f, body, next, out);
    } else if (id == EDIT_OBJECT) {
      size_t zero = f.find('\0', body);
      out.push_back({f.substr(body, zero - body), 0, 0});
      WalkChunks(f, zero + 1, next, out);
    } else if (id == TRI_VERTEXL && !out.empty()) {
      out.back().Vertices = u16(body);
    } else if (id == TRI_FACEL1 && !out.empty()) {
      out.back().Faces = u16(body);
    }
    p = next;
  }
}

TEST(ModelInfo, LoadsEveryCorpusFileWithTheCountsTheFileHolds) {
  const char* corpus = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!corpus || !*corpus) GTEST_SKIP() << "no corpus";
  TScratchDir scratch;
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(corpus) / "3ds")) {
    std::string path = entry.path().string();
    // A 3DS file kept without an extension loads under a ".3ds" name.
    if (entry.path().extension().empty())
      path = scratch.Write(entry.path().filename().string() + ".3ds", ReadFile(entry.path()));
    SCOPED_TRACE(path);
    ++files;

    TProgramRun run = RunProgram(kModelInfo, {"--json", path});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue info = TJsonValue::Parse(run.Out);
    EXPECT_EQ(info["format"].Text, "3ds");
    EXPECT_TRUE(info["error"].IsNull());

    std::vector<TObjectCounts> objects;
    const std::string bytes = ReadFile(path);
    WalkChunks(bytes, 0, bytes.size(), objects);
    ASSERT_FALSE(objects.empty());
    ASSERT_EQ(info["meshes"].Size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      const TJsonValue& mesh = info["meshes"][i];
      EXPECT_EQ(mesh["name"].Text, objects[i].Name);
      EXPECT_EQ(mesh["vertices"].AsNumber(), objects[i].Vertices) << objects[i].Name;
      EXPECT_EQ(mesh["faces"].AsNumber(), objects[i].Faces) << objects[i].Name;
    }
  }
  EXPECT_GE(files, 14);
}

TEST(ModelInfo, CommandLine) {
  TScratchDir scratch;
  T3DSFileDesc file;
  file.Objects = {Triangle3DS("Tri")};
  const std::string model = scratch.Write("model.3DS", Write3DS(file));
  const std::string other = scratch.Write("model.obj", "o x\n");
  const std::string dir = scratch.Path().string();
  // Reading either would never end: the zero device has no end, and a pipe
  // with no writer blocks.
  const std::string zero = dir + "/zero.3ds", fifo = dir + "/pipe.bin";
#ifndef _WIN32  // devices and named pipes under a file name are a POSIX matter
  std::filesystem::create_symlink("/dev/zero", zero);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
  // Bytes in which no reader finds anything: an empty scene, not a success.
  const std::string junk = scratch.Write("junk.3ds", "plain text, no chunks\n");
  const std::string noMagic = scratch.Write("junk.bin", std::string(64, 'x'));
  struct Case {
    std::vector<std::string> Args;
    int Exit;
    std::string Out, Err;  // expected parts of each
  } cases[] = {
      {{model}, 0, "mesh 0 \"Tri\": 3 vertices, 1 faces", ""},
      {{"--json", model}, 0, "\"num_meshes\": 1", ""},
      {{model, "--json"}, 0, "\"num_meshes\": 1", ""},
      {{"--full", model}, 0, "  face 0 0 1 2", ""},
      {{"--help"}, 0, "usage: modelinfo [--json] [--full] [--frame F] [--strict] [--texture-path DIR] FILE", ""},
      {{}, 2, "", "no file given"},
      {{"--colour", model}, 2, "", "unknown option --colour"},
      {{model, model}, 2, "", "one file at a time"},
      {{dir + "/missing.3ds"}, 2, "", dir + "/missing.3ds: no such file"},
      {{dir}, 2, "", "is a directory"},
      {{other}, 2, "", "no reader for this ending (read are .3ds, .txt, .bin"},
      {{"--", "--json"}, 2, "", "--json: no such file"},
#ifndef _WIN32
      {{zero}, 2, "", "zero.3ds: is not a regular file"},
      {{"--json", fifo}, 2, "", "pipe.bin: is not a regular file"},
#endif
      {{junk}, 1, "meshes: 0 of 0 objects", "junk.3ds: NothingRecognised: nothing in the file"},
      {{"--json", noMagic}, 1, "\"type\": \"NothingRecognised\"", "junk.bin: NothingRecognised"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.Args) shown += a + " ";
    SCOPED_TRACE(shown);
    TProgramRun run = RunProgram(kModelInfo, c.Args, 20000);
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    if (c.Exit == 2) {
      EXPECT_EQ(run.Out, "");
    }
  }
}

TEST(ModelInfo, JsonHoldsWhatTheSceneHolds) {
  TScratchDir scratch;
  T3DSFileDesc file;
  file.Materials.resize(1);
  file.Materials[0].Name = "Caf\xE9 \x80";  // Windows-1252: e acute, euro sign
  file.Materials[0].TransparencyPercent = 25;
  file.Materials[0].TextureFile = "t.bmp";
  T3DSObjectDesc tri = Triangle3DS("N\xE4me", "Nowhere");
  tri.Vertices[2].Z = std::numeric_limits<float>::infinity();
  file.Objects = {tri};
  const std::string path = scratch.Write("m.3ds", Write3DS(file));

  TProgramRun run = RunProgram(kModelInfo, {"--json", "--full", path});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const TJsonValue info = TJsonValue::Parse(run.Out);
  EXPECT_EQ(info["file"].Text, path);
  EXPECT_EQ(info["type"].AsNumber(), 1);
  EXPECT_EQ(info["num_materials"].AsNumber(), 1);
  const TJsonValue& m = info["materials"][0];
  EXPECT_EQ(m["name"].Text, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(m["transparency"].AsNumber(), 0.75);
  EXPECT_EQ(m["texture"].Text, "t.bmp");
  EXPECT_EQ(m["bump_map"].Text, "");
  EXPECT_EQ(m["two_sided"].Text, "false");
  EXPECT_EQ(m["diffuse"].Size(), 3u);
  const TJsonValue& mesh = info["meshes"][0];
  EXPECT_EQ(mesh["name"].Text, "N\xC3\xA4me");
  EXPECT_EQ(mesh["materials"][0].Text, "Nowhere");
  EXPECT_EQ(mesh["mat_id"][0].AsNumber(), 65535);  // a name the scene does not hold
  EXPECT_EQ(mesh["indices"].Size(), 3u);
  // File (0, 1, inf) is stored (0, inf, 1): not finite, printed as null.
  EXPECT_TRUE(mesh["vertex"][2][1].IsNull());
  EXPECT_EQ(mesh["vertex"][2][2].AsNumber(), 1);
  EXPECT_EQ(mesh["vnormal"].Size(), 3u);
  EXPECT_EQ(mesh["face_normal"].Size(), 1u);
  EXPECT_EQ(mesh["mapping"].Size(), 3u);
  EXPECT_EQ(info["render_order"][0].AsNumber(), 0);
  EXPECT_EQ(info["skeletons"].Size(), 0u);
  EXPECT_TRUE(info["error"].IsNull());
}

// --frame places the meshes by the 3DS keyframer: per mesh the box of its
// placements that are not hidden; --full adds the node tree.
TEST(ModelInfo, FrameShowsPosedBoxesAndFullTheNodeTree) {
  TScratchDir scratch;
  T3DSFileDesc file;
  file.Objects = {Triangle3DS("A"), Triangle3DS("B")};
  TKeyframerDesc kf;
  kf.Range = {{0, 10}};
  TNodeDesc a, b;
  a.Id = 0, a.Name = "A";
  // Two keys: the spline's end tangents are the chord, so it is a line.
  a.Tracks = {{kTrackPos, {Key(0, {0, 0, 0}), Key(10, {10, 0, 0})}}};
  b.Id = 1, b.Name = "B", b.Parent = 0;
  b.Tracks = {{kTrackHide, {Key(4, {})}}};
  kf.Nodes = {a, b};
  const std::string path = scratch.Write("k.3ds", Write3DSKeyframer(file, kf));
  struct TRow {
    const char* Frame;
    double X;         // where A's first vertex is
    bool BShown;      // B is hidden from frame 4 on
  };
  for (const TRow& row : {TRow{"2.5", 2.5, true}, TRow{"5", 5, false}, TRow{"-3", 0, true}}) {
    SCOPED_TRACE(row.Frame);
    TProgramRun run = RunProgram(kModelInfo, {"--json", "--frame", row.Frame, path});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue info = TJsonValue::Parse(run.Out);
    EXPECT_EQ(info["frame"].AsNumber(), std::stod(row.Frame));
    // File (x, y, z) is ours (x, z, y): the triangle spans X and Z.
    const TJsonValue& mesh = info["meshes"][0];
    EXPECT_NEAR(mesh["posed_min"][0].AsNumber(), row.X, 1e-5);
    EXPECT_NEAR(mesh["posed_max"][0].AsNumber(), row.X + 1, 1e-5);
    EXPECT_NEAR(mesh["posed_max"][2].AsNumber(), 1, 1e-5);
    EXPECT_EQ(info["meshes"][1]["posed_min"].IsNull(), !row.BShown);
  }
  TProgramRun full = RunProgram(kModelInfo, {"--json", "--full", path});
  ASSERT_EQ(full.Exit, 0) << full.Err;
  const TJsonValue info = TJsonValue::Parse(full.Out);
  const TJsonValue& tree = info["keyframer"];
  EXPECT_EQ(tree["frames"][1].AsNumber(), 10);
  EXPECT_EQ(tree["nodes"].Size(), 2u);
  EXPECT_EQ(tree["nodes"][1]["name"].Text, "B");
  EXPECT_EQ(tree["nodes"][1]["parent"].AsNumber(), 0);
  EXPECT_EQ(tree["nodes"][1]["mesh"].AsNumber(), 1);
  EXPECT_EQ(tree["nodes"][0]["keys"]["position"].AsNumber(), 2);
  EXPECT_EQ(tree["nodes"][1]["keys"]["hide"].AsNumber(), 1);
  for (const char* bad : {"x", "1e999", ""}) {
    TProgramRun run = RunProgram(kModelInfo, {"--frame", bad, path});
    EXPECT_EQ(run.Exit, 2) << bad;
  }
}

TEST(ModelInfo, TextureFilesWarningsAndCornerNormals) {
  // Three textured materials: one beside the model under a Windows path in
  // another case, one only in a --texture-path folder, one nowhere.
  TScratchDir scratch;
  std::filesystem::create_directories(scratch.Path() / "m" / "Maps");
  std::filesystem::create_directories(scratch.Path() / "lib");
  scratch.Write("m/Maps/wood.bmp", "x");
  scratch.Write("lib/stone.png", "x");
  T3DSFileDesc file;
  file.Materials.resize(4);
  const char* textures[] = {"C:\\ART\\WOOD.BMP", "stone.png", "gone.tga", ""};
  for (size_t i = 0; i < 4; ++i) {
    file.Materials[i].Name = "M" + std::to_string(i);
    file.Materials[i].TextureFile = textures[i];
  }
  T3DSObjectDesc o = Triangle3DS("Tri", "M0");
  o.Vertices.push_back({1, 1, 0});
  o.Faces.push_back({1, 3, 2});
  o.Groups[0].Faces = {0, 1};
  o.Smoothing = {1, 1};
  file.Objects = {o};
  const std::string path = scratch.Write("m/model.3ds", Write3DS(file));

  const std::string lib = (scratch.Path() / "lib").string();
  TProgramRun run = RunProgram(kModelInfo, {"--json", "--full", "--texture-path", lib, path});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const TJsonValue info = TJsonValue::Parse(run.Out);
#ifdef _WIN32
  // The system's names ignore letter case: the file is found under the
  // spelling the lookup asked for.
  auto folded = [](std::string t) {
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  EXPECT_EQ(folded(info["materials"][0]["texture_file"].Text), "maps/wood.bmp");
#else
  EXPECT_EQ(info["materials"][0]["texture_file"].Text, "Maps/wood.bmp");
#endif
  EXPECT_EQ(info["materials"][1]["texture_file"].Text, "../lib/stone.png");
  EXPECT_TRUE(info["materials"][2]["texture_file"].IsNull());
  EXPECT_TRUE(info["materials"][3]["texture_file"].IsNull());
  ASSERT_EQ(info["warnings"].Size(), 1u);
  EXPECT_EQ(info["warnings"][0].Text, "texture \"gone.tga\" of material \"M2\" not found");
  EXPECT_NE(run.Err.find("modelinfo: " + path +
                         ": warning: texture \"gone.tga\" of material \"M2\" not found\n"),
            std::string::npos)
      << run.Err;
  // Two coplanar faces of one group: six corners, all the plane's normal.
  const TJsonValue& corners = info["meshes"][0]["corner_normals"];
  ASSERT_EQ(corners.Size(), 6u);
  for (size_t c = 0; c < 6; ++c) {
    EXPECT_NEAR(corners[c][0].AsNumber(), 0, 1e-6);
    EXPECT_NEAR(std::abs(corners[c][1].AsNumber()), 1, 1e-6);
    EXPECT_NEAR(corners[c][2].AsNumber(), 0, 1e-6);
  }

  // Without the folder the second is missing too; without --full no corners.
  run = RunProgram(kModelInfo, {"--json", "--texture-path=" + lib + "/none", path});
  const TJsonValue fewer = TJsonValue::Parse(run.Out);
  EXPECT_TRUE(fewer["materials"][1]["texture_file"].IsNull());
  EXPECT_EQ(fewer["warnings"].Size(), 2u);
  EXPECT_THROW(fewer["meshes"][0]["corner_normals"], std::out_of_range);
  EXPECT_EQ(RunProgram(kModelInfo, {"--json", path, "--texture-path"}).Exit, 2);
}

// What modelinfo holds at its peak, its description included, stays within
// 64 x the file + 64 MB on the most costly input: its output is written as
// it is made, not gathered whole. Measured as the largest resident size of
// the programs this test ran (each test runs in a process of its own).
TEST(ModelInfo, PeakMemoryStaysWithinTheBoundOnAHostileFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's quarantine and shadow memory swell the resident size";
#elif defined(_WIN32)
  GTEST_SKIP() << "the children's peak resident size is read with getrusage";
#else
  constexpr size_t kBytes = size_t{2} << 20;
  TScratchDir scratch;
  const std::string path =
      scratch.Write("objects.3ds", recipes::All().front().Make(kBytes));
  for (const char* mode : {"--json", "--full"}) {
    TProgramRun run = RunProgram(kModelInfo, {mode, path});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_GT(run.Out.size(), kBytes);
  }
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  const double peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
  std::printf("modelinfo's peak resident size: %.1f MB for a %zu MB file\n", peakMB, kBytes >> 20);
  EXPECT_LE(peakMB, 64.0 * 2 + 64);
#endif
}

TEST(ModelInfo, AFailedLoadShowsWhatWasBuiltAndTheError) {
  TScratchDir scratch;
  TChunkWriter w;
  w.Begin(MAIN3DS).Begin(EDIT3DS).Begin(EDIT_OBJECT).Name("Bad").Begin(OBJ_TRIMESH);
  w.Begin(TRI_VERTEXL).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
  w.Begin(TRI_FACEL1).U16(1).U16(0).U16(1);
  const size_t badAt = w.Size();
  w.U16(7).U16(0).End();
  const std::string path = scratch.Write("bad.3ds", w.End().End().End().End().Take());

  TProgramRun json = RunProgram(kModelInfo, {"--json", path});
  EXPECT_EQ(json.Exit, 1);
  const TJsonValue info = TJsonValue::Parse(json.Out);
  EXPECT_EQ(info["meshes"][0]["name"].Text, "Bad");
  EXPECT_EQ(info["error"]["type"].Text, "RangeError");
  EXPECT_EQ(info["error"]["message"].Text, "Range check error");
  EXPECT_EQ(info["error"]["offset"].AsNumber(), badAt);
  EXPECT_TRUE(info["error"]["line"].IsNull());

  TProgramRun text = RunProgram(kModelInfo, {path});
  EXPECT_EQ(text.Exit, 1);
  EXPECT_NE(text.Out.find("mesh 0 \"Bad\""), std::string::npos);
  EXPECT_EQ(text.Err, "modelinfo: " + path + ": RangeError: Range check error (at byte " +
                          std::to_string(badAt) + ")\n");
}

}  // namespace
