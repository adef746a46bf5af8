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

#include "bench/support/cold_start.h"
#include "bench/support/heap_probe.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

constexpr int kVertices = 2048;
constexpr int kTriangles = 4000;
constexpr int kBones = 20;

void WriteModel(const std::string& path, int64_t targetBytes) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto coordinate = [&] { return (double(next() % 2000000) - 1000000) / 10000; };
  char line[256];
  std::string meshes;
  int count = 0;
  // Materials and bones take about 3 KB; meshes fill the rest.
  while (int64_t(meshes.size()) + 3000 < targetBytes || count == 0) {
    std::snprintf(line, sizeof line, "\"mesh%d\" 0 %d\n%d\n", count, count % 4, kVertices);
    meshes += line;
    for (int v = 0; v < kVertices; ++v) {
      std::snprintf(line, sizeof line, "0 %.6f %.6f %.6f %.6f %.6f %d\n", coordinate(),
                    coordinate(), coordinate(), double(next() % 1000) / 1000,
                    double(next() % 1000) / 1000, int(next() % kBones));
      meshes += line;
    }
    meshes += std::to_string(kVertices) + "\n";
    for (int n = 0; n < kVertices; ++n) {
      std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", double(next() % 1000) / 1000,
                    double(next() % 1000) / 1000, double(next() % 1000) / 1000);
      meshes += line;
    }
    meshes += std::to_string(kTriangles) + "\n";
    for (int t = 0; t < kTriangles; ++t) {
      const int a = int(next() % kVertices), b = int(next() % kVertices),
                c = int(next() % kVertices);
      std::snprintf(line, sizeof line, "0 %d %d %d %d %d %d 1\n", a, b, c, a, b, c);
      meshes += line;
    }
    ++count;
  }
  std::string text =
      "// MilkShape 3D ASCII\n\nFrames: 30\nFrame: 1\n\nMeshes: " + std::to_string(count) + "\n" +
      meshes + "\nMaterials: 4\n";
  for (int m = 0; m < 4; ++m) {
    text += "\"material" + std::to_string(m) + "\"\n0.200000 0.200000 0.200000 1.000000\n" +
            "0.800000 0.800000 0.800000 " + (m == 3 ? "0.500000" : "1.000000") +
            "\n0.000000 0.000000 0.000000 1.000000\n0.000000 0.000000 0.000000 1.000000\n" +
            "0.000000\n1.000000\n\"texture" + std::to_string(m) + ".bmp\"\n\"\"\n";
  }
  text += "\nBones: " + std::to_string(kBones) + "\n";
  for (int b = 0; b < kBones; ++b) {
    text += "\"joint" + std::to_string(b) + "\"\n\"" + (b ? "joint" + std::to_string(b - 1) : "") +
            "\"\n8 0.000000 2.500000 0.000000 0.100000 0.000000 0.050000\n3\n" +
            "1.000000 0.000000 0.000000 0.000000\n15.000000 0.000000 0.500000 0.000000\n" +
            "30.000000 0.000000 0.000000 0.000000\n2\n1.000000 0.000000 0.000000 0.000000\n" +
            "30.000000 0.200000 0.000000 0.000000\n";
  }
  text += "GroupComments: 0\nMaterialComments: 0\nBoneComments: 0\nModelComment: 0\n";
  std::ofstream(path, std::ios::binary) << text;
}

TBenchScratch* gFolder = nullptr;

const std::string& File(int megabytes) {
  return gFolder->Generated("model", megabytes, ".txt", WriteModel);
}

// The floor: the file read in one go and every number in it converted.
void BM_ReadAndStrtof(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ColdStart(state);
    // strtof needs the terminating NUL a std::string gives; the stream's
    // bytes end exactly at the file's end.
    const std::string text(OpenRead(path).Bytes());
    const char* p = text.c_str();
    const char* end = p + text.size();
    float sum = 0;
    while (p < end) {
      const char c = *p;
      if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        char* stop;
        sum += std::strtof(p, &stop);
        p = stop > p ? stop : p + 1;
      } else {
        ++p;
      }
    }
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
    if (scene.FSkeleton.size() != 1 || scene.FSkeleton[0]->FNumBones != kBones)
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
