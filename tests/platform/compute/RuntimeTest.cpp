// Textures, the texture cache, the command queue and how a dispatch is cut.
#include "platform/compute/BandPlan.h"
#include "platform/compute/WorkerPool.h"
#include "tests/platform/compute/ComputeFixture.h"

#include <atomic>
#include <thread>

namespace tempello::compute::testing {
namespace {

// Tests the runtime from the bottom up: texture memory first, then pixel buffers wrapped as
// textures, command buffers, the split of a dispatch into bands, and the pool that runs indexes in
// parallel. Work goes through a command buffer made by a queue: its encoder takes the pipeline,
// textures and bytes, then the dispatch and endEncoding, and after commit the caller waits before
// reading the final status. Mistakes in a dispatch are expected in that status and the error
// message, not while encoding.
TEST(ComputeTexture, RowsAreAlignedAndLongEnough) {
  for (PixelFormat format : {PixelFormat::bgra8Unorm, PixelFormat::rgba16Float, PixelFormat::rgba32Float}) {
    TexturePtr texture = Texture::make(format, 17, 3);
    ASSERT_NE(texture, nullptr);
    EXPECT_GE(texture->bytesPerRow(), 17 * bytesPerPixel(format));
    // Checking every row, not just the first, makes the stride a multiple of 64 too: 17 BGRA
    // pixels take 68 bytes, so their rows must lie at least 128 apart.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(texture->row(y)) % 64, 0u);
  }
  // An empty or negative side gives a null pointer, not a texture without rows.
  EXPECT_EQ(Texture::make(PixelFormat::rgba32Float, 0, 5), nullptr);
  EXPECT_EQ(Texture::make(PixelFormat::rgba32Float, 5, -1), nullptr);
}

TEST(ComputeTextureCache, WrapsAPixelBufferWithoutCopying) {
  auto buffer = imaging::PixelBuffer::create(21, 9);
  ASSERT_NE(buffer, nullptr);
  // A weak pointer sees when the buffer is freed without keeping it alive itself.
  const std::weak_ptr<imaging::PixelBuffer> watch = buffer;
  TextureCache cache;
  TexturePtr texture = cache.textureFromPixelBuffer(buffer, PixelFormat::bgra8Unorm, 21, 9, 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->bytesPerRow(), buffer->bytesPerRow());
  // The last pixel of the last row, so a wrong stride would put the write elsewhere. Seeing it
  // through the buffer shows that both use the same memory.
  texture->row(8)[4 * 20 + 2] = 0x5A;
  EXPECT_EQ(buffer->row(8)[4 * 20 + 2], 0x5A);

  // The order matters: with the test's own pointer gone first, only the texture can still hold the
  // buffer.
  buffer.reset();
  EXPECT_FALSE(watch.expired()) << "the texture keeps the buffer alive";
  texture.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(ComputeTextureCache, RefusesWhatItCannotWrap) {
  auto buffer = imaging::PixelBuffer::create(8, 8);
  TextureCache cache;
  // Each call differs in one thing from one that would work: the format, the last argument, a
  // width one pixel beyond the buffer, and no buffer at all.
  EXPECT_EQ(cache.textureFromPixelBuffer(buffer, PixelFormat::rgba32Float, 8, 8, 0), nullptr);
  EXPECT_EQ(cache.textureFromPixelBuffer(buffer, PixelFormat::bgra8Unorm, 8, 8, 1), nullptr);
  EXPECT_EQ(cache.textureFromPixelBuffer(buffer, PixelFormat::bgra8Unorm, 9, 8, 0), nullptr);
  EXPECT_EQ(cache.textureFromPixelBuffer(nullptr, PixelFormat::bgra8Unorm, 8, 8, 0), nullptr);
}

// Each buffer averages one more frame into the stack the previous buffer
// made; all are committed before any is waited for, so only running them in
// commit order gives the mean.
TEST(ComputeCommandQueue, RunsCommittedBuffersInOrder) {
  StackingRuntime runtime;
  Device& device = runtime.device();
  std::string error;
  auto library = Library::load(kernelLibrary("HVLib"), &error);
  ASSERT_NE(library, nullptr) << error;
  auto pipeline = ComputePipelineState::make(*library->makeFunction("makeFrameAveraging"), &error);
  auto queue = device.makeCommandQueue();

  constexpr int kFrames = 12, kWidth = 40, kHeight = 40;
  // stacks[n] is what buffer n reads and stacks[n + 1] what it writes. The first holds only the
  // sentinel, which the frame with count 0 replaces.
  std::vector<TexturePtr> stacks{sentinelTexture(device, PixelFormat::rgba32Float, kWidth, kHeight)};
  std::vector<std::unique_ptr<CommandBuffer>> buffers;
  for (int n = 0; n < kFrames; ++n) {
    stacks.push_back(sentinelTexture(device, PixelFormat::rgba32Float, kWidth, kHeight));
    const float count = static_cast<float>(n);
    auto buffer = queue->makeCommandBuffer();
    auto& encoder = buffer->makeComputeCommandEncoder();
    encoder.setComputePipelineState(pipeline);
    encoder.setTexture(stacks[n], 0);
    encoder.setTexture(filledTexture(device, PixelFormat::rgba32Float, kWidth, kHeight, static_cast<float>(n)), 1);
    encoder.setTexture(stacks[n + 1], 2);
    encoder.setBytes(&count, sizeof count, 0);
    // 40 / 16 rounded up is 3, so the grid covers 48 x 48 positions, of which the 40 x 40 inside
    // the textures run.
    encoder.dispatchThreadgroups({3, 3}, {16, 16});
    encoder.endEncoding();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::notEnqueued);
    buffer->commit();
    buffers.push_back(std::move(buffer));
  }
  // Waiting for the last buffer is enough, because the ones committed before it must have finished
  // by then.
  buffers.back()->waitUntilCompleted();
  for (const auto& buffer : buffers) EXPECT_EQ(buffer->status(), CommandBufferStatus::completed);
  // The mean of 0, 1, ..., 11.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_NEAR(channel(*stacks.back(), x, y, 0), 5.5f, 1e-5f);
}

// `pipeline` tells whether one is set at all, and `error` is the complete expected message.
struct BadDispatch {
  const char* what;
  bool pipeline;
  std::vector<Size> textures;  // a size of 0 x 0 leaves that index unbound
  const char* error;
};

TEST(ComputeCommandQueue, ABadDispatchFailsItsBufferWithAReason) {
  const std::vector<BadDispatch> cases = {
      {"no pipeline", false, {{4, 4}, {4, 4}}, "dispatch without a compute pipeline"},
      {"no texture", true, {}, "dispatch without texture 0"},
      {"a gap", true, {{4, 4}, {0, 0}, {4, 4}}, "texture 1 is not bound"},
      {"output too small", true, {{4, 4}, {3, 4}}, "texture 1 is smaller than texture 0"},
  };
  Device& device = *Device::systemDefault();
  std::string error;
  auto library = Library::load(kernelLibrary("HVLib"), &error);
  ASSERT_NE(library, nullptr) << error;
  auto pipeline = ComputePipelineState::make(*library->makeFunction("convertToFloat32"), &error);
  auto queue = device.makeCommandQueue();
  for (const BadDispatch& c : cases) {
    auto buffer = queue->makeCommandBuffer();
    auto& encoder = buffer->makeComputeCommandEncoder();
    if (c.pipeline) encoder.setComputePipelineState(pipeline);
    for (std::size_t i = 0; i < c.textures.size(); ++i) {
      // Index 0 is the camera frame and the rest are float textures, the formats this kernel
      // takes, so only the listed mistake is left to fail the dispatch.
      const PixelFormat format = i == 0 ? PixelFormat::bgra8Unorm : PixelFormat::rgba32Float;
      if (c.textures[i].width > 0)
        encoder.setTexture(device.makeTexture(format, c.textures[i].width, c.textures[i].height), static_cast<int>(i));
    }
    encoder.dispatchThreadgroups({1, 1}, {16, 16});
    encoder.endEncoding();
    // A bad dispatch is still committed and waited for like a good one; the wait has to return
    // although nothing ran.
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::error) << c.what;
    EXPECT_EQ(buffer->errorMessage(), c.error) << c.what;
  }
}

// One grid, the texture it is clipped to and the number of threads the plan is made for.
struct PlanCase {
  GridSize threadgroups;
  GridSize threadsPerGroup;
  Size texture;
  int threads;
  Size run;  // the positions that run
};

// Bands are whole rows of threadgroups, in order, with no gap or overlap, and
// stop at texture 0 or the grid, whichever is smaller.
TEST(ComputeBandPlan, BandsTileTheGridClippedToTextureZero) {
  // The size that runs is the smaller of grid and texture on each axis. {4, 3} groups of {8, 4}
  // make a grid of 32 x 12, clipped to 30 x 10; one group of 16 x 16 on a 100 x 100 texture runs
  // only 16 x 16.
  const std::vector<PlanCase> cases = {
      {{1, 1}, {16, 16}, {1, 1}, 2, {1, 1}},
      {{2, 1}, {16, 16}, {17, 5}, 2, {17, 5}},
      {{3, 2}, {16, 16}, {33, 31}, 2, {33, 31}},
      {{120, 68}, {16, 16}, {1920, 1080}, 2, {1920, 1080}},
      {{252, 189}, {16, 16}, {4032, 3024}, 8, {4032, 3024}},
      {{1, 1}, {16, 16}, {100, 100}, 2, {16, 16}},
      {{4, 3}, {8, 4}, {30, 10}, 3, {30, 10}},
      {{0, 5}, {16, 16}, {30, 10}, 2, {0, 10}},
  };
  for (const PlanCase& c : cases) {
    const auto plan = BandPlan::make(c.threadgroups, c.threadsPerGroup, c.texture.width, c.texture.height, c.threads);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->width, c.run.width);
    EXPECT_EQ(plan->height, c.run.height);
    // Without a column of threadgroups the height is still worked out, but there must be no band
    // to run.
    if (c.run.width == 0) {
      EXPECT_EQ(plan->bandCount, 0);
      continue;
    }
    // A lower bound only: one band for each thread, unless there are fewer rows of threadgroups. A
    // height of 1080 has 68 such rows, enough for 2 threads; a height of 5 has one, so one band
    // will do.
    EXPECT_GE(plan->bandCount, std::min(c.threads, (c.run.height + c.threadsPerGroup.height - 1) / c.threadsPerGroup.height));
    int next = 0;
    for (int band = 0; band < plan->bandCount; ++band) {
      const auto [first, end] = plan->rows(band);
      EXPECT_EQ(first, next);
      EXPECT_GT(end, first);
      // Bands start on a threadgroup boundary; only the last may end inside a group, where the
      // texture stops.
      EXPECT_EQ(first % c.threadsPerGroup.height, 0);
      next = end;
    }
    EXPECT_EQ(next, c.run.height);
  }
  // A threadgroup with an empty side gives no plan at all, unlike an empty grid, which gives a
  // plan without bands.
  EXPECT_FALSE(BandPlan::make({1, 1}, {0, 16}, 10, 10, 2).has_value());
}

TEST(ComputeWorkerPool, RunsEveryIndexOnceFromSeveralCallers) {
  WorkerPool pool(3);
  constexpr int kCount = 200;
  // Each caller has its own half of the counters, 0 to 199 and 200 to 399, so an index run for the
  // wrong caller leaves one count too high and another too low.
  std::vector<std::atomic<int>> runs(2 * kCount);
  auto job = [&](int offset) {
    for (int round = 0; round < 50; ++round)
      pool.forEach(kCount, [&](int i) { runs[static_cast<std::size_t>(offset + i)].fetch_add(1); });
  };
  std::thread other(job, kCount);
  // This thread is the second caller, so two forEach calls compete for the three workers.
  job(0);
  other.join();
  for (const auto& count : runs) EXPECT_EQ(count.load(), 50);
}

TEST(ComputeDevice, HasAWorkerForEveryCore) {
  // hardware_concurrency may return 0 when the number is not known, in which case one worker is
  // expected.
  EXPECT_EQ(Device::systemDefault()->workerCount(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_EQ(Device::systemDefault(), Device::systemDefault());
}

}  // namespace
}  // namespace tempello::compute::testing
