// capture_bench: what one frame of the simulated camera costs (scene drawing
// and sensor response, as the session's delivery calls readFrame) for each
// lens and size, beside the 33.3 ms a frame has at 30 frames a second.
#include "platform/capture/sim/SimulatedCamera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tempello::capture::bench {
namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 30;

// The controls a frame is read with.
enum class Controls { defaults, defocused, longExposure };

DeviceStatus apply(Controls controls, CaptureDevice& device) {
  switch (controls) {
    case Controls::defaults:
      return DeviceStatus::success();
    case Controls::defocused:  // as far from the scene's distance as the lens goes
      return device.setFocusModeLocked(0.0f);
    case Controls::longExposure:  // the automatic exposure at 5 fps: car lights drawn along their trails
      return device.setExposureModeCustom(1.0 / 5, 10.0f);
  }
  return DeviceStatus::success();
}

void readFrame(benchmark::State& state, DeviceType lens, Controls controls) {
  auto made = SimulatedCamera::create({});
  const SimulatedCamera& camera = *std::get<std::unique_ptr<SimulatedCamera>>(made);
  CaptureDevice& device = *camera.device(lens);
  SimulatedSensor& sensor = *camera.sensor(lens);
  if (!device.lockForConfiguration().ok()) {
    state.SkipWithError("the lens could not be locked");
    return;
  }
  const DeviceStatus applied = apply(controls, device);
  device.unlockForConfiguration();
  if (!applied.ok()) {
    state.SkipWithError(applied.message().c_str());
    return;
  }
  auto frame = imaging::PixelBuffer::create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  double sceneSeconds = 3;
  sensor.readFrame(sceneSeconds, *frame);  // the frame's pages and the scratch memory, as in a running camera
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!sensor.readFrame(sceneSeconds, *frame)) state.SkipWithError("no frame");
    benchmark::DoNotOptimize(frame->data());
    sceneSeconds += kFrameBudgetSeconds;  // the scene moves on, as at 30 fps
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double perFrame = elapsed.count() / static_cast<double>(state.iterations());
  state.counters["budget_ms"] = kFrameBudgetSeconds * 1e3;
  state.counters["x_budget"] = perFrame / kFrameBudgetSeconds;
}

// With --benchmark_repetitions, "min" is the frame least disturbed by whatever
// else the machine runs.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void frameSizes(benchmark::internal::Benchmark* benchmark) {
  // 1080p landscape, 1080p portrait (the camera screen), full resolution.
  benchmark->Args({1920, 1080})->Args({1080, 1920})->Args({4032, 3024});
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
}

BENCHMARK_CAPTURE(readFrame, wideAngle, DeviceType::wideAngle, Controls::defaults)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, ultraWide, DeviceType::ultraWide, Controls::defaults)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, telephoto, DeviceType::telephoto, Controls::defaults)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, wideAngle_defocused, DeviceType::wideAngle, Controls::defocused)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, ultraWide_defocused, DeviceType::ultraWide, Controls::defocused)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, telephoto_defocused, DeviceType::telephoto, Controls::defocused)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, wideAngle_longExposure, DeviceType::wideAngle, Controls::longExposure)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, ultraWide_longExposure, DeviceType::ultraWide, Controls::longExposure)->Apply(frameSizes);
BENCHMARK_CAPTURE(readFrame, telephoto_longExposure, DeviceType::telephoto, Controls::longExposure)->Apply(frameSizes);

}  // namespace
}  // namespace tempello::capture::bench

BENCHMARK_MAIN();
