// modelconv as a program: its command line, its errors and exit codes, and
// every corpus model converted and compared through modelinfo's JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

#ifdef MODELCONV_PATH
constexpr const char* kModelconv = MODELCONV_PATH;
#else
constexpr const char* kModelconv = nullptr;
#endif
#ifdef MODELINFO_PATH
constexpr const char* kModelinfo = MODELINFO_PATH;
#else
constexpr const char* kModelinfo = nullptr;
#endif

std::string Usage(const std::string& problem) {
  return "modelconv: " + problem + "\nusage: modelconv [--strict] [--texture-path DIR] IN OUT.bin|OUT.gltf|OUT.glb (see --help)\n";
}

// A 3DS model with every material field the format keeps.
std::string Model3DS(const std::string& textureFile) {
  T3DSFileDesc file;
  T3DSMaterialDesc wood;
  wood.Name = "Wood";
  wood.TextureFile = textureFile;
  wood.TransparencyPercent = 25;
  file.Materials = {wood};
  file.Objects = {Triangle3DS("Tri", "Wood")};
  return Write3DS(file);
}

struct CommandCase {
  const char* Name;
  std::vector<std::string> Args;  // "@" at the start of an argument stands for the folder
  int Exit;
  std::string Err;  // "@" likewise
  bool Written = false;
};

TEST(Modelconv, CommandLine) {
  if (!kModelconv) GTEST_SKIP() << "modelconv is not built";
  TScratchDir dir;
  dir.Write("model.3ds", Model3DS("wood.bmp"));
  dir.Write("short.3ds", Model3DS("w"));
  dir.Write("model.obj", "o");
  dir.Write("walk.bvh", "HIERARCHY\n");
  dir.Write("cut.bin", std::string("nsk\x02\x00\x00\x00", 7));
  fs::create_directory(dir.Path() / "folder.3ds");
  dir.Write("text.3ds", "plain text, no chunks\n");
  dir.Write("nomagic.bin", std::string(64, 'x'));
#ifndef _WIN32  // devices and named pipes under a file name are a POSIX matter
  fs::create_symlink("/dev/zero", dir.Path() / "zero.3ds");
  ASSERT_EQ(mkfifo((dir.Path() / "pipe.txt").c_str(), 0600), 0);
#endif

  const CommandCase cases[] = {
      {"converts", {"@/model.3ds", "@/out.bin"}, 0, "", true},
      {"converts after --", {"--", "@/model.3ds", "@/out.BIN"}, 0, "", true},
      {"no arguments", {}, 2, Usage("IN and OUT are needed")},
      {"one file", {"@/model.3ds"}, 2, Usage("IN and OUT are needed")},
      {"three files", {"@/model.3ds", "@/a.bin", "@/b.bin"}, 2, Usage("too many files")},
      {"unknown option", {"-x", "@/model.3ds", "@/out.bin"}, 2, Usage("unknown option -x")},
      {"missing input", {"@/none.3ds", "@/out.bin"}, 2, "modelconv: @/none.3ds: no such file\n"},
      {"input is a folder",
       {"@/folder.3ds", "@/out.bin"},
       2,
       "modelconv: @/folder.3ds: is a directory\n"},
#ifndef _WIN32
      {"input is a device", {"@/zero.3ds", "@/out.bin"}, 2,
       "modelconv: @/zero.3ds: is not a regular file (a device, pipe or socket)\n"},
      {"input is a pipe", {"@/pipe.txt", "@/out.bin"}, 2,
       "modelconv: @/pipe.txt: is not a regular file (a device, pipe or socket)\n"},
#endif
      {"nothing recognised in a 3DS name", {"@/text.3ds", "@/out.bin"}, 1,
       "modelconv: @/text.3ds: nothing in the file was recognised (no meshes, materials or "
       "skeletons); nothing written\n"},
      {"nothing recognised in a .bin name", {"@/nomagic.bin", "@/out.bin"}, 1,
       "modelconv: @/nomagic.bin: nothing in the file was recognised (no meshes, materials or "
       "skeletons); nothing written\n"},
      {"no reader for the ending",
       {"@/model.obj", "@/out.bin"},
       2,
       "modelconv: @/model.obj: no reader for this ending (read are .3ds, .txt, .bin, .ms3d)\n"},
      {"a skeleton",
       {"@/walk.bvh", "@/out.bin"},
       2,
       "modelconv: @/walk.bvh: a skeleton file has no meshes to write\n"},
      {"output not named .bin",
       {"@/model.3ds", "@/out.3ds"},
       2,
       "modelconv: @/out.3ds: the output name must end in .bin, .gltf or .glb\n"},
      {"damaged input",
       {"@/cut.bin", "@/out.bin"},
       1,
       "modelconv: @/cut.bin: StreamReadError: Stream read error (at byte 3)\n"},
      {"one-character texture name",
       {"@/short.3ds", "@/out.bin"},
       1,
       "modelconv: @/out.bin: FormatError: material 0 \"Wood\": the texture name \"w\" has one "
       "character, which the .bin format cannot store (lengths 0 and 1 mean no name)\n"},
      {"output folder missing",
       {"@/model.3ds", "@/no/out.bin"},
       1,
       "modelconv: @/no/out.bin: FileCreateError: Unable to create file \"@/no/out.bin\": No such file or directory\n"},
  };
  auto expand = [&](std::string s) {
    for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir.Path().string());
    return s;
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(dir.Path() / "out.bin");
    fs::remove(dir.Path() / "out.BIN");
    std::vector<std::string> args;
    for (const std::string& a : c.Args) args.push_back(expand(a));
    TProgramRun run = RunProgram(kModelconv, args, 20000);
    EXPECT_EQ(run.Exit, c.Exit);
    EXPECT_EQ(run.Err, expand(c.Err));
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(fs::exists(dir.Path() / "out.bin") || fs::exists(dir.Path() / "out.BIN"), c.Written);
  }

  TProgramRun help = RunProgram(kModelconv, {"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_EQ(help.Out.rfind("usage: modelconv [--strict] [--texture-path DIR] IN OUT.bin|OUT.gltf|OUT.glb\n", 0), 0u) << help.Out;
}

// The fields of modelinfo's JSON that a ".bin" file carries, compared between
// the source model and its conversion. MilkShape meshes keep a normal list of
// their own, which the format stores per vertex, so their vnormal differs.
void ExpectSameModel(const TJsonValue& source, const TJsonValue& bin, bool vertexNormals) {
  EXPECT_EQ(source["error"].Kind, TJsonValue::Null);
  EXPECT_EQ(bin["error"].Kind, TJsonValue::Null);
  // Bounds and face normals are not stored but computed again from the
  // vertices. They agree unless the source computed them before moving
  // vertices bound to bones into bone space, which is what it stores.
  const bool derivedAlike = source["skeletons"].Items.empty();
  for (const char* key : {"num_meshes", "num_materials", "render_order"})
    EXPECT_EQ(bin[key], source[key]) << key;
  if (derivedAlike) {
    EXPECT_EQ(bin["min"], source["min"]);
    EXPECT_EQ(bin["max"], source["max"]);
  }
  const size_t meshes = std::stoul(source["num_meshes"].Text);
  ASSERT_GE(source["meshes"].Items.size(), meshes);
  ASSERT_EQ(bin["meshes"].Items.size(), meshes);
  const TJsonValue zero{TJsonValue::Number, "0", {}, {}};
  for (size_t i = 0; i < meshes; ++i) {
    SCOPED_TRACE("mesh " + std::to_string(i));
    const TJsonValue &s = source["meshes"][i], &b = bin["meshes"][i];
    for (const char* key : {"name", "vertices", "faces", "vertex", "indices"})
      EXPECT_EQ(b[key], s[key]) << key;
    if (derivedAlike) {
      for (const char* key : {"min", "max", "face_normal"}) EXPECT_EQ(b[key], s[key]) << key;
    }
    if (vertexNormals) {
      EXPECT_EQ(b["vnormal"], s["vnormal"]);
    }
    // Faces without a material entry are written as "no material", and
    // vertices without texture coordinates as (0, 0).
    TJsonValue matID = s["mat_id"];
    matID.Items.resize(std::stoul(s["faces"].Text),
                       TJsonValue{TJsonValue::Number, "65535", {}, {}});
    EXPECT_EQ(b["mat_id"], matID);
    TJsonValue mapping = s["mapping"];
    mapping.Items.resize(std::stoul(s["vertices"].Text),
                         TJsonValue{TJsonValue::Array, "", {zero, zero}, {}});
    EXPECT_EQ(b["mapping"], mapping);
  }
  const size_t materials = std::stoul(source["num_materials"].Text);
  ASSERT_EQ(bin["materials"].Items.size(), materials);
  for (size_t j = 0; j < materials; ++j) {
    SCOPED_TRACE("material " + std::to_string(j));
    for (const char* key :
         {"name", "ambient", "diffuse", "specular", "transparency", "texture", "bump_map"})
      EXPECT_EQ(bin["materials"][j][key], source["materials"][j][key]) << key;
  }
}

TJsonValue Info(const std::string& file) {
  TProgramRun run = RunProgram(kModelinfo, {"--json", "--full", file});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  return TJsonValue::Parse(run.Out);
}

// An object without a mesh chunk (a hidden or empty one) before a real mesh:
// both are counted, the mesh is processed, and both are written.
TEST(Modelconv, AnEmptyObjectBeforeAMeshLosesNothing) {
  if (!kModelconv || !kModelinfo) GTEST_SKIP() << "modelconv or modelinfo is not built";
  TScratchDir dir;
  TChunkWriter w;
  w.Begin(MAIN3DS).Begin(EDIT3DS);
  w.Begin(EDIT_OBJECT).Name("Hidden").Empty(OBJ_HIDDEN).End();
  WriteObject(w, Triangle3DS("Tri"));
  const std::string in = dir.Write("model.3ds", w.End().End().Take());
  const std::string out = dir.File("model.bin");
  TProgramRun run = RunProgram(kModelconv, {in, out});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const TJsonValue source = Info(in), bin = Info(out);
  EXPECT_EQ(source["num_meshes"].Text, "2");
  EXPECT_EQ(source["meshes"][1]["face_normal"].Items.size(), 1u);
  ExpectSameModel(source, bin, true);
}

void ConvertFolder(const std::string& folder, const std::string& ending, bool vertexNormals) {
  if (!kModelconv || !kModelinfo) GTEST_SKIP() << "modelconv or modelinfo is not built";
  const char* root = std::getenv("CRISTALLO_CORPUS_DIR");
  if (!root || !*root || !fs::is_directory(fs::path(root) / folder))
    GTEST_SKIP() << "the corpus is not on this machine";
  TScratchDir dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / folder)) files.push_back(entry);
  std::sort(files.begin(), files.end());
  size_t converted = 0;
  for (const fs::path& original : files) {
    SCOPED_TRACE(original.string());
    // Files are copied under a name with the format's ending, the one file
    // without an ending included.
    const std::string in = (dir.Path() / (original.stem().string() + ending)).string();
    fs::copy_file(original, in, fs::copy_options::overwrite_existing);
    const std::string out = (dir.Path() / (original.stem().string() + ".bin")).string();
    TProgramRun run = RunProgram(kModelconv, {in, out});
    // Every corpus file is a model its reader takes: each must convert.
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue source = Info(in), bin = Info(out);
    EXPECT_EQ(run.Err, source["skeletons"].Items.empty()
                           ? ""
                           : "modelconv: " + in +
                                 ": note: the skeleton is not written (.bin holds meshes only)\n");
    EXPECT_EQ(bin["format"].Text, "bin");
    ExpectSameModel(source, bin, vertexNormals);
    ++converted;
  }
  EXPECT_EQ(converted, files.size());
}

TEST(Modelconv, CorpusThreeDSFilesReadBackAlike) {
  ConvertFolder("3ds", ".3ds", true);
}

TEST(Modelconv, CorpusMilkShapeFilesReadBackAlike) {
  ConvertFolder("msa", ".txt", false);
}

}  // namespace
