// The viewer's sample model: its generator writes the committed file byte for
// byte, and the model is what the viewer's fixed camera needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "modellib/scene.h"
#include "tests/support/run_program.h"
#include "tests/support/scene_3ds.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path Committed() {
  const char* source = std::getenv("CRISTALLO_SOURCE_DIR");
  if (!source) throw std::runtime_error("CRISTALLO_SOURCE_DIR is not set");
  return std::filesystem::path(source) / "viewer" / "cristallo1.3ds";
}

TEST(Cristallo, TheGeneratorWritesTheCommittedFile) {
  TScratchDir scratch;
  const std::string out = (scratch.Path() / "cristallo1.3ds").string();
  TProgramRun run = RunProgram(MAKE_CRISTALLO_PATH, {out});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::string committed = ReadFile(Committed());
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(ReadFile(out) == committed)
      << "viewer/cristallo1.3ds differs from what tools/make_cristallo writes";
}

TEST(Cristallo, FitsTheViewersCamera) {
  TGL3DSModel model;
  model.LoadModel3DS(0.25f, Committed().string());
  ASSERT_NE(model.Scene, nullptr);
  const TGLTall3DSMesh& s = *model.Scene;

  // The viewer moves the scene by (0, -8, -80) and sees 66 units of height
  // there (45 degrees): about half of it, centred on the line of sight.
  const float height = s.FMaximum.Y - s.FMinimum.Y;
  EXPECT_GT(height, 30.0f);
  EXPECT_LT(height, 37.0f);
  EXPECT_NEAR((s.FMaximum.Y + s.FMinimum.Y) / 2 - 8, 0.0f, 1.0f);
  EXPECT_LT(s.FMaximum.X - s.FMinimum.X, 60.0f);
  EXPECT_NEAR((s.FMaximum.X + s.FMinimum.X) / 2, 0.0f, 2.0f);
  // Between the near plane and the far plane at 100.
  EXPECT_GT(s.FMinimum.Z - 80, -100.0f);
  EXPECT_LT(s.FMaximum.Z - 80, -20.0f);

  // A crystal cluster: a few hundred to a few thousand triangles, translucent
  // and opaque materials, faceted smoothing groups, pivots on every object.
  int faces = 0, transparentMeshes = 0;
  std::set<uint32_t> groups;
  for (int i = 0; i < s.FNumMeshes; ++i) {
    const TGL3DSMesh& m = *s.FMesh[i];
    faces += m.FNumIndices / 3;
    EXPECT_NE(m.FPivot, (T3DPoint{0, 0, 0})) << m.FName;
    EXPECT_EQ(m.FSmoothingGroup.size(), static_cast<size_t>(m.FNumIndices / 3)) << m.FName;
    groups.insert(m.FSmoothingGroup.begin(), m.FSmoothingGroup.end());
    for (uint16_t id : m.FMatID) {
      ASSERT_TRUE(s.HasMaterial(id)) << m.FName;
      if (s.FMaterial[id]->FTransparency < 1) {
        ++transparentMeshes;
        break;
      }
    }
  }
  EXPECT_GE(faces, 300);
  EXPECT_LE(faces, 5000);
  EXPECT_GT(groups.size(), 6u);
  EXPECT_GT(transparentMeshes, 0);
  EXPECT_LT(transparentMeshes, s.FNumMeshes);
  // Transparent meshes are drawn after the opaque ones.
  bool seenTransparent = false;
  for (int i = 0; i < s.FNumMeshes; ++i) {
    const TGL3DSMesh& m = *s.FMesh[s.FRenderOrder[i]];
    const bool transparent = s.FMaterial[m.FMatID[0]]->FTransparency < 1;
    EXPECT_FALSE(seenTransparent && !transparent) << m.FName;
    seenTransparent |= transparent;
  }
}

}  // namespace
