// Every 3DS and MilkShape file of the shared corpus, written as ".bin" and
// read back, gives the same meshes and materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "tests/bin/same_scene.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The files of one corpus folder; none when the corpus is not on this machine.
std::vector<fs::path> CorpusFiles(const std::string& folder) {
  const char* root = std::getenv("CRISTALLO_CORPUS_DIR");
  std::vector<fs::path> files;
  if (!root || !*root || !fs::is_directory(fs::path(root) / folder)) return files;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A reader that has not landed yet throws this placeholder error.
bool NotBuiltYet(const ModelError& e) {
  return e.TypeName() == "NotImplemented";
}

// cornerNormals: whether the source keeps one normal per vertex, so every
// corner's normal survives the format's per-vertex normal list. Files are
// loaded as the library loads them, through LoadFromFile, under a name with
// the format's ending (the one corpus file without an ending included).
void RoundTripFolder(const std::string& folder, const std::string& ending, bool cornerNormals) {
  const std::vector<fs::path> files = CorpusFiles(folder);
  if (files.empty()) GTEST_SKIP() << "no corpus files in " << folder;
  TScratchDir dir;
  int converted = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const fs::path named = dir.Path() / (file.stem().string() + ending);
    fs::copy_file(file, named, fs::copy_options::overwrite_existing);
    TGLTall3DSMesh source;
    try {
      source.LoadFromFile(named.string());
    } catch (const ModelError& e) {
      if (NotBuiltYet(e)) GTEST_SKIP() << "the reader for " << folder << " is not built yet";
      // A file its own reader refuses has nothing to convert; that reader's
      // tests judge the refusal.
      std::printf("not converted (%s: %s): %s\n", e.TypeName().c_str(), e.Message().c_str(),
                  file.string().c_str());
      continue;
    }
    std::string bytes;
    ASSERT_NO_THROW(source.SaveBinToStream(bytes));
    TGLTall3DSMesh read;
    TByteStream stream(bytes);
    ASSERT_NO_THROW(read.LoadBinFromStream(stream));
    bintest::ExpectReadBackAsWritten(source, read, cornerNormals);
    EXPECT_EQ(read.FRenderOrder, source.FRenderOrder);
    // Bounds and face normals are not stored but computed again from the
    // vertices. They agree unless the source computed them before moving
    // vertices bound to bones into bone space, which is what it stores.
    if (source.FNumSkeletons == 0) {
      EXPECT_EQ(read.FMinimum, source.FMinimum);
      EXPECT_EQ(read.FMaximum, source.FMaximum);
      for (int32_t i = 0; i < source.FNumMeshes; ++i) {
        const size_t faces = static_cast<size_t>(source.FMesh[i]->FNumIndices / 3);
        EXPECT_EQ(bintest::Bits(read.FMesh[i]->FaceNormal, faces),
                  bintest::Bits(source.FMesh[i]->FaceNormal, faces))
            << "mesh " << i;
      }
    }
    ++converted;
  }
  EXPECT_GT(converted, 0);
}

TEST(BinCorpus, ThreeDSFilesRoundTrip) {
  RoundTripFolder("3ds", ".3ds", true);
}

TEST(BinCorpus, MilkShapeFilesRoundTrip) {
  RoundTripFolder("msa", ".txt", false);
}

}  // namespace
