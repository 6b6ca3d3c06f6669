// imaging_scale_bench: the camera preview's scaling, one camera frame fitted
// into a phone's preview as the camera screen draws it, beside the
// pixel-by-pixel averager (the scale step's path for footprints over 256
// pixels, and its only path before), the separable averager's narrower
// builds, one read of the frame and one copy of it. README.md has the
// command and the figures.
#include "bench/analysis/ReadOnce.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/RenderContext.h"
#include "platform/imaging/RowAverager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace tempello::imaging::bench {
namespace {

struct Size {
  int width, height;
};

// Camera frame and preview view: portrait frames in a portrait phone view,
// landscape ones in the same view turned.
struct Preview {
  Size frame, view;
};
const Preview kPreviews[] = {
    {{1080, 1920}, {1179, 1572}},
    {{3024, 4032}, {1179, 1572}},
    {{1920, 1080}, {1572, 1179}},
    {{4032, 3024}, {1572, 1179}},
};

// Sensor-like noise: no run of equal pixels for the caches or branches to
// take advantage of.
PixelBufferPtr noiseFrame(Size size) {
  auto frame = PixelBuffer::create(size.width, size.height);
  std::uint32_t state = 2024;
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* row = frame->row(y);
    for (int i = 0; i < size.width * 4; ++i) row[i] = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  }
  return frame;
}

const Preview& previewOf(const benchmark::State& state) { return kPreviews[state.range(0)]; }

void label(benchmark::State& state, const Preview& preview) {
  state.SetLabel(std::to_string(preview.frame.width) + "x" + std::to_string(preview.frame.height) + " -> " +
                 std::to_string(preview.view.width) + "x" + std::to_string(preview.view.height));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(preview.frame.width) * preview.frame.height * 4);
}

// What the camera screen does per frame: the recipe, then the render.
void previewRender(benchmark::State& state) {
  const Preview& preview = previewOf(state);
  const PixelBufferPtr frame = noiseFrame(preview.frame);
  auto view = PixelBuffer::create(preview.view.width, preview.view.height);
  const RenderContext context;
  for (auto _ : state) {
    context.render(aspectFitted(Image::fromPixelBuffer(frame), preview.view.width, preview.view.height), *view);
    benchmark::DoNotOptimize(view->data());
  }
  label(state, preview);
}

using AveragerMaker = std::function<std::unique_ptr<RowAverager>(std::vector<Footprint>)>;

AveragerMaker separable(VectorBuild build) {
  return [build](std::vector<Footprint> columns) { return makeSeparableRowAverager(std::move(columns), build); };
}

// The same fit through the scale step's row loop over the frame in place,
// with the given averager: the pixel-by-pixel one, or a narrower build of
// the separable one than the processor runs.
void rowLoopRender(benchmark::State& state, const AveragerMaker& makeAverager) {
  const Preview& preview = previewOf(state);
  const PixelBufferPtr frame = noiseFrame(preview.frame);
  auto view = PixelBuffer::create(preview.view.width, preview.view.height);
  const Extent in{0, 0, preview.frame.width, preview.frame.height};
  const double scale = std::min(static_cast<double>(preview.view.width) / in.width,
                                static_cast<double>(preview.view.height) / in.height);
  const double dx = (preview.view.width - scale * in.width) / 2, dy = (preview.view.height - scale * in.height) / 2;
  const Extent area = aspectFitted(Image::fromPixelBuffer(frame), preview.view.width, preview.view.height).extent();
  for (auto _ : state) {
    std::vector<Footprint> columns;
    for (int x = area.x; x < area.x + area.width; ++x) columns.push_back(footprint(x, scale, dx, 0, in.width));
    auto averager = makeAverager(std::move(columns));
    std::vector<const std::uint8_t*> rows;
    for (int y = area.y; y < area.y + area.height; ++y) {
      const Footprint footprintRows = footprint(y, scale, dy, 0, in.height);
      rows.clear();
      for (int row = footprintRows.first; row < footprintRows.last; ++row) rows.push_back(frame->row(row));
      averager->average(rows, view->row(y) + area.x * 4);
    }
    benchmark::DoNotOptimize(view->data());
  }
  label(state, preview);
}

// The floor any scaling of the frame stands on: every byte read once.
void readFrame(benchmark::State& state) {
  const Preview& preview = previewOf(state);
  const PixelBufferPtr frame = noiseFrame(preview.frame);
  for (auto _ : state) benchmark::DoNotOptimize(analysis::bench::readOnce(*frame));
  label(state, preview);
}

// The frame copied whole: the bytes read once and written once.
void copyFrame(benchmark::State& state) {
  const Preview& preview = previewOf(state);
  const PixelBufferPtr frame = noiseFrame(preview.frame);
  auto copy = PixelBuffer::create(preview.frame.width, preview.frame.height);
  const std::size_t bytes = frame->bytesPerRow() * static_cast<std::size_t>(frame->height());
  for (auto _ : state) {
    std::memcpy(copy->data(), frame->data(), bytes);
    benchmark::DoNotOptimize(copy->data());
  }
  label(state, preview);
}

void eachPreview(benchmark::internal::Benchmark* bench) {
  bench->DenseRange(0, static_cast<int>(std::size(kPreviews)) - 1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(previewRender)->Apply(eachPreview);
BENCHMARK_CAPTURE(rowLoopRender, pixelwise, AveragerMaker(makePixelwiseRowAverager))->Apply(eachPreview);
BENCHMARK_CAPTURE(rowLoopRender, separable_sse2, separable(VectorBuild::sse2))->Apply(eachPreview);
BENCHMARK_CAPTURE(rowLoopRender, separable_portable, separable(VectorBuild::portable))->Apply(eachPreview);
BENCHMARK(readFrame)->Apply(eachPreview);
BENCHMARK(copyFrame)->Apply(eachPreview);

}  // namespace
}  // namespace tempello::imaging::bench

BENCHMARK_MAIN();
