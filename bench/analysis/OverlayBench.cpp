// analysis_bench: rendering the viewfinder overlays over a preview-sized frame,
// beside rendering the plain frame (a copy) and the 30 fps frame interval.
// README.md has the commands and the figures.
#include "app/analysis/HVFilterManager.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/RenderContext.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace tempello::analysis::bench {
namespace {

constexpr int kWidth = 1179;
constexpr int kHeight = 1572;

// Blocks of 48 pixels at levels from dark to bright, so that there are sharp
// edges to peak and highlights to stripe, over a gentle ramp.
imaging::Image previewFrame() {
  auto buffer = imaging::PixelBuffer::create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = buffer->row(y) + x * 4;
      const int block = (x / 48 * 7 + y / 48 * 3) % 8;
      const int level = block == 7 ? 250 : 30 + block * 25 + (x % 48) / 8;
      pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(level);
      pixel[3] = 255;
    }
  }
  return imaging::Image::fromPixelBuffer(buffer);
}

enum class Overlays { none, peaking, stripes, both };

void renderPreview(benchmark::State& state, Overlays overlays) {
  HVFilterManager manager;
  if (!manager.prepareFocusPeaking() || !manager.prepareHighlightStripes()) {
    state.SkipWithError("default.so or its kernels are missing beside the benchmark");
    return;
  }
  const imaging::Image frame = previewFrame();
  auto destination = imaging::PixelBuffer::create(kWidth, kHeight);
  const imaging::RenderContext context;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Built anew every frame, as the frame pipeline does.
    imaging::Image preview = frame;
    if (overlays == Overlays::peaking || overlays == Overlays::both) preview = manager.applyFocusPeaking(preview, 1);
    if (overlays == Overlays::stripes || overlays == Overlays::both) {
      preview = manager.applyHighlightStripes(preview, 0, frame.extent());
    }
    context.render(preview, *destination);
    benchmark::DoNotOptimize(destination->data());
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
  // The part of a 30 fps frame interval one preview takes.
  state.counters["share_of_30fps"] = elapsed.count() / static_cast<double>(state.iterations()) * 30.0;
}

BENCHMARK_CAPTURE(renderPreview, plain, Overlays::none)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, peaking, Overlays::peaking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, stripes, Overlays::stripes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, both, Overlays::both)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tempello::analysis::bench

BENCHMARK_MAIN();
