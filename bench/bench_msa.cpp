// Loading generated MilkShape 3D ASCII files of about 1 and 50 MB into a
// scene (meshes, materials, the skeleton pass over the same file and the
// skinning set-up), against a floor measured in the same run: reading the
// file and converting every number in it with strtof.
//
// The files look like the modeller's output: meshes of 2048 vertices with
// six-decimal coordinates, normals and triangles, four materials, and a
// 20-bone skeleton with a few keys per bone; every vertex is bound to a bone.
//
// Each size runs warm and cold (see ColdStart). Prints, after the table, load
// time / floor time for each (goal: at most 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/big_msa.h"
#include "bench/support/cold_start.h"
#include "bench/support/floors.h"
#include "bench/support/heap_probe.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

TBenchScratch* gFolder = nullptr;

const std::string& File(int megabytes) {
  return gFolder->Generated("model", megabytes, ".txt", WriteBigMsa);
}

// The floor: the file read in one go and every number in it converted.
void BM_ReadAndStrtof(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ColdStart(state);
    const float sum = SumOfNumbers(std::string(OpenRead(path).Bytes()));
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) *
                          state.iterations());
}

void BM_LoadMsa(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  size_t held = 0;
  for (auto _ : state) {
    ColdStart(state);
    const size_t before = HeapInUse();
    TGLTall3DSMesh scene;
    scene.LoadFromFile(path);
    held = HeapInUse() - before;
    if (scene.FSkeleton.size() != 1 || scene.FSkeleton[0]->FNumBones != kMsaBones)
      state.SkipWithError("skeleton not loaded");
    benchmark::DoNotOptimize(scene.FMesh.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) *
                          state.iterations());
  state.counters["scene_MB"] = static_cast<double>(held) / (1 << 20);
}

BENCHMARK(BM_ReadAndStrtof)
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadMsa)
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  TBenchScratch folder("bench-msa");
  gFolder = &folder;
  FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int mb : {1, 50}) {
    for (int cold : {0, 1}) {
      const std::string args = "/" + std::to_string(mb) + "/" + std::to_string(cold);
      const std::optional<double> real =
          reporter.RealRatio("BM_LoadMsa" + args, "BM_ReadAndStrtof" + args);
      const std::optional<double> cpu =
          reporter.CpuRatio("BM_LoadMsa" + args, "BM_ReadAndStrtof" + args);
      if (real && cpu)
        std::printf("%3d MB %s: load / floor = %.2f real, %.2f CPU (goal: at most 2)\n", mb,
                    cold ? "cold" : "warm", *real, *cpu);
    }
  }
  benchmark::Shutdown();
  return 0;
}
