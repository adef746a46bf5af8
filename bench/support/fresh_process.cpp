/*
 * Starts programs and measures them. RunProcess spawns one with its output sent to /dev/null and
 * takes its times, peak memory and faults from wait4. RunPairs calls it for two commands over
 * several rounds and keeps the medians of their ratios. InChildProcess runs a function in a forked
 * child, and CacheFile reads a file through so later runs find it cached.
 */
#include "bench/support/fresh_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

extern char** environ;

bool InChildProcess(const std::function<void()>& work) {
  const pid_t child = fork();
  // Any exception in work becomes exit code 1; stdio buffers are flushed because _exit skips that.
  if (child == 0) {
    int code = 0;
    try {
      work();
    } catch (...) {
      code = 1;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  // A failed fork (child below zero) returns false without waiting.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TProcessRun RunProcess(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  TProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child;
  // posix_spawn takes argv[0] as a path, with no search; on failure the run stays all zero with
  // Succeeded false.
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return run;
  int status = 0;
  struct rusage usage {};
  // Waits again when a signal interrupts wait4.
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  run.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // ru_maxrss is in kilobytes, so 1024 turns it into bytes.
  run.PeakBytes = usage.ru_maxrss * 1024L;
  run.MinorFaults = usage.ru_minflt;
  run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void CacheFile(const std::string& path) {
  // In small pieces: a process's peak memory passes on to the programs it
  // starts, so the runner stays small.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> piece(1 << 20);
  while (true) {
    const ssize_t n = read(fd, piece.data(), piece.size());
    // The bytes are thrown away; only reading them matters.
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(fd);
}

TPairedRuns RunPairs(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                     int rounds) {
  TPairedRuns pairs;
  // These first runs are not recorded, only their success counts.
  pairs.Succeeded = RunProcess(ours).Succeeded && RunProcess(peer).Succeeded;
  std::vector<double> ratios, cpuRatios;
  for (int round = 0; round < rounds; ++round) {
    TProcessRun a, b;
    // Even rounds run ours first and odd rounds the peer first, so neither always goes second.
    if (round % 2 == 0) {
      a = RunProcess(ours);
      b = RunProcess(peer);
    } else {
      b = RunProcess(peer);
      a = RunProcess(ours);
    }
    pairs.Succeeded = pairs.Succeeded && a.Succeeded && b.Succeeded;
    pairs.Ours.push_back(a);
    pairs.Peer.push_back(b);
    // A zero denominator skips the ratio, so the medians may cover fewer pairs than rounds.
    if (b.Seconds > 0) ratios.push_back(a.Seconds / b.Seconds);
    if (b.CpuSeconds > 0) cpuRatios.push_back(a.CpuSeconds / b.CpuSeconds);
  }
  pairs.MedianRatio = Median(ratios);
  pairs.MedianCpuRatio = Median(cpuRatios);
  return pairs;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // For {3, 1, 2} this gives 2; for {4, 1, 3, 2}, sorted to 1 2 3 4, it gives (2 + 3) / 2 = 2.5.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
