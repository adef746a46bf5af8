// Time per MB of loading each hostile input (tests/support/hostile_inputs.h)
// at 1 and 8 MB, through the file entry of its reader. Loading must take time
// linear in the input: for each recipe the two figures agree within 2x.
//
// Prints, after the table, each recipe's CPU time per MB at both sizes and
// their ratio (8 MB over 1 MB); exits 1 when a ratio exceeds 2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "tests/support/hostile_inputs.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;
constexpr int kSizes[] = {1, 8};

TBenchScratch* gFolder = nullptr;

bool IsSkeleton(const recipes::TRecipe& r) {
  return std::string(r.Name).find("skeleton") != std::string::npos;
}

std::string FileOf(size_t index, int megabytes) {
  const recipes::TRecipe r = recipes::All()[index];
  const std::string path = gFolder->File((IsSkeleton(r) ? "skeleton" : "model") +
                                         std::to_string(index) + "_" + std::to_string(megabytes) +
                                         r.Ending);
  if (!std::ifstream(path)) {
    const std::string bytes = r.Make(megabytes * kMB);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  return path;
}

void LoadOnce(const recipes::TRecipe& r, const std::string& path) {
  try {
    if (std::string(r.Ending) == ".bmp") {
      if (HANDLE image = LoadImageA(0, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
        DeleteObject(image);
      return;
    }
    TGLTall3DSMesh scene;
    if (std::string(r.Ending) == ".bvh" || IsSkeleton(r)) {
      (new TGLSkeleton(&scene))->LoadFromFile(path);
    } else {
      scene.LoadFromFile(path);
    }
  } catch (const std::exception&) {
    // A refused input counts as loaded: the time to refuse it is what is measured.
  }
}

void BM_Hostile(benchmark::State& state) {
  const size_t index = static_cast<size_t>(state.range(0));
  const int megabytes = static_cast<int>(state.range(1));
  const recipes::TRecipe r = recipes::All()[index];
  state.SetLabel(r.Name);
  const std::string path = FileOf(index, megabytes);
  for (auto _ : state) LoadOnce(r, path);
  state.SetBytesProcessed(int64_t(megabytes * kMB) * state.iterations());
}

std::string RunName(size_t index, int megabytes) {
  return "BM_Hostile/" + std::to_string(index) + "/" + std::to_string(megabytes);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchScratch folder("bench-hostile");
  gFolder = &folder;
  const size_t count = recipes::All().size();
  for (size_t i = 0; i < count; ++i)
    for (int mb : kSizes)
      benchmark::RegisterBenchmark("BM_Hostile", BM_Hostile)
          ->Args({int64_t(i), mb})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  std::printf("\n%-62s %12s %12s %7s\n", "recipe", "cpu ms/MB 1", "cpu ms/MB 8", "ratio");
  for (size_t i = 0; i < count; ++i) {
    const TRunTimes* small = reporter.Find(RunName(i, 1));
    const TRunTimes* large = reporter.Find(RunName(i, 8));
    if (!small || !large) continue;
    // CPU time: the machines these run on are often shared, and waiting for
    // a core says nothing about the reader.
    const double perSmall = small->Cpu * 1e3 / 1, perLarge = large->Cpu * 1e3 / 8;
    const double ratio = perLarge / perSmall;
    std::printf("%-62s %12.2f %12.2f %7.2f%s\n", recipes::All()[i].Name, perSmall, perLarge, ratio,
                ratio > 2 ? "  NOT LINEAR" : "");
    if (ratio > 2) status = 1;
  }
  benchmark::Shutdown();
  return status;
}
