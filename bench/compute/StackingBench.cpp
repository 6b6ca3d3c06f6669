// compute_bench: one stacking step (wrap + convert + stack, in one pass or two)
// per iteration at camera sizes, for each stacking path, against the machine's
// memory bandwidth measured in the same run. README.md has the commands.
#include "bench/compute/StackingStep.h"
#include "bench/compute/StreamCopy.h"

#include "platform/base/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tempello::compute::bench {
namespace {

double copyBandwidth = 0;  // bytes per second, measured before the benchmarks

void stackingStep(benchmark::State& state, StackingPath path, bool freshOutputs) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  StackingStep step(path, width, height, freshOutputs);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step.run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const double bytes = step.bytesMoved();
  const double seconds = elapsed.count() / static_cast<double>(state.iterations());
  // The floor is the job's, whatever the path moves: the frame read once, the
  // stack read and written once.
  const double floor = step.bytesRequired() / copyBandwidth;
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * static_cast<double>(state.iterations())));
  state.counters["MB_per_step"] = bytes / 1e6;
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["x_floor"] = seconds / floor;
  // Time over the bytes this path's own kernels move.
  state.counters["x_moved"] = seconds / (bytes / copyBandwidth);
}

// With --benchmark_repetitions, "min" is the step least disturbed by whatever
// else the machine runs.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void cameraSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1920, 1080})->Args({3840, 2160})->Args({4032, 3024})->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark->ComputeStatistics("min", fastest);
}

BENCHMARK_CAPTURE(stackingStep, mean32, StackingPath::mean32, false)->Apply(cameraSizes);
BENCHMARK_CAPTURE(stackingStep, weighted16, StackingPath::weighted16, false)->Apply(cameraSizes);
BENCHMARK_CAPTURE(stackingStep, max32, StackingPath::max32, false)->Apply(cameraSizes);
BENCHMARK_CAPTURE(stackingStep, mean32_onepass, StackingPath::mean32OnePass, false)->Apply(cameraSizes);
BENCHMARK_CAPTURE(stackingStep, weighted16_onepass, StackingPath::weighted16OnePass, false)->Apply(cameraSizes);
BENCHMARK_CAPTURE(stackingStep, max8_onepass, StackingPath::max8OnePass, false)->Apply(cameraSizes);
// What a caller that allocates its textures every frame pays: fresh pages,
// faulted in by the kernels.
BENCHMARK_CAPTURE(stackingStep, mean32_fresh_outputs, StackingPath::mean32, true)
    ->Args({1920, 1080})
    ->Args({4032, 3024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tempello::compute::bench

int main(int argc, char** argv) {
  using namespace tempello::compute::bench;
  constexpr std::size_t kCopyArray = std::size_t{512} << 20;
  copyBandwidth = measureCopyBandwidth(kCopyArray, 10);
  char line[160];
  std::snprintf(line, sizeof line, "copy bandwidth (STREAM-style, %d threads, 512 MiB arrays): %.2f GB/s read+write",
                tempello::compute::Device::systemDefault()->workerCount(), copyBandwidth / 1e9);
  tempello::logLine(line);
  benchmark::AddCustomContext("copy_bandwidth_GBps", std::to_string(copyBandwidth / 1e9));

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
