// One load in a fresh process, as a user's program loads a model: our
// `modelinfo --json FILE` against small peer programs that only load
// (bench/peers/), alternating in one run, the file in the page cache. For each
// row it prints the median of the pairs' time ratios (ours / peer, wall and
// CPU), the median times and both programs' peak resident memory.
//
//   bench_cold [--rounds N] [ROW...]   (rows by name: 3ds-lib3ds, 3ds-assimp,
//                                       bvh-assimp, msa-strtof, bin-read)
//
// The inputs are generated into a scratch folder removed at the end: a 3DS
// file of 100 MB (bench/big_3ds.h), a BVH motion and a MilkShape file of
// 50 MB, and the 3DS file converted to .bin. The in-process figures (warm and
// cold heap) are the other bench_* programs.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/big_3ds.h"
#include "bench/big_bvh.h"
#include "bench/big_msa.h"
#include "bench/support/fresh_process.h"
#include "bench/support/scratch_folder.h"
#include "modellib/scene.h"

namespace {

void Write3DS(const std::string& path, int64_t bytes) {
  const std::string file = MakeBig3DS(static_cast<size_t>(bytes));
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

struct TRow {
  const char* Name;
  const char* Label;  // what the row compares
  const char* Peer;   // the peer program's path; null when it is not built
  double Target;      // ours / peer at most
  std::string File;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      wanted.push_back(argv[i]);
    }
  }
  const char* lib3ds = nullptr;
  const char* assimp = nullptr;
#ifdef PEER_LOAD_LIB3DS
  lib3ds = PEER_LOAD_LIB3DS;
#endif
#ifdef PEER_LOAD_ASSIMP
  assimp = PEER_LOAD_ASSIMP;
#endif
  std::vector<TRow> rows = {
      {"3ds-lib3ds", "3DS 100 MB vs lib3ds", lib3ds, 0.25, {}},
      {"3ds-assimp", "3DS 100 MB vs assimp", assimp, 1.0 / 12, {}},
      {"bvh-assimp", "BVH 50 MB vs assimp", assimp, 0.25, {}},
      {"msa-strtof", "MilkShape 50 MB vs read+strtof", PEER_READ_NUMBERS, 2, {}},
      {"bin-read", ".bin (3DS converted) vs read", PEER_READ_FILE, 2, {}},
  };
  auto selected = [&](const TRow& row) {
    if (!row.Peer) return false;
    if (wanted.empty()) return true;
    for (const std::string& name : wanted)
      if (name == row.Name) return true;
    return false;
  };

  // The inputs are written by a child process: a process's peak memory
  // passes on to the programs it starts, so this one stays small.
  TBenchScratch folder("bench-cold");
  for (TRow& row : rows) {
    const std::string name = row.Name;
    row.File = folder.File(name.rfind("3ds", 0) == 0 ? "grid100.3ds"
                           : name == "bin-read"      ? "grid100.bin"
                           : name == "bvh-assimp"    ? "motion50.bvh"
                                                     : "model50.txt");
  }
  const bool written = InChildProcess([&] {
    for (const TRow& row : rows) {
      if (!selected(row) || std::filesystem::exists(row.File)) continue;
      const std::string name = row.Name;
      if (name == "bvh-assimp") {
        WriteBigBvh(row.File, int64_t{50} << 20);
      } else if (name == "msa-strtof") {
        WriteBigMsa(row.File, int64_t{50} << 20);
      } else {
        const std::string big3ds = folder.File("grid100.3ds");
        if (!std::filesystem::exists(big3ds)) Write3DS(big3ds, int64_t{100} << 20);
        if (name == "bin-read") {
          TGLTall3DSMesh scene;
          scene.Load3DSFromFile(big3ds);
          scene.SaveBinToFile(row.File);
        }
      }
    }
  });
  if (!written) {
    std::fprintf(stderr, "bench_cold: cannot write the inputs\n");
    return 2;
  }

  std::printf("One load per fresh process, file in the page cache, %d alternating pairs;\n"
              "ratio = median of the pairs' ours / peer (wall, and CPU = user + system);\n"
              "times are medians; peak = largest resident set, x = times the file size.\n\n",
              rounds);
  std::printf("%-32s %7s %8s %8s %6s %6s %7s %8s %6s %8s %6s %6s\n", "input", "file MB", "ours ms",
              "peer ms", "ratio", "cpu", "target", "ours MB", "x", "peer MB", "x", "met");
  bool allMet = true;
  for (const TRow& row : rows) {
    if (!selected(row)) continue;
    CacheFile(row.File);
    const TPairedRuns pairs = RunPairs({MODELINFO, "--json", row.File}, {row.Peer, row.File}, rounds);
    const double size = static_cast<double>(std::filesystem::file_size(row.File));
    auto median = [](const std::vector<TProcessRun>& runs, auto field) {
      std::vector<double> values;
      for (const TProcessRun& run : runs) values.push_back(field(run));
      return Median(values);
    };
    auto ms = [](const TProcessRun& run) { return run.Seconds * 1e3; };
    auto peak = [](const TProcessRun& run) { return static_cast<double>(run.PeakBytes); };
    const double oursPeak = median(pairs.Ours, peak), peerPeak = median(pairs.Peer, peak);
    const bool met = pairs.Succeeded && pairs.MedianRatio <= row.Target;
    allMet = allMet && met;
    const double mb = 1 << 20;
    std::printf("%-32s %7.1f %8.1f %8.1f %6.3f %6.3f %7.3f %8.1f %6.2f %8.1f %6.2f %6s\n",
                row.Label, size / mb, median(pairs.Ours, ms), median(pairs.Peer, ms),
                pairs.MedianRatio, pairs.MedianCpuRatio, row.Target, oursPeak / mb,
                oursPeak / size, peerPeak / mb, peerPeak / size,
                !pairs.Succeeded ? "FAILED" : met ? "yes" : "no");
    std::fflush(stdout);
  }
  return allMet ? 0 : 1;
}
