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
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// Bytes the heap hands out at the moment: what a loaded scene holds, measured
// around the load (the peak during it is about that plus the file's bytes).
// Each benchmark runs warm (the heap keeps the pages earlier iterations
// touched: parsing and building only) and cold (the heap gives its free memory
// back before every iteration, as in a fresh process: the load also pays for
// every page it touches, on this kind of machine a good part of the time).
// The second argument is 1 for cold.
void ColdStart(benchmark::State& state) {
  if (state.range(1) == 0) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

constexpr int kVertices = 2048;
constexpr int kTriangles = 4000;
constexpr int kBones = 20;

std::string WriteModel(const std::string& path, int64_t targetBytes) {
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
  return path;
}

std::string gDir;
std::map<int, std::string> gFiles;  // size in MB -> path

const std::string& File(int megabytes) {
  auto& path = gFiles[megabytes];
  if (path.empty())
    path =
        WriteModel(gDir + "/model" + std::to_string(megabytes) + ".txt", int64_t{megabytes} << 20);
  return path;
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

// Keeps each run's real and CPU time per iteration, by name up to the first
// option ("BM_LoadMsa/50"), so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.benchmark_name();
      const size_t option = name.find("/min_time");
      if (option != name.npos) name.resize(option);
      Times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  std::map<std::string, std::pair<double, double>> Times;
};

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/cristallo-bench-msa-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gDir = pattern;
  // Fixed thresholds, so that what the heap keeps between iterations does not
  // depend on which sizes ran before (glibc adapts them as blocks are freed).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int mb : {1, 50}) {
    for (int cold : {0, 1}) {
      const std::string args = "/" + std::to_string(mb) + "/" + std::to_string(cold);
      auto floor = reporter.Times.find("BM_ReadAndStrtof" + args);
      auto load = reporter.Times.find("BM_LoadMsa" + args);
      if (floor != reporter.Times.end() && load != reporter.Times.end())
        std::printf("%3d MB %s: load / floor = %.2f real, %.2f CPU (goal: at most 2)\n", mb,
                    cold ? "cold" : "warm", load->second.first / floor->second.first,
                    load->second.second / floor->second.second);
    }
  }
  std::filesystem::remove_all(gDir);
  benchmark::Shutdown();
  return 0;
}
