// Every MilkShape file of the shared corpus loads with the counts it
// declares, read by the library directly and by modelinfo run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/bin/json_value.h"
#include "tests/msa/msa_plain.h"
#include "tests/tools/run_tool.h"

namespace {

// Runs only when CRISTALLO_CORPUS_DIR names a directory with .txt files under msa. Each file's
// plain-read counts are compared against the library's scene.
TEST(MsaCorpus, EveryFileLoadsWithItsDeclaredCounts) {
  const auto files = msaplain::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const msaplain::Declared d = msaplain::ReadDeclared(path);
    TGLTall3DSMesh scene;
    scene.LoadFromFile(path);
    ASSERT_EQ(scene.FNumMeshes, int32_t(d.Meshes.size()));
    for (size_t i = 0; i < d.Meshes.size(); ++i) {
      const TGL3DSMesh& m = *scene.FMesh[i];
      EXPECT_EQ(m.FName, d.Meshes[i].Name);
      EXPECT_EQ(m.FNumVertex, d.Meshes[i].Vertices);
      // Three indices per triangle. For example, 12 triangles give FNumIndices = 36.
      EXPECT_EQ(m.FNumIndices, 3 * d.Meshes[i].Triangles);
      // One flat face normal per triangle.
      EXPECT_EQ(m.FaceNormal.size(), size_t(d.Meshes[i].Triangles));
    }
    EXPECT_EQ(scene.FNumMaterials, d.Materials);
    // The text reader's FMaterial holds one entry more than the file's material count.
    EXPECT_EQ(scene.FMaterial.size(), size_t(d.Materials) + 1);
    // A file that declares no bones must yield no skeleton at all.
    if (d.Bones.empty()) {
      EXPECT_TRUE(scene.FSkeleton.empty());
      continue;
    }
    ASSERT_EQ(scene.FSkeleton.size(), 1u);
    const TGLSkeleton& s = *scene.FSkeleton[0];
    ASSERT_EQ(s.FBone.size(), d.Bones.size());
    for (size_t b = 0; b < d.Bones.size(); ++b) EXPECT_EQ(s.FBone[b]->FName, d.Bones[b]);
  }
}

#ifdef MODELINFO_PATH

// Compiled only when MODELINFO_PATH is defined. Runs that program with --json on each corpus file
// and checks its reported counts, given as text, against the plain reading.
TEST(MsaModelinfo, EveryCorpusFileLoads) {
  const auto files = msaplain::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const msaplain::Declared d = msaplain::ReadDeclared(path);
    const TToolRun run = RunTool(MODELINFO_PATH, {"--json", path});
    // Only a zero exit status leads on to parsing the output. Otherwise the program's error text
    // is shown.
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue info = TJsonValue::Parse(run.Out);
    EXPECT_EQ(info["format"].Text, "msa");
    EXPECT_EQ(info["type"].Text, "8");
    // A successful load reports null in the "error" field.
    EXPECT_EQ(info["error"].Kind, TJsonValue::Null);
    EXPECT_EQ(info["num_meshes"].Text, std::to_string(d.Meshes.size()));
    ASSERT_EQ(info["meshes"].Items.size(), d.Meshes.size());
    for (size_t i = 0; i < d.Meshes.size(); ++i) {
      EXPECT_EQ(info["meshes"][i]["vertices"].Text, std::to_string(d.Meshes[i].Vertices));
      EXPECT_EQ(info["meshes"][i]["faces"].Text, std::to_string(d.Meshes[i].Triangles));
    }
    EXPECT_EQ(info["num_materials"].Text, std::to_string(d.Materials));
    if (d.Bones.empty()) {
      EXPECT_TRUE(info["skeletons"].Items.empty());
    } else {
      ASSERT_EQ(info["skeletons"].Items.size(), 1u);
      EXPECT_EQ(info["skeletons"][0]["num_bones"].Text, std::to_string(d.Bones.size()));
      EXPECT_EQ(info["skeletons"][0]["bones"].Items.size(), d.Bones.size());
    }
  }
}

#endif

}  // namespace
