// What the tools write and report: outputs whole or not at all, standard
// output checked, warnings of a load that is not the whole file, --strict,
// and file names in their messages as the system gives them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/support/file_3ds.h"
#include "tools/support/tool_errors.h"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[maybe_unused]] std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A grid of triangles large enough that its .bin and glTF forms exceed a few
// file system blocks.
std::string Grid3DS() {
  T3DSObjectDesc grid;
  grid.Name = "Grid";
  constexpr int kSide = 40;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) grid.Vertices.push_back({float(x), float(y), float(x * y % 7)});
  }
  for (int y = 0; y + 1 < kSide; ++y) {
    for (int x = 0; x + 1 < kSide; ++x) {
      const auto v = [](int i, int j) { return static_cast<uint16_t>(j * kSide + i); };
      grid.Faces.push_back({v(x, y), v(x + 1, y), v(x, y + 1)});
      grid.Faces.push_back({v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)});
    }
  }
  T3DSFileDesc file;
  file.Objects = {grid};
  return Write3DS(file);
}

#ifndef _WIN32
struct TLimitedRun {
  int Exit = -1;
  std::string Err;
};

// Runs the program with standard output going to `out` and, when
// fileSizeLimit is not 0, a file size limit (ulimit -f) in bytes. SIGXFSZ
// keeps its default action (the end of the process): the tools themselves
// must turn a write beyond the limit into an error they report.
TLimitedRun RunLimited(const std::string& program, const std::vector<std::string>& args,
                       const std::string& out, rlim_t fileSizeLimit, const TScratchDir& dir) {
  const std::string errPath = dir.File("stderr.txt");
  const pid_t child = fork();
  if (child == 0) {
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0) _exit(127);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (fileSizeLimit != 0) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  TLimitedRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.Exit = WEXITSTATUS(status);
  run.Err = ReadAll(errPath);
  fs::remove(errPath);
  return run;
}

// The full disk of the issue, as a file size limit: the old output stays as
// it was, nothing is left beside it, and the failure names the file and the
// cause. The .bin writer used to truncate the old file and leave it broken.
TEST(ToolOutputs, AFullDiskLeavesTheOldOutputWhole) {
  const TScratchDir dir;
  const std::string in = dir.Write("grid.3ds", Grid3DS());
  for (const char* name : {"out.bin", "out.glb", "out.gltf"}) {
    SCOPED_TRACE(name);
    const std::string old(5000, 'o');
    const std::string out = dir.Write(name, old);
    const TLimitedRun run = RunLimited(MODELCONV_PATH, {in, out}, "/dev/null", 16384, dir);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "modelconv: " + out + ": StreamWriteError: Stream write error on \"" + out +
                           "\": File too large\n");
    EXPECT_EQ(ReadAll(out), old);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"grid.3ds", name}));
    fs::remove(out);
  }
  // Converting a file onto itself on a full disk keeps the input.
  const std::string bin = dir.File("self.bin");
  ASSERT_EQ(RunProgram(MODELCONV_PATH, {in, bin}).Exit, 0);
  const std::string before = ReadAll(bin);
  ASSERT_GT(before.size(), 16384u);
  EXPECT_EQ(RunLimited(MODELCONV_PATH, {bin, bin}, "/dev/null", 16384, dir).Exit, 1);
  EXPECT_EQ(ReadAll(bin), before);
}

// What a tool prints goes to a full disk: exit status 1 and a message, for
// every way the tools print (a JSON document, the summary, the help).
TEST(ToolOutputs, StandardOutputOnAFullDiskFails) {
  const TScratchDir dir;
  const std::string in = dir.Write("grid.3ds", Grid3DS());
  const struct {
    const char* Program;
    const char* Name;
    std::vector<std::string> Args;
  } cases[] = {
      {MODELINFO_PATH, "modelinfo", {"--json", "--full", in}},
      {MODELINFO_PATH, "modelinfo", {in}},
      {MODELINFO_PATH, "modelinfo", {"--help"}},
      {MODELCONV_PATH, "modelconv", {"--help"}},
      {MODELSHOT_PATH, "modelshot", {"--version"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const TLimitedRun run = RunLimited(c.Program, c.Args, "/dev/full", 0, dir);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, std::string(c.Name) + ": standard output: No space left on device\n");
    // The same run with somewhere to write succeeds.
    EXPECT_EQ(RunLimited(c.Program, c.Args, "/dev/null", 0, dir).Exit, 0);
  }
}
#endif

// A load that is not the whole file: every tool says so on standard error
// and still does its work; with --strict it fails and writes nothing.
TEST(ToolOutputs, WarningsAndStrict) {
  const TScratchDir dir;
  const std::string whole = Grid3DS();
  const std::string cut = dir.Write("cut.3ds", whole.substr(0, whole.size() / 2));
  const std::string bvh = dir.Write(
      "walk.bvh",
      "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n}\n"
      "MOTION\nFrames: 250\nFrame Time: 0.04\n1 2 3\n");
  ms3d::Model noRate = ms3d::Skinned();
  noRate.FramesPerSecond = 0;
  const std::string noRateFile = dir.Write("walk.ms3d", ms3d::Bytes(noRate));
  const std::string cutWarning =
      "warning: chunk 0x4D4D at byte 0 runs past the end of the file (it reaches byte " +
      std::to_string(whole.size()) + ", the file has " + std::to_string(whole.size() / 2) +
      " bytes): the file is cut short and was read as far as it goes\n";
  // A whole file whose only warning comes with the export: its texture
  // image is nowhere.
  T3DSFileDesc texturedDesc;
  texturedDesc.Materials.resize(1);
  texturedDesc.Materials[0].Name = "Wood";
  texturedDesc.Materials[0].TextureFile = "gone.bmp";
  T3DSObjectDesc triangle;
  triangle.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.Faces = {{0, 1, 2}};
  triangle.Groups = {{"Wood", {0}}};
  texturedDesc.Objects = {triangle};
  const std::string textured = dir.Write("textured.3ds", Write3DS(texturedDesc));
  const std::string textureWarning =
      "modelconv: " + textured + ": warning: texture \"gone.bmp\" of material \"Wood\" not found\n";
  const std::string out = dir.File("out.glb");
  const struct {
    const char* Program;
    std::vector<std::string> Args;
    int Exit;
    std::string Err;
    bool Written;  // out.glb exists afterwards
  } cases[] = {
      {MODELINFO_PATH, {cut}, 0, "modelinfo: " + cut + ": " + cutWarning, false},
      {MODELINFO_PATH, {"--strict", cut}, 1, "modelinfo: " + cut + ": " + cutWarning, false},
      {MODELINFO_PATH, {"--strict", bvh}, 1,
       "modelinfo: " + bvh + ": warning: the file declares 250 frames but holds 1 frame line: "
       "the keys of the 249 frames after the last line are zero\n", false},
      {MODELINFO_PATH, {"--strict", noRateFile}, 1,
       "modelinfo: " + noRateFile +
           ": warning: the frame rate is not a positive number: key times are taken as frames\n"
           "modelinfo: " + noRateFile + ": warning: texture \"skin.bmp\" of material \"Shiny\" not found\n",
       false},
      {MODELCONV_PATH, {cut, out}, 0, "modelconv: " + cut + ": " + cutWarning, true},
      {MODELCONV_PATH, {"--strict", cut, out}, 1,
       "modelconv: " + cut + ": " + cutWarning + "modelconv: " + cut +
           ": the load had warnings (--strict); nothing written\n",
       false},
      {MODELCONV_PATH, {textured, out}, 0, textureWarning, true},
      {MODELCONV_PATH, {"--strict", textured, out}, 1,
       textureWarning + "modelconv: " + textured +
           ": the export had warnings (--strict); nothing written\n",
       false},
      {MODELSHOT_PATH, {cut, "--strict", dir.File("out.png")}, 1,
       "modelshot: " + cut + ": " + cutWarning + "modelshot: " + cut +
           ": the load had warnings (--strict); nothing written\n",
       false},
      {MODELINFO_PATH, {"--strict", dir.Write("whole.3ds", whole)}, 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TProgramRun run = RunProgram(c.Program, c.Args, 60000);
    EXPECT_EQ(run.Exit, c.Exit);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(fs::exists(out), c.Written);
    EXPECT_FALSE(fs::exists(dir.File("out.png")));
    fs::remove(out);
  }

  const TProgramRun json = RunProgram(MODELINFO_PATH, {"--json", cut});
  EXPECT_EQ(json.Exit, 0);
  const TJsonValue info = TJsonValue::Parse(json.Out);
  ASSERT_EQ(info["warnings"].Items.size(), 1u);
  EXPECT_EQ(info["warnings"][0].Text + "\n", cutWarning.substr(std::string("warning: ").size()));
  const TProgramRun clean = RunProgram(MODELINFO_PATH, {"--json", dir.File("whole.3ds")});
  EXPECT_TRUE(TJsonValue::Parse(clean.Out)["warnings"].Items.empty());
}

// A model with nothing to draw fails in modelshot before any picture is made
// (it used to write a black picture and exit 0): objects without faces, a
// camera alone.
TEST(ToolOutputs, ModelshotRefusesAModelWithNothingToDraw) {
  const TScratchDir dir;
  T3DSObjectDesc faceless;
  faceless.Vertices = {{0, 0, 0}, {1, 0, 0}};
  T3DSFileDesc points;
  points.Objects = {faceless};
  TChunkWriter camera;
  camera.Begin(MAIN3DS).Begin(EDIT3DS).Begin(EDIT_OBJECT).Name("Camera").Begin(OBJ_CAMERA);
  camera.Floats({0, 0, 0, 1, 1, 1, 0, 45});
  for (const auto& [name, bytes] : {std::pair{"faceless.3ds", Write3DS(points)},
                                    std::pair{"camera.3ds", camera.End().End().End().End().Take()}}) {
    SCOPED_TRACE(name);
    const std::string model = dir.Write(name, bytes);
    const std::string png = dir.File("out.png");
    const TProgramRun run = RunProgram(MODELSHOT_PATH, {model, png}, 60000);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "modelshot: " + model + ": no meshes to draw\n");
    EXPECT_FALSE(fs::exists(png));
  }
}

// File names are the system's (UTF-8) wherever a message shows them, also
// inside an error's own message; only text from inside a model file is
// Windows-1252.
TEST(ToolOutputs, FileNamesInMessagesStayUtf8) {
  const TScratchDir dir;
  const std::string out = dir.File("missing/modèle.gltf");
#ifndef _WIN32  // Windows programs take their arguments in the ANSI code page
  const std::string in = dir.Write("grid.3ds", Grid3DS());
  const TProgramRun run = RunProgram(MODELCONV_PATH, {in, out});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "modelconv: " + out + ": FileCreateError: Unable to create file \"" + out +
                         "\": No such file or directory\n");
#endif

  // The same message with Windows-1252 text of a model beside the name.
  const TErrorReport report{"FormatError", "mesh \"Cr\xE8me\" in \"" + out + "\"", {}, {}};
  EXPECT_EQ(ErrorMessageText(report, out), "mesh \"Crème\" in \"" + out + "\"");
  EXPECT_EQ(ErrorLine("modelconv", out, report),
            "modelconv: " + out + ": FormatError: mesh \"Crème\" in \"" + out + "\"");
}

}  // namespace
