// Loading any input of N bytes, valid or not, holds at most 64 x N + 64 MB of
// heap at its peak, whatever the file claims: each hostile recipe at 1 MB and
// at 4 MB, through the file entry of its reader. The constant hides a cost per
// byte above 64 at these sizes, so the growth from 1 to 4 MB is held to 64 x
// the added bytes as well: that is the cost per byte of files of any size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "tests/bounds/counting_heap.h"
#include "tests/support/hostile_inputs.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;

// Loads the file as the library's users do; a load may fail, what counts is
// what it held on the way. The outcome goes to a string reserved beforehand,
// so that reporting it allocates nothing.
void Load(const std::string& path, const std::string& ending, std::string& outcome) {
  outcome.assign("loaded");
  try {
    if (ending == ".bmp") {
      HANDLE image = LoadImageA(0, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
      if (image)
        DeleteObject(image);
      else
        outcome.assign("refused");
      return;
    }
    TGLTall3DSMesh scene;
    if (ending == ".bvh" || path.find("skeleton") != std::string::npos) {
      auto* skeleton = new TGLSkeleton(&scene);
      skeleton->LoadFromFile(path);
    } else {
      scene.LoadFromFile(path);
    }
  } catch (const std::exception& e) {
    outcome.assign("failed: ").append(e.what(), std::min<size_t>(std::strlen(e.what()), 200));
  }
}

TEST(MemoryBound, EveryRecipeAtOneAndFourMegabytes) {
  TScratchDir dir;
  for (const recipes::TRecipe& recipe : recipes::All()) {
    size_t firstBytes = 0, firstPeak = 0;
    for (size_t megabytes : {1, 4}) {
      SCOPED_TRACE(std::string(recipe.Name) + " at " + std::to_string(megabytes) + " MB");
      // The skeleton recipes go to the skeleton reader by their name.
      const bool skeleton = std::string(recipe.Name).find("skeleton") != std::string::npos;
      const std::string path = dir.Write(
          std::string(skeleton ? "skeleton" : "model") + recipe.Ending, recipe.Make(megabytes * kMB));
      const size_t bytes = std::filesystem::file_size(path);
      std::string outcome;
      outcome.reserve(256);
      const size_t before = LiveHeap();
      ResetPeakHeap();
      Load(path, recipe.Ending, outcome);
      const size_t peak = PeakHeap() - before;
      std::printf("%-62s %zu MB: peak %7.1f MB (%5.1f x), %s\n", recipe.Name, megabytes,
                  double(peak) / kMB, double(peak) / double(bytes), outcome.c_str());
      EXPECT_LE(peak, 64 * bytes + 64 * kMB);
      if (firstBytes == 0) {
        firstBytes = bytes;
        firstPeak = peak;
      } else if (peak > firstPeak) {
        std::printf("%-62s growth: %5.1f x\n", recipe.Name,
                    double(peak - firstPeak) / double(bytes - firstBytes));
        EXPECT_LE(peak - firstPeak, 64 * (bytes - firstBytes)) << "cost per byte above 64";
      }
      // A bitmap's handle keeps its slot in the process's handle table.
      if (std::string(recipe.Ending) != ".bmp") {
        EXPECT_EQ(LiveHeap(), before) << "the load left memory behind";
      }
    }
  }
}

// A device or a pipe under a model's name is refused at once by every
// loader: the zero device never ends and a pipe without a writer blocks.
TEST(MemoryBound, EveryLoaderRefusesWhatIsNotARegularFile) {
  TScratchDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* ending : {".3ds", ".txt", ".bin", ".ms3d", ".bvh", ".bmp"}) {
    for (const std::string& target : {std::string("/dev/zero"), fifo}) {
      const std::string name = dir.File(std::string("link") + ending);
      std::filesystem::remove(name);
      std::filesystem::create_symlink(target, name);
      SCOPED_TRACE(name + " -> " + target);
      std::string outcome;
      Load(name, ending, outcome);
      EXPECT_TRUE(outcome == "refused" || outcome.starts_with("failed: Unable to open file"))
          << outcome;
      if (std::string(ending) == ".txt") {
        // The same text read as a skeleton.
        const std::string skeleton = dir.File("skeleton.txt");
        std::filesystem::remove(skeleton);
        std::filesystem::create_symlink(target, skeleton);
        Load(skeleton, ending, outcome);
        EXPECT_TRUE(outcome.starts_with("failed: Unable to open file")) << outcome;
      }
    }
  }
}

}  // namespace
