// Runs a benchmark program's benchmarks and prints its comparisons after the table. Figures are
// ratios against a reference measured in the same run; with --benchmark_repetitions the medians
// are used.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace glozmu::bench {

// Seconds-per-iteration (in each benchmark's display unit) by benchmark function name.
struct BenchTimes {
  std::map<std::string, double> real, cpu;
  double Real(const std::string& name) const { return Find(real, name); }
  double Cpu(const std::string& name) const { return Find(cpu, name); }

 private:
  static double Find(const std::map<std::string, double>& times, const std::string& name) {
    auto it = times.find(name);
    return it == times.end() ? 0 : it->second;
  }
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(std::function<void(const BenchTimes&)> summary) : summary_(std::move(summary)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
      times_.real[run.run_name.function_name] = run.GetAdjustedRealTime();
      times_.cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(times_);
  }

 private:
  std::function<void(const BenchTimes&)> summary_;
  BenchTimes times_;
};

inline int RunBenchmarks(int argc, char** argv, std::function<void(const BenchTimes&)> summary) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace glozmu::bench
