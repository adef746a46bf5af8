// Whole-process measurements: a user opens a model once per process, so the
// figure that matters is one load in a fresh process, start-up, page faults
// and exit included. Each run starts the program anew with the file in the
// page cache; ours and a peer alternate in one run, so a change in the
// machine's load falls on both, and their ratio is the median of the pairs'.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One run of a program: its wall time, its CPU time (user and system), its
// peak resident memory and its minor page faults.
struct TProcessRun {
  double Seconds = 0;
  double CpuSeconds = 0;
  long PeakBytes = 0;
  long MinorFaults = 0;
  bool Succeeded = false;  // exited with 0
};

// Runs `command` (the program's path first) with its output thrown away and
// waits for it.
TProcessRun RunProcess(const std::vector<std::string>& command);

// Runs `work` in a child process and waits for it: a process's peak memory
// passes on to the programs it starts, so one that measures them writes its
// inputs this way and stays small. False when the child could not run or
// did not end normally (an exception in `work` ends it with a failure).
bool InChildProcess(const std::function<void()>& work);

// Reads the file once, so the runs that follow find it in the page cache.
void CacheFile(const std::string& path);

// `rounds` pairs of runs of `ours` and `peer`, the order swapped every round,
// after one run of each that is not counted (it loads the programs'
// libraries into the page cache).
struct TPairedRuns {
  std::vector<TProcessRun> Ours, Peer;
  double MedianRatio = 0;     // of ours / peer wall times
  double MedianCpuRatio = 0;  // of ours / peer CPU times
  bool Succeeded = false;     // every run did
};
TPairedRuns RunPairs(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                     int rounds);

// The median of the values (the mean of the middle two for an even count).
double Median(std::vector<double> values);
