// modelshot with no display server: where no X display can be opened, or
// with --no-display, it draws with EGL on Mesa's surfaceless platform; the
// picture must be the GLX one. Its thumbnails (--thumbnail N) and files
// recognised by their content rather than their name, as a file manager's
// thumbnailer hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bin_file.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/msa_text.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/viewer_session.h"
#include "tests/support/x11/x11harness.h"
#include "tests/viewer/sample_model.h"

namespace {

namespace fs = std::filesystem;
using viewersession::Describe;
using viewersession::Difference;

const std::string kModelshot = MODELSHOT_PROGRAM;

enum class Where { Display, NoDisplayServer, NoDisplayOption };

class ModelshotNoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x11harness::Available());
    ASSERT_FALSE(ViewerSampleModel().empty()) << "cannot read viewer/cristallo1.3ds";
  }

  // Runs modelshot through env(1): without DISPLAY for NoDisplayServer. Mesa
  // is held to its software renderer in every run, so that a machine with a
  // GPU render node (which EGL would pick, and Xvfb's GLX never does)
  // compares like with like.
  TProgramRun Run(Where where, std::vector<std::string> args) {
    std::vector<std::string> all = {"LIBGL_ALWAYS_SOFTWARE=1"};
    if (where == Where::NoDisplayServer) all.insert(all.begin(), {"-u", "DISPLAY"});
    all.push_back(kModelshot);
    all.insert(all.end(), args.begin(), args.end());
    if (where == Where::NoDisplayOption) all.push_back("--no-display");
    return RunProgram("/usr/bin/env", all, 120000);
  }

  x11harness::Image Shot(Where where, const std::string& model, std::vector<std::string> args,
                         const std::string& name) {
    const std::string out = FFolder.File(name);
    args.insert(args.begin(), {model, out});
    const TProgramRun r = Run(where, args);
    EXPECT_EQ(r.Exit, 0) << name << ": " << r.Err;
    x11harness::Image image;
    EXPECT_TRUE(x11harness::LoadPng(out, &image)) << name;
    // Kept for a person to look at when a test fails.
    std::error_code ec;
    fs::copy_file(out, fs::temp_directory_path() / ("modelshot_no_display_" + name),
                  fs::copy_options::overwrite_existing, ec);
    return image;
  }

  TScratchDir FFolder;
};

// The sample model always, two corpus 3DS files (one with translucent
// parts) where the corpus is present.
std::vector<std::string> ModelsToCompare(const TScratchDir& folder) {
  std::vector<std::string> models = {folder.Write("cristallo1.3ds", ViewerSampleModel())};
  const char* corpus = std::getenv("CRISTALLO_CORPUS_DIR");
  for (const char* name : {"3ds/jeep1.3ds", "3ds/cubes_with_alpha.3DS"}) {
    if (corpus && *corpus && fs::is_regular_file(fs::path(corpus) / name))
      models.push_back((fs::path(corpus) / name).string());
  }
  return models;
}

// Both paths use the same rasteriser (llvmpipe) with the same depth
// precision, so on this machine the pictures are identical. The tolerance is
// that of the viewer-window comparison: a few pixels may round one step
// differently at an edge where another driver splits a pixel's coverage
// differently; a wrong depth buffer (16 bits against GLX's 24) changed
// hundreds of pixels by up to 70 levels.
TEST_F(ModelshotNoDisplay, DrawsTheGlxPictureWithoutAnyDisplay) {
  const std::vector<std::vector<std::string>> views = {
      {"--fit"}, {"--colours", "--rotate", "30,60", "--fit", "--size", "400x300"}};
  int n = 0;
  for (const std::string& model : ModelsToCompare(FFolder)) {
    for (const std::vector<std::string>& view : views) {
      const std::string tag = std::to_string(n++);
      SCOPED_TRACE(model + " view " + tag);
      const x11harness::Image glx = Shot(Where::Display, model, view, "glx" + tag + ".png");
      const x11harness::Image egl = Shot(Where::NoDisplayServer, model, view, "egl" + tag + ".png");
      const x11harness::Image forced =
          Shot(Where::NoDisplayOption, model, view, "forced" + tag + ".png");
      ASSERT_GT(glx.width, 0);
      EXPECT_GT(Describe(glx).Lit, 2000);
      const double pixels = double(glx.width) * glx.height;
      EXPECT_LE(Difference(egl, glx, 2) * pixels, 4);
      EXPECT_LE(Difference(forced, glx, 2) * pixels, 4);
    }
  }
}

// A BVH, a MilkShape ASCII, a MilkShape binary and a .bin file without an
// ending, and a 3DS file without one: the thumbnailer gets such files when the
// file manager knew them by content. Each comes out square, framed to fill
// most of the picture.
TEST_F(ModelshotNoDisplay, ThumbnailsOfFilesKnownByTheirContent) {
  const std::string bvh =
      "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n"
      " JOINT Spine\n {\n  OFFSET 0 10 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "  End Site\n  {\n   OFFSET 5 10 0\n  }\n }\n}\n"
      "MOTION\nFrames: 1\nFrame Time: 0.04\n0 0 0 0 0 0\n";
  msa::Mesh mesh;
  mesh.Line = "\"Tri\" 0 -1";  // no material
  mesh.Vertices = {"0 0 0 0 0 0 -1", "0 10 0 0 1 0 -1", "0 0 10 0 0 1 -1"};
  mesh.Triangles = {"0 0 1 2 0 0 0 1", "0 0 2 1 0 0 0 1"};  // both sides
  const std::string milkshape =
      msa::kHead + msa::Meshes({mesh}) + msa::Materials({}) + msa::Bones({}) + msa::kTail;
  TBinMesh triangle = TriangleMesh();
  triangle.Pairs = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {2, 2}, {1, 1}};
  const std::string bin = TBinFile::Of({triangle}, {TBinMaterial{}}).Bytes();
  ms3d::Model binaryShape;
  binaryShape.Vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  binaryShape.Triangles.resize(2);
  binaryShape.Triangles[1].V[1] = 2, binaryShape.Triangles[1].V[2] = 1;  // both sides
  binaryShape.Groups = {{"Tri", {0, 1}}};

  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"motion", bvh},
                                                        {"shape", milkshape},
                                                        {"mesh", bin},
                                                        {"solid", ms3d::Bytes(binaryShape)},
                                                        {"crystal", ViewerSampleModel()}}) {
    SCOPED_TRACE(name);
    const std::string model = FFolder.Write(name, bytes);
    const x11harness::Image thumb =
        Shot(Where::NoDisplayServer, model, {"--thumbnail", "128"}, name + ".png");
    ASSERT_EQ(thumb.width, 128);
    ASSERT_EQ(thumb.height, 128);
    const viewersession::Picture p = Describe(thumb);
    EXPECT_GT(p.Lit, 100);
    EXPECT_GT(std::max(p.Width(), p.Height()), 64) << "framed to fill the picture";
  }

  // Text that is no model stays refused as before, and writes nothing.
  const std::string text = FFolder.Write("notes", "nsk is not a model\n");
  const TProgramRun r = Run(Where::NoDisplayServer, {text, FFolder.File("notes.png")});
  EXPECT_EQ(r.Exit, 2) << r.Err;
  EXPECT_FALSE(fs::exists(FFolder.File("notes.png")));
  for (const char* size : {"0", "8193", "12x12", ""}) {
    const TProgramRun bad =
        Run(Where::NoDisplayServer,
            {FFolder.File("crystal"), FFolder.File("bad.png"), "--thumbnail", size});
    EXPECT_EQ(bad.Exit, 2) << size << ": " << bad.Err;
  }
}

// Loading leaves skinned vertices in their bones' space; a thumbnail shows
// the mesh as it was made (the bind pose), the same picture as the mesh
// without bones, where the plain --fit picture shows the bone-space shape.
TEST_F(ModelshotNoDisplay, ThumbnailShowsASkinnedMeshAsItWasMade) {
  const auto milkShape = [](const std::string& bone, bool withBone) {
    msa::Mesh mesh;
    mesh.Line = "\"Tri\" 0 -1";
    mesh.Vertices = {"0 0 0 0 0 0 " + bone, "0 10 0 0 1 0 " + bone, "0 0 25 0 0 1 " + bone};
    mesh.Triangles = {"0 0 1 2 0 0 0 1", "0 0 2 1 0 0 0 1"};
    std::vector<msa::Bone> bones;
    // Moved and turned a quarter turn about X: bone space is another shape.
    if (withBone) bones.push_back({"\"root\"", "\"\"", "8 5 2 0 1.5708 0 0.4", {}, {}});
    return msa::kHead + msa::Meshes({mesh}) + msa::Materials({}) + msa::Bones(bones) + msa::kTail;
  };
  const std::string skinned = FFolder.Write("skinned.txt", milkShape("0", true));
  const std::string plain = FFolder.Write("plain.txt", milkShape("-1", false));
  const std::vector<std::string> thumbnail = {"--thumbnail", "128"};
  const x11harness::Image made = Shot(Where::NoDisplayServer, skinned, thumbnail, "made.png");
  const x11harness::Image reference = Shot(Where::NoDisplayServer, plain, thumbnail, "plain.png");
  const x11harness::Image boneSpace =
      Shot(Where::NoDisplayServer, skinned, {"--fit", "--size", "128x128"}, "bone_space.png");
  EXPECT_GT(Describe(made).Lit, 200);
  EXPECT_LE(Difference(made, reference, 2), 0.005);
  EXPECT_GT(Difference(boneSpace, reference, 2), 0.02) << "the test tells the two apart";
}

}  // namespace
