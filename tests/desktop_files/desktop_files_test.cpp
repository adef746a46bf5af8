// The installed desktop files at work: the build is installed into a scratch
// prefix; file types are read back with gio, which reads the MIME database
// as file managers do; the thumbnailer's command runs as a file manager runs
// it, with no display; the viewer's entry is validated and started on a file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/big_3ds.h"
#include "tests/support/bin_file.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/msa_text.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/support/x11/x11harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kBvh =
    "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n"
    " JOINT Spine\n {\n  OFFSET 0 10 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
    "  End Site\n  {\n   OFFSET 5 10 0\n  }\n }\n}\n"
    "MOTION\nFrames: 1\nFrame Time: 0.04\n0 0 0 0 0 0\n";

std::string MilkShape() {
  msa::Mesh mesh;
  mesh.Line = "\"Tri\" 0 -1";
  mesh.Vertices = {"0 0 0 0 0 0 -1", "0 10 0 0 1 0 -1", "0 0 10 0 0 1 -1"};
  mesh.Triangles = {"0 0 1 2 0 0 0 1", "0 0 2 1 0 0 0 1"};  // both sides
  return msa::kHead + msa::Meshes({mesh}) + msa::Materials({}) + msa::Bones({}) + msa::kTail;
}

std::string Bin() {
  TBinMesh triangle = TriangleMesh();
  triangle.Pairs = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {2, 2}, {1, 1}};
  return TBinFile::Of({triangle}, {TBinMaterial{}}).Bytes();
}

std::string Ms3d() {
  ms3d::Model model;
  model.Vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  model.Triangles.resize(2);
  model.Triangles[1].V[1] = 2, model.Triangles[1].V[2] = 1;  // both sides
  model.Groups = {{"Tri", {0, 1}}};
  return ms3d::Bytes(model);
}

// A square seen from both sides, so it shows from any view.
std::string Square3DS() {
  T3DSObjectDesc o;
  o.Name = "Square";
  o.Vertices = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
  o.Faces = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
  o.Groups = {{"Grey", {0, 1, 2, 3}}};
  T3DSMaterialDesc grey;
  grey.Name = "Grey";
  grey.Ambient = grey.Diffuse = {160, 160, 160};
  T3DSFileDesc file;
  file.Materials = {grey};
  file.Objects = {o};
  return Write3DS(file);
}

// The key=value lines of one group of a desktop-entry-style file.
std::map<std::string, std::string> ReadGroup(const fs::path& path, const std::string& group) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + group + "]";
    } else if (inside && line.find('=') != line.npos) {
      keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  return keys;
}

// An Exec line's words with the field codes filled in, one word at a time,
// the way file managers fill them ("%%" is a percent sign).
std::vector<std::string> FillExec(const std::string& exec,
                                  const std::map<char, std::string>& fields) {
  std::vector<std::string> words;
  std::istringstream in(exec);
  for (std::string word; in >> word;) {
    std::string filled;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '%' && i + 1 < word.size()) {
        const char code = word[++i];
        if (code == '%')
          filled += '%';
        else if (fields.count(code))
          filled += fields.at(code);
        continue;
      }
      filled += word[i];
    }
    words.push_back(filled);
  }
  return words;
}

// Whether the process has not ended yet (an ended one is left to be waited
// for).
bool StillRunning(int pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const char* const kViewerTitle = "Caricamento di un modello 3DS";

class DesktopFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrefix = FScratch.Path() / "prefix";
    const TProgramRun install =
        RunProgram(CMAKE_PROGRAM, {"--install", BUILD_ROOT, "--prefix", FPrefix.string()}, 300000);
    ASSERT_EQ(install.Exit, 0) << install.Out << install.Err;
    FShare = FPrefix / "share";
    FFiles = FScratch.Path() / "files";
    fs::create_directories(FFiles);
  }

  // Runs a program found on the PATH, through env(1) with the assignments.
  static TProgramRun Env(std::vector<std::string> assignments,
                         const std::vector<std::string>& command, int timeoutMs = 120000) {
    assignments.insert(assignments.end(), command.begin(), command.end());
    return RunProgram("/usr/bin/env", assignments, timeoutMs);
  }

  // The type gio gives the file with the MIME data of the prefix and the
  // system's (`ours`) or of the system's alone.
  std::string ContentType(const std::string& file, bool ours = true) {
    const std::string home = ours ? FShare.string() : (FScratch.Path() / "empty").string();
    const std::string dirs = ours ? FShare.string() + ":/usr/share" : "/usr/share";
    const TProgramRun r =
        Env({"XDG_DATA_HOME=" + home, "XDG_DATA_DIRS=" + dirs, "GIO_USE_VFS=local"},
            {"gio", "info", "-a", "standard::content-type", file});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    const std::string key = "standard::content-type: ";
    const size_t at = r.Out.find(key);
    if (at == r.Out.npos) return "(none) " + r.Out;
    return r.Out.substr(at + key.size(), r.Out.find('\n', at) - at - key.size());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(FFiles / name, std::ios::binary) << bytes;
    return (FFiles / name).string();
  }

  TScratchDir FScratch;
  fs::path FPrefix, FShare, FFiles;
};

// Our types by name and by content; plain text and foreign .bin files stay
// what they were.
TEST_F(DesktopFiles, FileTypesByNameAndContent) {
  const fs::path mime = FShare / "mime";
  ASSERT_TRUE(fs::exists(mime / "packages" / "cristallo-mime.xml"));
  const TProgramRun update = Env({}, {"update-mime-database", mime.string()});
  ASSERT_EQ(update.Exit, 0) << update.Err;

  const std::string plain = "Shopping list\n- milk\n- nsk bread\n";
  const std::string binary("\x7f\x01\x00\xff\x10\x00\x00\x00garbage", 16);
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Type;
  } cases[] = {
      {"model.3ds", Square3DS(), "image/x-3ds"},
      {"square", Square3DS(), "image/x-3ds"},
      {"walk.bvh", kBvh, "model/x-bvh"},
      {"walk", kBvh, "model/x-bvh"},
      {"shape", MilkShape(), "model/x-milkshape-ascii"},
      // A ".txt" name decides before any content is read, as for every text.
      {"shape.txt", MilkShape(), "text/plain"},
      {"model.bin", Bin(), "model/x-cristallo-bin"},
      {"model", Bin(), "model/x-cristallo-bin"},
      {"solid.ms3d", Ms3d(), "model/x-milkshape-3d"},
      {"solid", Ms3d(), "model/x-milkshape-3d"},
      {"notes.txt", plain, "text/plain"},
      {"notes", plain, "text/plain"},
      {"nsk-note", "nsk: a note that starts like our files\n", "text/plain"},
      {"firmware.bin", binary, "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentType(Write(c.Name, c.Bytes)), c.Type) << c.Name;

  // Without the prefix the same files are not ours: what the test sees is
  // the installed package's work (unless the system has it installed too).
  if (!fs::exists("/usr/share/mime/packages/cristallo-mime.xml")) {
    EXPECT_NE(ContentType((FFiles / "walk").string(), false), "model/x-bvh");
    EXPECT_NE(ContentType((FFiles / "model").string(), false), "model/x-cristallo-bin");
  }
}

// The thumbnailer's command, filled in as a file manager fills it and run
// without DISPLAY, makes a square PNG of the size asked for each of its
// types, and is quick on the benchmark's 10 MB model.
TEST_F(DesktopFiles, ThumbnailerDrawsWithoutADisplay) {
  const fs::path entry = FShare / "thumbnailers" / "cristallo.thumbnailer";
  std::map<std::string, std::string> keys = ReadGroup(entry, "Thumbnailer Entry");
  ASSERT_FALSE(keys["Exec"].empty()) << entry;
  EXPECT_TRUE(fs::exists(keys["TryExec"])) << keys["TryExec"];
  for (const char* type :
       {"image/x-3ds", "model/x-bvh", "model/x-milkshape-ascii", "model/x-milkshape-3d",
        "model/x-cristallo-bin"})
    EXPECT_NE((";" + keys["MimeType"]).find(std::string(";") + type + ";"), std::string::npos)
        << type;

  const auto thumbnail = [&](const std::string& model, int size, const std::string& out) {
    const std::vector<std::string> command =
        FillExec(keys["Exec"],
                 {{'i', model}, {'u', "file://" + model}, {'o', out}, {'s', std::to_string(size)}});
    // A sanitised build's modelshot would count the GL libraries' own
    // allocations as leaks.
    return Env({"-u", "DISPLAY", "ASAN_OPTIONS=detect_leaks=0"}, command);
  };
  const struct {
    const char* Name;
    std::string Bytes;
    int Size;
  } cases[] = {
      {"model.3ds", Square3DS(), 128}, {"square", Square3DS(), 256}, {"walk", kBvh, 128},
      {"walk.bvh", kBvh, 64},          {"shape", MilkShape(), 128},  {"model", Bin(), 128},
      {"solid", Ms3d(), 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string out = (FScratch.Path() / (std::string(c.Name) + ".png")).string();
    const TProgramRun r = thumbnail(Write(c.Name, c.Bytes), c.Size, out);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    x11harness::Image image;
    ASSERT_TRUE(x11harness::LoadPng(out, &image));
    EXPECT_EQ(image.width, c.Size);
    EXPECT_EQ(image.height, c.Size);
    const viewersession::Picture p = viewersession::Describe(image);
    EXPECT_GT(std::max(p.Width(), p.Height()), c.Size / 2) << "framed to fill the picture";
  }

  const std::string big = Write("big.3ds", MakeBig3DS(10u << 20));
  const std::string out = (FScratch.Path() / "big.png").string();
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const TProgramRun r = thumbnail(big, 256, out);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ChildrenCpuSeconds() - cpuBefore;
  ASSERT_EQ(r.Exit, 0) << r.Err;
  std::printf("10 MB model's thumbnail: %.2f s of processor time, %.2f s elapsed\n", cpu, wall);
#ifdef CRISTALLO_OPTIMISED_BUILD
  // Processor time, all of modelshot's threads together: elapsed time on a
  // shared machine measures the other load as well.
  EXPECT_LT(cpu, 2.0);
#endif
}

// The menu entry is valid, its icon is installed, and its command, filled in
// as a file manager fills it, asks the full-screen question and shows the
// file it was given (from another folder; a name with a space, a name
// without an ending).
TEST_F(DesktopFiles, ViewerEntryOpensTheFileItWasGiven) {
  ASSERT_TRUE(x11harness::Available());
  const fs::path entry = FShare / "applications" / "cristallo.desktop";
  const TProgramRun validate = Env({}, {"desktop-file-validate", entry.string()});
  EXPECT_EQ(validate.Exit, 0) << validate.Out << validate.Err;
  EXPECT_EQ(validate.Out.find("error"), std::string::npos) << validate.Out;

  std::map<std::string, std::string> keys = ReadGroup(entry, "Desktop Entry");
  ASSERT_NE(keys["Exec"].find("%f"), std::string::npos) << keys["Exec"];
  for (const char* type : {"image/x-3ds", "model/x-milkshape-ascii", "model/x-milkshape-3d",
                           "model/x-cristallo-bin"})
    EXPECT_NE(keys["MimeType"].find(type), std::string::npos) << type;
  for (int size : {48, 256}) {
    const std::string side = std::to_string(size);
    x11harness::Image icon;
    ASSERT_TRUE(x11harness::LoadPng(
        (FShare / "icons/hicolor" / (side + "x" + side) / "apps" / (keys["Icon"] + ".png"))
            .string(),
        &icon))
        << keys["Icon"];
    EXPECT_EQ(icon.width, size);
    EXPECT_GT(viewersession::Describe(icon).Lit, size * size / 10) << "the crystal shows";
  }

  // A MilkShape file known by its content alone is offered to the viewer
  // too, so the viewer reads it by that content.
  const fs::path elsewhere = FScratch.Path() / "home";
  fs::create_directories(elsewhere);
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a square.3ds", Square3DS()}, {"shape", MilkShape()}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> command = FillExec(keys["Exec"], {{'f', Write(name, bytes)}});
    const std::string program = command.front();
    command.erase(command.begin());
    viewersession::ViewerSession viewer;
    ASSERT_TRUE(viewer.Start(program, elsewhere.string(), command));
    ASSERT_TRUE(viewer.Answer(false)) << "the full-screen question";
    ASSERT_NE(viewer.WaitForWindow(), 0u);
    // The first frame may come late on a busy machine: the picture is read
    // until the model shows, or for a good while.
    x11harness::Image window;
    x11harness::WaitFor([&] { return viewersession::Describe(window).Lit > 5000; }, 30000,
                        [&] { viewer.Screenshot(&window, 300); });
    EXPECT_GT(viewersession::Describe(window).Lit, 5000) << "the model is shown";
    // Escape ends it. It is pressed on the window shown at that moment, with
    // the pointer over it: the window first found by its title may have been
    // replaced since (a new visual for the pixel format), and on a busy
    // machine a key can still go astray, so a user's second press follows.
    for (int press = 0; press < 5 && StillRunning(viewer.Pid()); ++press) {
      const x11harness::WindowId shown = x11harness::FindWindowByTitle(kViewerTitle, 2000);
      x11harness::Geometry g;
      if (shown != 0 && x11harness::GetGeometry(shown, &g)) {
        x11harness::MoveTo(g.x + g.width / 2, g.y + g.height / 2);
        x11harness::Focus(shown);
      }
      x11harness::KeyTap("Escape");
      x11harness::WaitFor([&] { return !StillRunning(viewer.Pid()); }, 4000);
    }
    const x11harness::ChildResult end = viewer.Wait();
    EXPECT_TRUE(end.exited && end.exitCode == 0)
        << "exit " << end.exitCode << ", signal " << end.signal << ", timed out " << end.timedOut;
  }
}

}  // namespace
