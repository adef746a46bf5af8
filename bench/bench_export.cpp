// Writing a model, against loading it: each export is a fresh process
// (`modelconv IN OUT`), paired with a fresh `modelinfo --json IN` that only
// loads, alternating in one run with the file in the page cache. For each
// output kind it prints the median of the pairs' time ratios (export / load)
// and the export's peak resident memory over the input's size; then the
// loader's own peak over the input.
//
// Then memory given back: a child process loads the model twice, frees both
// scenes and reports its resident size before and after, once without and
// once with UseLargePagesForModels(), and the time of its first load.
//
//   bench_export [--rounds N] [--tools DIR] [--before DIR]
//
// --tools names the folder of the modelconv and modelinfo measured (this
// build's by default); --before adds the same rows for an earlier build's
// tools, in the same run, so the table shows before and after side by side.
// The input is the 100 MB 3DS file of bench/big_3ds.h, generated into a
// scratch folder removed at the end.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/big_3ds.h"
#include "bench/support/fresh_process.h"
#include "bench/support/scratch_folder.h"
#include "modellib/io/large_pages.h"
#include "modellib/scene.h"

namespace {

constexpr double kMB = 1 << 20;

long ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// The child's part: two loads of the file, both freed. Prints the resident
// size at the start, with both scenes loaded and at the end, and the first
// load's seconds.
int LoadAndFree(const std::string& file, bool largePages) {
  if (largePages) UseLargePagesForModels();
  const long start = ResidentBytes();
  const auto begin = std::chrono::steady_clock::now();
  const std::clock_t cpuBegin = std::clock();
  auto first = std::make_unique<TGLTall3DSMesh>();
  first->Load3DSFromFile(file);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  auto second = std::make_unique<TGLTall3DSMesh>();
  second->Load3DSFromFile(file);
  const long loaded = ResidentBytes();
  first.reset();
  second.reset();
  const long end = ResidentBytes();
  std::printf("%ld %ld %ld %.6f %.6f\n", start, loaded, end, seconds, cpuSeconds);
  return 0;
}

struct TGivenBack {
  double StartMB = 0, LoadedMB = 0, EndMB = 0, LoadMs = 0, LoadCpuMs = 0;
  bool Succeeded = false;
};

TGivenBack RunLoadAndFree(const std::string& self, const std::string& file, bool largePages) {
  TGivenBack result;
  std::string command = self + " --load-and-free " + file + (largePages ? " --large-pages" : "");
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  long start = 0, loaded = 0, end = 0;
  double seconds = 0, cpuSeconds = 0;
  result.Succeeded =
      std::fscanf(pipe, "%ld %ld %ld %lf %lf", &start, &loaded, &end, &seconds, &cpuSeconds) == 5;
  result.Succeeded = pclose(pipe) == 0 && result.Succeeded;
  result.StartMB = static_cast<double>(start) / kMB;
  result.LoadedMB = static_cast<double>(loaded) / kMB;
  result.EndMB = static_cast<double>(end) / kMB;
  result.LoadMs = seconds * 1e3;
  result.LoadCpuMs = cpuSeconds * 1e3;
  return result;
}

struct TRow {
  const char* Label;
  std::string Output;  // the export's file; empty for the loader's own row
  double TimeTarget;   // export / load at most
  double PeakTarget;   // peak / input at most
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--load-and-free") == 0)
    return LoadAndFree(argv[2], argc >= 4 && std::strcmp(argv[3], "--large-pages") == 0);
  int rounds = 5;
  std::string tools = std::filesystem::path(MODELCONV).parent_path().string();
  std::string before;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--tools") == 0 && i + 1 < argc) {
      tools = argv[++i];
    } else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
      before = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_export [--rounds N] [--tools DIR] [--before DIR]\n");
      return 2;
    }
  }

  // The input is written by a child process: a process's peak memory passes
  // on to the programs it starts, so this one stays small.
  TBenchScratch folder("bench-export");
  const std::string input = folder.File("grid100.3ds");
  const bool written = InChildProcess([&input] {
    const std::string file = MakeBig3DS(size_t{100} << 20);
    std::ofstream(input, std::ios::binary)
        .write(file.data(), static_cast<std::streamsize>(file.size()));
  });
  if (!written) {
    std::fprintf(stderr, "bench_export: cannot write the input\n");
    return 2;
  }
  const double size = static_cast<double>(std::filesystem::file_size(input));
  CacheFile(input);

  std::printf("Input: 3DS %.1f MB. One export per fresh process against one load per fresh\n"
              "process (modelinfo --json), %d alternating pairs; ratio = median of the pairs'\n"
              "export / load wall times (cpu: of user + system times); times are medians;\n"
              "peak = largest resident set over the input's size.\n\n",
              size / kMB, rounds);
  std::printf("%-7s %-22s %9s %8s %7s %6s %6s %7s %6s %6s\n", "tools", "row", "export ms",
              "load ms", "ratio", "cpu", "target", "peak x", "target", "met");
  const std::vector<TRow> rows = {
      {"glTF binary (.glb)", folder.File("out.glb"), 6, 3.5},
      {"glTF text (.gltf)", folder.File("out.gltf"), 6, 3.5},
      {".bin", folder.File("out.bin"), 3, 2.5},
  };
  auto median = [](const std::vector<TProcessRun>& runs, auto field) {
    std::vector<double> values;
    for (const TProcessRun& run : runs) values.push_back(field(run));
    return Median(values);
  };
  auto ms = [](const TProcessRun& run) { return run.Seconds * 1e3; };
  auto peak = [](const TProcessRun& run) { return static_cast<double>(run.PeakBytes); };
  bool allMet = true;
  std::vector<std::pair<std::string, std::string>> builds;
  if (!before.empty()) builds.emplace_back("before", before);
  builds.emplace_back("after", tools);
  for (const auto& [name, dir] : builds) {
    const bool judged = name == "after";
    const std::vector<std::string> load = {dir + "/modelinfo", "--json", input};
    std::vector<TProcessRun> loads;
    for (const TRow& row : rows) {
      const TPairedRuns pairs = RunPairs({dir + "/modelconv", input, row.Output}, load, rounds);
      loads.insert(loads.end(), pairs.Peer.begin(), pairs.Peer.end());
      const double x = median(pairs.Ours, peak) / size;
      const bool met = pairs.Succeeded && pairs.MedianRatio <= row.TimeTarget && x <= row.PeakTarget;
      if (judged) allMet = allMet && met;
      std::printf("%-7s %-22s %9.1f %8.1f %7.2f %6.2f %6.1f %7.2f %6.1f %6s\n", name.c_str(),
                  row.Label, median(pairs.Ours, ms), median(pairs.Peer, ms), pairs.MedianRatio,
                  pairs.MedianCpuRatio, row.TimeTarget, x, row.PeakTarget,
                  !pairs.Succeeded ? "FAILED" : !judged ? "-" : met ? "yes" : "no");
      std::fflush(stdout);
      std::filesystem::remove(row.Output);
    }
    const double x = median(loads, peak) / size;
    const bool met = x <= 2.5;
    if (judged) allMet = allMet && met;
    std::printf("%-7s %-22s %9s %8.1f %7s %6s %6s %7.2f %6.1f %6s\n", name.c_str(),
                "load (modelinfo)", "-", median(loads, ms), "-", "-", "-", x, 2.5,
                !judged ? "-" : met ? "yes" : "no");
  }

  std::printf("\nMemory given back: one process loads the file twice, frees both scenes;\n"
              "resident MB at its start, with both loaded, at its end (medians of %d runs);\n"
              "target: end within 64 MB of start.\n\n",
              rounds);
  std::printf("%-22s %8s %8s %8s %9s %9s %9s %6s\n", "", "start", "loaded", "end", "end-start",
              "load 1 ms", "cpu ms", "met");
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  for (bool largePages : {false, true}) {
    std::vector<TGivenBack> runs;
    bool succeeded = true;
    for (int i = 0; i < rounds; ++i) {
      runs.push_back(RunLoadAndFree(self, input, largePages));
      succeeded = succeeded && runs.back().Succeeded;
    }
    auto field = [&](double TGivenBack::*member) {
      std::vector<double> values;
      for (const TGivenBack& run : runs) values.push_back(run.*member);
      return Median(values);
    };
    const double kept = field(&TGivenBack::EndMB) - field(&TGivenBack::StartMB);
    const bool met = succeeded && kept <= 64;
    allMet = allMet && met;
    std::printf("%-22s %8.1f %8.1f %8.1f %9.1f %9.1f %9.1f %6s\n",
                largePages ? "with large pages" : "without large pages",
                field(&TGivenBack::StartMB), field(&TGivenBack::LoadedMB),
                field(&TGivenBack::EndMB), kept, field(&TGivenBack::LoadMs),
                field(&TGivenBack::LoadCpuMs),
                !succeeded ? "FAILED" : met ? "yes" : "no");
    std::fflush(stdout);
  }
  return allMet ? 0 : 1;
}
