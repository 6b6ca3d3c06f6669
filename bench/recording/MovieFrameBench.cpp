// The cost of turning a long exposure's stack into a movie frame: the stack
// texture rendered into a BGRA buffer of the camera's size, as the recorder's
// hand-over does it, in one pass and in bands over the compute workers.
#include "app/recording/FrameHandOver.h"
#include "app/recording/TextureImage.h"
#include "platform/compute/WorkerPool.h"
#include "platform/imaging/RenderContext.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace tempello {
namespace {

constexpr compute::PixelFormat kFormats[] = {compute::PixelFormat::rgba32Float, compute::PixelFormat::rgba16Float,
                                             compute::PixelFormat::bgra8Unorm};
constexpr std::pair<int, int> kSizes[] = {{3840, 2160}, {4032, 3024}};

// A stack of mid-grey with some spread, so no conversion takes a shortcut.
compute::TexturePtr stackTexture(compute::PixelFormat format, int width, int height) {
  compute::TexturePtr texture = compute::Texture::make(format, width, height);
  const std::size_t bytes = compute::bytesPerPixel(format) * static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = texture->row(y);
    if (format == compute::PixelFormat::rgba32Float) {
      auto* floats = reinterpret_cast<float*>(row);
      for (int i = 0; i < width * 4; ++i) floats[i] = static_cast<float>((i + y) % 251) / 250.0f;
    } else if (format == compute::PixelFormat::rgba16Float) {
      auto* halves = reinterpret_cast<std::uint16_t*>(row);
      for (int i = 0; i < width * 4; ++i) halves[i] = static_cast<std::uint16_t>(0x3000 + (i + y) % 0x0C00);
    } else {
      for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(i + y);
    }
  }
  return texture;
}

void renderStack(benchmark::State& state) {
  const compute::PixelFormat format = kFormats[state.range(0)];
  const auto [width, height] = kSizes[state.range(1)];
  const bool inBands = state.range(2) != 0;
  const imaging::Image image = imageOverTexture(stackTexture(format, width, height));
  if (image.isNull()) {
    state.SkipWithError("this stack format has no image");
    return;
  }
  auto buffer = imaging::PixelBuffer::create(width, height);
  compute::WorkerPool workers(compute::WorkerPool::coreCount());
  const imaging::RenderContext context;
  for (auto _ : state) {
    if (inBands) {
      renderInBands(context, image, *buffer, workers);
    } else {
      context.render(image, *buffer);
    }
    benchmark::DoNotOptimize(buffer->data());
  }
  const char* formatName[] = {"float32", "float16", "bgra8"};
  state.SetLabel(std::string(formatName[state.range(0)]) + " " + std::to_string(width) + "x" +
                 std::to_string(height) + (inBands ? " bands" : " one pass"));
}

BENCHMARK(renderStack)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"format", "size", "bands"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tempello

BENCHMARK_MAIN();
