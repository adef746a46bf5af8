// Loading generated BVH motions of about 1 and 50 MB into a skeleton, against
// the assimp importer on the same files in the same run (when it is
// installed). The files look like motion-capture output: a 31-bone body, a
// six-channel root and three rotation channels per joint, values with five
// decimals, one frame per line.
//
// Each size runs warm and cold (see ColdStart). Prints, after the table,
// assimp's time / ours for each (goal on 50 MB: at least 4).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/big_bvh.h"
#include "bench/support/cold_start.h"
#include "bench/support/heap_probe.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

#ifdef HAVE_ASSIMP
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

namespace {

TBenchScratch* gFolder = nullptr;

const std::string& File(int megabytes) {
  return gFolder->Generated("motion", megabytes, ".bvh", WriteBigBvh);
}

void BM_LoadBvh(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  size_t held = 0;
  for (auto _ : state) {
    ColdStart(state);
    const size_t before = HeapInUse();
    TGLTall3DSMesh scene;
    auto* skeleton = new TGLSkeleton(&scene);
    skeleton->LoadFromFile(path);
    held = HeapInUse() - before;
    if (skeleton->FNumBones != kBvhBones) state.SkipWithError("wrong bone count");
    benchmark::DoNotOptimize(skeleton->FBone.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) *
                          state.iterations());
  state.counters["scene_MB"] = static_cast<double>(held) / (1 << 20);
}
BENCHMARK(BM_LoadBvh)
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->MinTime(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef HAVE_ASSIMP
void BM_AssimpBvh(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ColdStart(state);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || scene->mNumAnimations != 1) state.SkipWithError(importer.GetErrorString());
    benchmark::DoNotOptimize(scene);
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) *
                          state.iterations());
}
BENCHMARK(BM_AssimpBvh)
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->MinTime(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  TBenchScratch folder("bench-bvh");
  gFolder = &folder;
  FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int mb : {1, 50}) {
    for (int cold : {0, 1}) {
      const std::string args = "/" + std::to_string(mb) + "/" + std::to_string(cold);
      const std::optional<double> real =
          reporter.RealRatio("BM_AssimpBvh" + args, "BM_LoadBvh" + args);
      const std::optional<double> cpu =
          reporter.CpuRatio("BM_AssimpBvh" + args, "BM_LoadBvh" + args);
      if (real && cpu)
        std::printf("%3d MB %s: assimp / ours = %.2f real, %.2f CPU (goal on 50 MB: at least 4)\n",
                    mb, cold ? "cold" : "warm", *real, *cpu);
    }
  }
  benchmark::Shutdown();
  return 0;
}
