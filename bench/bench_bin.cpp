// Loading generated ".bin" files of about 1, 20 and 100 MB, against reading
// the same file into memory in the same run. The load reads the file once and
// decodes it in place, so its time over the plain read is the decoding and
// the post-processing (bounds, render order, face normals); the goal is at
// most twice the read.
//
// Prints, after the table, load time / read time for each size. BM_LoadBin
// reports the heap a loaded scene holds (the load's peak is about that plus
// the file's bytes); BM_LoadBinFromMemory the decoding alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/heap_probe.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/scratch_folder.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"

namespace {

// Meshes of 4096 vertices and 8192 faces (about 370 KB each in the file),
// with indices spread over the vertices as a real mesh's are not, so no cache
// is kinder to the load than to the read.
void WriteModel(const std::string& path, int64_t targetBytes) {
  TGLTall3DSMesh scene;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 4; ++i) {
    auto* m = new TGL3DSMaterial(&scene);
    m->FName = "material " + std::to_string(i);
    m->FDifR = 0.25f * i;
    m->FTransparency = i == 3 ? 0.5f : 1.0f;
    m->FHasTextureMap = true;
    m->FFileName = "texture" + std::to_string(i) + ".bmp";
    scene.FMaterial.push_back(m);
  }
  scene.FNumMaterials = 4;
  constexpr int V = 4096, F = 8192;
  constexpr int64_t kMeshBytes = 36 * V + (8 * 3 + 4) * F;
  for (int64_t done = 0; done < targetBytes; done += kMeshBytes) {
    auto* m = new TGL3DSMesh(&scene);
    m->FName = "mesh " + std::to_string(scene.FMesh.size());
    m->FNumVertex = V;
    for (int k = 0; k < V; ++k) {
      m->FVertex.push_back({float(next() % 1000) / 10, float(next() % 1000) / 10, float(k) / 100});
      m->FMapping.push_back({float(k % 64) / 64, float(k / 64) / 64});
      m->FBoneID.push_back(-1);
      m->FVNormal.push_back({0, 0, 1});
    }
    m->FNumIndices = 3 * F;
    for (int k = 0; k < 3 * F; ++k) m->FIndices.push_back(static_cast<uint16_t>(next() % V));
    m->FNormalIndices = m->FIndices;
    for (int f = 0; f < F; ++f) m->FMatID.push_back(static_cast<uint16_t>(f / 2048));
    scene.FRenderOrder.push_back(static_cast<int32_t>(scene.FMesh.size()));
    scene.FMesh.push_back(m);
  }
  scene.FNumMeshes = static_cast<int32_t>(scene.FMesh.size());
  scene.SaveBinToFile(path);
}

TBenchScratch* gFolder = nullptr;

const std::string& File(int megabytes) {
  return gFolder->Generated("model", megabytes, ".bin", WriteModel);
}

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    TByteStream stream = OpenRead(path);
    bytes = stream.Size();
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  state.SetBytesProcessed(bytes * state.iterations());
}

void BM_LoadBin(benchmark::State& state) {
  const std::string& path = File(static_cast<int>(state.range(0)));
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto scene = std::make_unique<TGLTall3DSMesh>();
    scene->LoadBinFromFile(path);
    held = HeapInUse() - before;
    benchmark::DoNotOptimize(scene->FMesh.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) *
                          state.iterations());
  state.counters["scene_MB"] = static_cast<double>(held) / (1 << 20);
}

// The decoding and post-processing alone, from bytes already in memory.
void BM_LoadBinFromMemory(benchmark::State& state) {
  // The reader takes the bytes in place, so one stream serves every iteration.
  TByteStream stream = OpenRead(File(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto scene = std::make_unique<TGLTall3DSMesh>();
    scene->LoadBinFromStream(stream);
    benchmark::DoNotOptimize(scene->FMesh.data());
  }
  state.SetBytesProcessed(stream.Size() * state.iterations());
}

BENCHMARK(BM_ReadFile)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBin)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBinFromMemory)
    ->Arg(1)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  TBenchScratch folder("bench-bin");
  gFolder = &folder;
  FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int mb : {1, 20, 100}) {
    const std::string size = "/" + std::to_string(mb);
    if (const std::optional<double> ratio =
            reporter.RealRatio("BM_LoadBin" + size, "BM_ReadFile" + size))
      std::printf("%3d MB: load / read = %.2f (goal: at most 2)\n", mb, *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
