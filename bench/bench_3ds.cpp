// Loading 3DS files of about 1, 20 and 100 MB: our reader (with its
// post-processing: pivots, scale, normals, bounds, render order) against the
// peers installed on the machine, lib3ds and assimp (assimp without
// post-processing steps), all in the same run. After the timings it prints the
// time ratios, then loads each file once more with each loader in a process of
// its own (a cold start), reporting that time and the process's peak memory.
//
// The files are generated (bench/big_3ds.h) into $CRISTALLO_BENCH_DIR, or a
// folder under /tmp, and kept there for later runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/big_3ds.h"
#include "bench/support/ratio_reporter.h"
#include "modellib/scene.h"

#ifdef HAVE_LIB3DS
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#endif
#ifdef HAVE_ASSIMP
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

namespace {

struct TBigFile {
  const char* Label;
  size_t Bytes;
  std::string Path;
  size_t ActualBytes = 0;
};

std::vector<TBigFile> gFiles = {
    {"1MB", 1u << 20, {}}, {"20MB", 20u << 20, {}}, {"100MB", 100u << 20, {}}};

enum class TLoader { Ours, Lib3ds, Assimp };
const char* Name(TLoader l) {
  switch (l) {
    case TLoader::Ours:
      return "ours";
    case TLoader::Lib3ds:
      return "lib3ds";
    case TLoader::Assimp:
      return "assimp";
  }
  return "";
}

std::vector<TLoader> Loaders() {
  std::vector<TLoader> loaders = {TLoader::Ours};
#ifdef HAVE_LIB3DS
  loaders.push_back(TLoader::Lib3ds);
#endif
#ifdef HAVE_ASSIMP
  loaders.push_back(TLoader::Assimp);
#endif
  return loaders;
}

// Loads the file once; returns the number of meshes found (0 on failure).
size_t LoadOnce(TLoader loader, const std::string& path) {
  switch (loader) {
    case TLoader::Ours: {
      TGLTall3DSMesh scene;
      scene.FMasterScale = 1.0f;
      scene.Load3DSFromFile(path);
      return static_cast<size_t>(scene.FNumMeshes);
    }
    case TLoader::Lib3ds: {
#ifdef HAVE_LIB3DS
      Lib3dsFile* file = lib3ds_file_load(path.c_str());
      if (!file) return 0;
      size_t meshes = 0;
      for (Lib3dsMesh* m = file->meshes; m; m = m->next) ++meshes;
      lib3ds_file_free(file);
      return meshes;
#else
      return 0;
#endif
    }
    case TLoader::Assimp: {
#ifdef HAVE_ASSIMP
      Assimp::Importer importer;
      const aiScene* scene = importer.ReadFile(path, 0);  // no post-processing
      return scene ? scene->mNumMeshes : 0;
#else
      return 0;
#endif
    }
  }
  return 0;
}

void PrepareFiles() {
  const char* env = std::getenv("CRISTALLO_BENCH_DIR");
  const std::filesystem::path dir = env ? env : "/tmp/cristallo-bench-3ds-v1";
  std::filesystem::create_directories(dir);
  for (TBigFile& f : gFiles) {
    f.Path = (dir / (std::string("grid_") + f.Label + ".3ds")).string();
    if (!std::filesystem::exists(f.Path)) {
      const std::string bytes = MakeBig3DS(f.Bytes);
      std::ofstream(f.Path, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    f.ActualBytes = std::filesystem::file_size(f.Path);
  }
}

void BM_Load(benchmark::State& state, TLoader loader, const TBigFile* file) {
  size_t meshes = 0;
  for (auto _ : state) {
    meshes = LoadOnce(loader, file->Path);
    benchmark::DoNotOptimize(meshes);
  }
  if (meshes == 0) state.SkipWithError("the loader found no meshes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->ActualBytes));
  state.counters["meshes"] = static_cast<double>(meshes);
}

std::string BenchName(TLoader l, const TBigFile& f) {
  return std::string("Load3DS/") + Name(l) + "/" + f.Label;
}

// Peak resident memory (VmHWM) of this process, in bytes.
long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024L;
  }
  return -1;
}

// The child's side of the fresh-process measurement (a forked child would
// inherit the parent's peak): prints the peak before and after one load and
// the load's time in milliseconds.
int MeasureInChild(const std::string& loader, const std::string& path) {
  const long before = PeakResidentBytes();
  for (TLoader l : Loaders()) {
    if (loader == Name(l)) {
      const auto start = std::chrono::steady_clock::now();
      if (LoadOnce(l, path) == 0) return 1;
      const auto stop = std::chrono::steady_clock::now();
      std::printf("%ld %ld %f\n", before, PeakResidentBytes(),
                  std::chrono::duration<double, std::milli>(stop - start).count());
      return 0;
    }
  }
  return 2;
}

struct TFreshLoad {
  long PeakBefore = -1, PeakAfter = -1;  // bytes
  double Milliseconds = -1;
};

// Runs this program again to measure one load in a fresh process: a cold
// start, as a user's program loads a model.
TFreshLoad FreshLoad(TLoader loader, const std::string& path) {
  std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --fresh-load " +
                        Name(loader) + " '" + path + "'";
  FILE* child = popen(command.c_str(), "r");
  TFreshLoad load;
  if (child) {
    if (std::fscanf(child, "%ld %ld %lf", &load.PeakBefore, &load.PeakAfter, &load.Milliseconds) !=
        3)
      load = TFreshLoad();
    pclose(child);
  }
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--fresh-load") return MeasureInChild(argv[2], argv[3]);
  PrepareFiles();
  for (const TBigFile& f : gFiles) {
    for (TLoader l : Loaders()) {
      benchmark::RegisterBenchmark(BenchName(l, f).c_str(), BM_Load, l, &f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nTime per load, same run (ratio = peer time / our time):\n");
  std::printf("%-8s %12s %12s %8s %12s %8s\n", "file", "ours ms", "lib3ds ms", "ratio", "assimp ms",
              "ratio");
  for (const TBigFile& f : gFiles) {
    auto time = [&](TLoader l) {
      const TRunTimes* run = reporter.Find(BenchName(l, f));
      return run ? run->Real * 1e3 : -1.0;
    };
    const double ours = time(TLoader::Ours), lib3ds = time(TLoader::Lib3ds),
                 assimp = time(TLoader::Assimp);
    std::printf("%-8s %12.1f %12.1f %8.2f %12.1f %8.2f\n", f.Label, ours, lib3ds,
                ours > 0 && lib3ds > 0 ? lib3ds / ours : 0.0, assimp,
                ours > 0 && assimp > 0 ? assimp / ours : 0.0);
  }

  std::printf(
      "\nOne load in a process of its own: time (ms; ratio = peer / ours) and peak resident\n"
      "memory (MB; x = times the file size; added = above the process's peak before the load):\n");
  std::printf("%-6s %8s %-7s %9s %7s %9s %6s %9s %6s\n", "file", "file MB", "loader", "ms", "ratio",
              "peak MB", "x", "added MB", "x");
  for (const TBigFile& f : gFiles) {
    double oursMs = -1;
    for (TLoader l : Loaders()) {
      const TFreshLoad load = FreshLoad(l, f.Path);
      if (l == TLoader::Ours) oursMs = load.Milliseconds;
      const double mb = 1024.0 * 1024.0, size = static_cast<double>(f.ActualBytes);
      const double peak = static_cast<double>(load.PeakAfter);
      const double added = static_cast<double>(load.PeakAfter - load.PeakBefore);
      std::printf("%-6s %8.1f %-7s %9.1f %7.2f %9.1f %6.2f %9.1f %6.2f\n", f.Label, size / mb,
                  Name(l), load.Milliseconds, oursMs > 0 ? load.Milliseconds / oursMs : 0.0,
                  peak / mb, peak / size, added / mb, added / size);
    }
  }
  benchmark::Shutdown();
  return 0;
}
