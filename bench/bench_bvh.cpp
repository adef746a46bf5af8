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

constexpr int kLimbs = 5;
constexpr int kJointsPerLimb = 6;
constexpr int kBones = 1 + kLimbs * kJointsPerLimb;
constexpr int kValuesPerFrame = 6 + 3 * (kBones - 1);

std::string Hierarchy() {
  std::string h =
      "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0.00000 0.00000 0.00000\n"
      "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n";
  for (int limb = 0; limb < kLimbs; ++limb) {
    std::string indent = "\t";
    for (int j = 0; j < kJointsPerLimb; ++j) {
      char offset[96];
      std::snprintf(offset, sizeof offset, "OFFSET %.5f %.5f %.5f\n", 0.5 * limb - 1, 1.25 * j,
                    -0.75 * j);
      h += indent + "JOINT Limb" + std::to_string(limb) + "_" + std::to_string(j) + "\n" + indent +
           "{\n" + indent + "\t" + offset + indent + "\tCHANNELS 3 Zrotation Yrotation Xrotation\n";
      indent += "\t";
    }
    h += indent + "End Site\n" + indent + "{\n" + indent + "\tOFFSET 0.00000 1.00000 0.00000\n" +
         indent + "}\n";
    for (int j = kJointsPerLimb; j > 0; --j) h += std::string(size_t(j), '\t') + "}\n";
  }
  return h + "}\n";
}

void WriteMotion(const std::string& path, int64_t targetBytes) {
  std::string text = Hierarchy();
  const size_t frameLineBytes = kValuesPerFrame * 10;  // about
  const int64_t frames =
      std::max<int64_t>(1, (targetBytes - int64_t(text.size())) / frameLineBytes);
  text += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.0083333\n";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  char value[32];
  for (int64_t f = 0; f < frames; ++f) {
    for (int v = 0; v < kValuesPerFrame; ++v) {
      const double x = (double(next() % 3600000) - 1800000) / 10000;  // -180 .. 180
      std::snprintf(value, sizeof value, v + 1 < kValuesPerFrame ? "%.5f " : "%.5f\n", x);
      text += value;
    }
  }
  std::ofstream(path, std::ios::binary) << text;
}

TBenchScratch* gFolder = nullptr;

const std::string& File(int megabytes) {
  return gFolder->Generated("motion", megabytes, ".bvh", WriteMotion);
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
    if (skeleton->FNumBones != kBones) state.SkipWithError("wrong bone count");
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
