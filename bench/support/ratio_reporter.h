// The console table of a benchmark program, keeping each run's times so the
// program can print its ratios against a baseline from the same run at the
// end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One run's time per iteration, in seconds whatever unit the table shows,
// and its counters.
struct TRunTimes {
  double Real = 0;
  double Cpu = 0;
  std::map<std::string, double> Counters;
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The run named `name`: the benchmark and its arguments ("BM_LoadBin/20",
  // "Load3DS/ours/1MB"), without options such as min_time or real_time. With
  // repetitions, the median. Null when it did not run or failed.
  const TRunTimes* Find(const std::string& name) const;
  // Real time of `numerator` over that of `denominator`, when both ran.
  std::optional<double> RealRatio(const std::string& numerator,
                                  const std::string& denominator) const;
  // The same for CPU time.
  std::optional<double> CpuRatio(const std::string& numerator,
                                 const std::string& denominator) const;

 private:
  std::map<std::string, TRunTimes> FTimes;
  std::set<std::string> FMedians;  // names whose entry is a median of repetitions
};
