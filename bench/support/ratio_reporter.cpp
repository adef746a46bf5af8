/*
 * Passes each batch of runs on to the console table, then records, per benchmark name, the real
 * and CPU time per iteration in seconds and the counters. When repetitions give a median
 * aggregate, that entry wins over single iterations. The ratio methods look both names up in this
 * record.
 */
#include "bench/support/ratio_reporter.h"

namespace {

std::string ShortName(const benchmark::BenchmarkReporter::Run& run) {
  const auto& name = run.run_name;
  // The function name plus its arguments after "/", leaving other parts of the run name out.
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

}  // namespace

void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const std::string name = ShortName(run);
    // A single run stands for itself; of repetitions, the median does.
    if (!median && (run.run_type != Run::RT_Iteration || FMedians.count(name))) continue;
    if (median) FMedians.insert(name);
    // The multiplier is units per second, so for nanoseconds 2500 × 1e-9 gives 2.5e-6 seconds.
    const double seconds = 1 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    TRunTimes& times = FTimes[name];
    times.Real = run.GetAdjustedRealTime() * seconds;
    times.Cpu = run.GetAdjustedCPUTime() * seconds;
    // Cleared so counters from an earlier run under the same name do not linger.
    times.Counters.clear();
    for (const auto& [counter, value] : run.counters) times.Counters[counter] = value.value;
  }
}

const TRunTimes* TRatioReporter::Find(const std::string& name) const {
  const auto it = FTimes.find(name);
  return it == FTimes.end() ? nullptr : &it->second;
}

std::optional<double> TRatioReporter::RealRatio(const std::string& numerator,
                                                const std::string& denominator) const {
  const TRunTimes *n = Find(numerator), *d = Find(denominator);
  // Nothing when either name is missing or the denominator is not positive.
  if (!n || !d || d->Real <= 0) return std::nullopt;
  return n->Real / d->Real;
}

std::optional<double> TRatioReporter::CpuRatio(const std::string& numerator,
                                               const std::string& denominator) const {
  const TRunTimes *n = Find(numerator), *d = Find(denominator);
  if (!n || !d || d->Cpu <= 0) return std::nullopt;
  return n->Cpu / d->Cpu;
}
