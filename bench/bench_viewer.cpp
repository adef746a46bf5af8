// The viewer's peak memory on a big model. Each run is a fresh viewer
// process started by the test driver (tests/driver/viewer_driver): it answers
// the full-screen question, lets the model draw, drags it, saves a screenshot
// and presses Escape. The driver waits for the viewer, so its peak resident
// size as its own parent sees it is the viewer's.
//
// Two models: the 100 MB 3DS file of bench/big_3ds.h and the viewer's own
// small sample. The sample's peak is what the process costs before a model's
// size counts (the OpenGL driver, its software rasterizer, the window); the
// big model's peak less that, over the input's size, is what the model costs,
// and it is the figure held to the target.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_viewer [--rounds N] [--before VIEWER]
//
// --before adds the same rows for an earlier build's viewer, in the same run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/big_3ds.h"
#include "bench/support/fresh_process.h"
#include "bench/support/scratch_folder.h"

#ifndef VIEWER_DRIVER
int main() {
  std::fprintf(stderr, "bench_viewer: built without the tests, so without their viewer driver\n");
  return 2;
}
#else

namespace {

constexpr double kMB = 1 << 20;
constexpr double kTarget = 2.5;  // the model's share of the peak over its size, at most

struct TViewerRuns {
  double PeakMB = 0;
  double Seconds = 0;
  bool Succeeded = true;
};

TViewerRuns RunViewer(const std::string& viewer, const std::string& folder,
                      const std::string& model, int rounds) {
  const std::vector<std::string> command = {
      VIEWER_DRIVER, viewer, folder, folder + "/shot.png", "--draw-ms", "2000", "--", "--fit", model};
  std::vector<double> peaks, seconds;
  TViewerRuns result;
  for (int i = 0; i < rounds; ++i) {
    const TProcessRun run = RunProcess(command);
    result.Succeeded = result.Succeeded && run.Succeeded;
    peaks.push_back(static_cast<double>(run.PeakBytes) / kMB);
    seconds.push_back(run.Seconds);
  }
  result.PeakMB = Median(peaks);
  result.Seconds = Median(seconds);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  std::string before;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
      before = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_viewer [--rounds N] [--before VIEWER]   (on a display: "
                   "xvfb-run -a ...)\n");
      return 2;
    }
  }
  if (std::system((std::string(VIEWER_DRIVER) + " --probe").c_str()) != 0) {
    std::fprintf(stderr,
                 "bench_viewer: no display; run it under a virtual one:\n"
                 "  xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                 argv[0]);
    return 2;
  }

  // The input is written by a child process: a process's peak memory passes
  // on to the programs it starts, so this one stays small.
  TBenchScratch folder("bench-viewer");
  const std::string input = folder.File("grid100.3ds");
  const bool written = InChildProcess([&input] {
    const std::string file = MakeBig3DS(size_t{100} << 20);
    std::ofstream(input, std::ios::binary)
        .write(file.data(), static_cast<std::streamsize>(file.size()));
  });
  if (!written) {
    std::fprintf(stderr, "bench_viewer: cannot write the input\n");
    return 2;
  }
  const double size = static_cast<double>(std::filesystem::file_size(input));
  CacheFile(input);

  const std::string folderPath = std::filesystem::path(input).parent_path().string();
  std::printf("Viewer runs (draw, drag, Escape), %d each, medians; input 3DS %.1f MB.\n"
              "model's share = (big model's peak - sample's peak) / input.\n\n",
              rounds, size / kMB);
  std::printf("%-7s %-20s %9s %8s %9s %9s %7s %6s\n", "viewer", "model", "peak MB", "s",
              "peak x", "share x", "target", "met");
  std::vector<std::pair<std::string, std::string>> builds;
  if (!before.empty()) builds.emplace_back("before", before);
  builds.emplace_back("after", VIEWER);
  bool met = true;
  for (const auto& [name, viewer] : builds) {
    const TViewerRuns sample = RunViewer(viewer, folderPath, SAMPLE_MODEL, rounds);
    const TViewerRuns big = RunViewer(viewer, folderPath, input, rounds);
    const double share = (big.PeakMB - sample.PeakMB) / (size / kMB);
    const bool succeeded = sample.Succeeded && big.Succeeded;
    const bool judged = name == "after";
    if (judged) met = succeeded && share <= kTarget;
    std::printf("%-7s %-20s %9.1f %8.2f %9s %9s %7s %6s\n", name.c_str(), "sample (fixed cost)",
                sample.PeakMB, sample.Seconds, "-", "-", "-", sample.Succeeded ? "" : "FAILED");
    std::printf("%-7s %-20s %9.1f %8.2f %9.2f %9.2f %7.1f %6s\n", name.c_str(), "100 MB 3DS",
                big.PeakMB, big.Seconds, big.PeakMB / (size / kMB), share, kTarget,
                !succeeded ? "FAILED" : !judged ? "-" : met ? "yes" : "no");
    std::fflush(stdout);
  }
  return met ? 0 : 1;
}
#endif
