// Every MilkShape 3D binary file of the shared corpus loads with what a plain
// reading of it finds, read by the library directly and by modelinfo run as
// a program.
#include <gtest/gtest.h>

#include <string>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/ms3d/ms3d_plain.h"
#include "tests/support/ms3d_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/json_value.h"
#include "tests/support/run_program.h"

namespace {

// Loads each corpus file with the library and compares it, group by group, with the counts that
// ms3dplain reads from the same file; with no corpus the test is skipped.
TEST(Ms3dCorpus, EveryFileLoadsWhatItHolds) {
  const auto files = ms3dplain::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const ms3dplain::Declared d = ms3dplain::ReadDeclared(path);
    TGLTall3DSMesh scene;
    scene.LoadFromFile(path);
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when there is at least one warning.
    EXPECT_TRUE(scene.FWarnings.empty()) << scene.FWarnings.front();
    // Fatal here, because the loop below indexes FMesh by group and needs one mesh per group.
    ASSERT_EQ(scene.FNumMeshes, int32_t(d.Groups.size()));
    for (size_t i = 0; i < d.Groups.size(); ++i) {
      const TGL3DSMesh& m = *scene.FMesh[i];
      EXPECT_EQ(m.FName, d.Groups[i].Name);
      EXPECT_EQ(m.FNumVertex, d.Groups[i].Vertices);
      // Three indices per triangle (e.g. 12 triangles give 36 indices), and one face normal per
      // triangle.
      EXPECT_EQ(m.FNumIndices, 3 * d.Groups[i].Triangles);
      EXPECT_EQ(m.FaceNormal.size(), size_t(d.Groups[i].Triangles));
    }
    EXPECT_EQ(scene.FNumMaterials, d.Materials);
    EXPECT_EQ(scene.FMaterial.size(), size_t(d.Materials));
    // A file without joints must give no skeleton; continue skips the bone checks, which would
    // have nothing to compare.
    if (d.Joints.empty()) {
      EXPECT_TRUE(scene.FSkeleton.empty());
      continue;
    }
    // All joints land in one skeleton, with bone order matching the file's joint order.
    ASSERT_EQ(scene.FSkeleton.size(), 1u);
    const TGLSkeleton& s = *scene.FSkeleton[0];
    ASSERT_EQ(s.FBone.size(), d.Joints.size());
    for (size_t b = 0; b < d.Joints.size(); ++b) {
      EXPECT_EQ(s.FBone[b]->FName, d.Joints[b].Name);
      EXPECT_EQ(s.FBone[b]->FNumRotateFrames, d.Joints[b].RotationKeys);
      EXPECT_EQ(s.FBone[b]->FNumTranslateFrames, d.Joints[b].TranslationKeys);
    }
  }
}

#ifdef MODELINFO_PATH

// Files built in code, so that a clone without the corpus checks the same.
TEST(Ms3dModelinfo, LoadsAnyLetterCaseAndRefusesWhatIsNoMilkShapeFile) {
  TScratchDir dir;
  // The upper-case extension checks that modelinfo accepts any letter case of the file name.
  const TProgramRun good =
      RunProgram(MODELINFO_PATH, {"--json", dir.Write("Skinned.MS3D", ms3d::Bytes(ms3d::Skinned()))});
  ASSERT_EQ(good.Exit, 0) << good.Err;
  const TJsonValue info = TJsonValue::Parse(good.Out);
  EXPECT_EQ(info["format"].Text, "ms3d");
  EXPECT_EQ(info["num_meshes"].Text, "2");
  EXPECT_EQ(info["skeletons"].Items.size(), 1u);

  std::string bytes = ms3d::Bytes(ms3d::Skinned());
  // Changing the first byte breaks the file's signature, so modelinfo must exit with 1 and report
  // a FormatError.
  bytes[0] = 'X';
  const std::string bad = dir.Write("bad.ms3d", bytes);
  const TProgramRun refused = RunProgram(MODELINFO_PATH, {bad});
  EXPECT_EQ(refused.Exit, 1);
  EXPECT_NE(refused.Err.find("FormatError: not a MilkShape 3D file"), std::string::npos)
      << refused.Err;
}

TEST(Ms3dModelinfo, EveryCorpusFileLoads) {
  const auto files = ms3dplain::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const ms3dplain::Declared d = ms3dplain::ReadDeclared(path);
    const TProgramRun run = RunProgram(MODELINFO_PATH, {"--json", path});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue info = TJsonValue::Parse(run.Out);
    EXPECT_EQ(info["format"].Text, "ms3d");
    EXPECT_EQ(info["type"].Text, "16");
    EXPECT_EQ(info["error"].Kind, TJsonValue::Null);
    ASSERT_EQ(info["meshes"].Items.size(), d.Groups.size());
    for (size_t i = 0; i < d.Groups.size(); ++i) {
      // The JSON carries counts as text, so the declared numbers are compared through
      // std::to_string.
      EXPECT_EQ(info["meshes"][i]["vertices"].Text, std::to_string(d.Groups[i].Vertices));
      EXPECT_EQ(info["meshes"][i]["faces"].Text, std::to_string(d.Groups[i].Triangles));
    }
    EXPECT_EQ(info["num_materials"].Text, std::to_string(d.Materials));
    // A file with any joint reports exactly one skeleton; one with none reports zero.
    EXPECT_EQ(info["skeletons"].Items.size(), d.Joints.empty() ? 0u : 1u);
  }
}

#endif

}  // namespace
