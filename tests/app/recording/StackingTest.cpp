#include "app/recording/HVMetalManager.h"
#include "app/recording/LongExposureStep.h"
#include "app/recording/TextureImage.h"
#include "app/recording/TimeLapseRecorder.h"
#include "platform/imaging/RenderContext.h"
#include "tests/app/recording/RecorderFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>

namespace tempello {
namespace {

using imaging::PixelBuffer;
using imaging::PixelBufferPtr;

constexpr const char* kKernels = TEMPELLO_BIN_DIR "/HVLib.so";

// A frame whose every pixel is colour(x, y) as B, G, R, A bytes.
PixelBufferPtr frameOf(int width, int height, const std::function<std::array<int, 4>(int, int)>& colour) {
  auto frame = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto c = colour(x, y);
      for (int i = 0; i < 4; ++i) frame->row(y)[x * 4 + i] = static_cast<std::uint8_t>(c[i]);
    }
  }
  return frame;
}

PixelBufferPtr flat(int width, int height, int value) {
  return frameOf(width, height, [value](int, int) { return std::array{value, value, value, 255}; });
}

PixelBufferPtr rendered(const imaging::Image& image) {
  auto buffer = PixelBuffer::create(image.extent().width, image.extent().height);
  imaging::RenderContext().render(image, *buffer);
  return buffer;
}

// Largest difference of any byte between the picture and colour(x, y).
int deviation(const PixelBuffer& picture, const std::function<std::array<int, 4>(int, int)>& colour) {
  int worst = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const auto c = colour(x, y);
      for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(picture.row(y)[x * 4 + i] - c[i]));
    }
  }
  return worst;
}

class StackingTest : public ::testing::Test {
 protected:
  StackingTest() : manager(kKernels) { manager.prepare(); }

  // Stacks the frames as one window; returns the image to record after the last.
  imaging::Image stackWindow(const std::vector<PixelBufferPtr>& frames, SlowShutterMode mode, int speed) {
    std::optional<imaging::Image> image;
    for (const auto& frame : frames) {
      image = manager.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), state, mode, speed);
      EXPECT_TRUE(image);
    }
    return image.value_or(imaging::Image());
  }

  HVMetalManager manager;
  StackingState state;
};

TEST_F(StackingTest, AWindowOfOneFrameRecordsThePlainFrame) {
  for (auto mode : {SlowShutterMode::motionBlur, SlowShutterMode::lightTrails}) {
    state = {};
    auto frame = flat(20, 10, 77);
    const auto image = stackWindow({frame}, mode, 0);
    EXPECT_EQ(deviation(*rendered(image), [](int, int) { return std::array{77, 77, 77, 255}; }), 0);
    EXPECT_EQ(state.slowIncrement, 1);
  }
}

TEST_F(StackingTest, TheMotionBlurOfAWindowIsTheMeanOfItsFramesUpright) {
  // Sides that are not multiples of 16; a gradient that is not symmetric, so a
  // flipped or shifted picture shows.
  const int width = 37, height = 21;
  std::vector<PixelBufferPtr> frames;
  for (int k = 0; k < 4; ++k) {
    frames.push_back(frameOf(width, height, [k](int x, int y) { return std::array{x * 6, y * 12, 40 * k, 255}; }));
  }
  const auto image = stackWindow(frames, SlowShutterMode::motionBlur, 0);
  EXPECT_EQ(state.stackTexture->pixelFormat(), compute::PixelFormat::rgba32Float);
  const auto picture = rendered(image);
  EXPECT_LE(deviation(*picture, [](int x, int y) { return std::array{x * 6, y * 12, 60, 255}; }), 1);
}

TEST_F(StackingTest, LightTrailsKeepTheBrightestValueAndFallingValuesKeepTheFirstFrame) {
  std::vector<PixelBufferPtr> falling;
  for (int value : {200, 150, 90, 30}) falling.push_back(flat(17, 5, value));
  EXPECT_EQ(deviation(*rendered(stackWindow(falling, SlowShutterMode::lightTrails, 3)),
                      [](int, int) { return std::array{200, 200, 200, 255}; }),
            0);

  // A light moving along a row leaves its whole path lit.
  state = {};
  std::vector<PixelBufferPtr> moving;
  for (int k = 0; k < 5; ++k) {
    moving.push_back(frameOf(20, 3, [k](int x, int y) {
      const int v = (y == 1 && x == 3 * k) ? 250 : 10;
      return std::array{v, v, v, 255};
    }));
  }
  const auto trail = rendered(stackWindow(moving, SlowShutterMode::lightTrails, 0));
  EXPECT_EQ(deviation(*trail, [](int x, int y) {
              const int v = (y == 1 && x % 3 == 0 && x <= 12) ? 250 : 10;
              return std::array{v, v, v, 255};
            }),
            0);
}

TEST_F(StackingTest, FasterSpeedsForgetOlderFramesSooner) {
  // Forty dark frames, then twenty bright ones. Unlimited is the mean of all;
  // a speed that remembers w frames follows the bright ones by 1/w a frame.
  std::vector<PixelBufferPtr> frames;
  for (int k = 0; k < 60; ++k) frames.push_back(flat(16, 16, k < 40 ? 0 : 255));
  // Half floats hold only the smallest weight to half a level; the others
  // stack in 32-bit floats.
  const std::tuple<int, double, compute::PixelFormat> expected[] = {
      {0, 255.0 * 20 / 60, compute::PixelFormat::rgba32Float},                        // unlimited: 85
      {3, 255.0 * (1 - std::pow(39.0 / 40, 20)), compute::PixelFormat::rgba32Float},  // normal: 101
      {2, 255.0 * (1 - std::pow(19.0 / 20, 20)), compute::PixelFormat::rgba32Float},  // fast: 164
      {1, 255.0 * (1 - std::pow(4.0 / 5, 20)), compute::PixelFormat::rgba16Float},    // very fast: 252
  };
  for (auto [speed, brightness, format] : expected) {
    SCOPED_TRACE(speed);
    state = {};
    const auto picture = rendered(stackWindow(frames, SlowShutterMode::motionBlur, speed));
    EXPECT_EQ(state.stackTexture->pixelFormat(), format);
    EXPECT_NEAR(picture->row(8)[8 * 4], brightness, 2);
  }
}

TEST_F(StackingTest, ASpeedChangeInsideAWindowKeepsTheStacksFormat) {
  auto dark = flat(16, 16, 0), bright = flat(16, 16, 200);
  manager.stackFrame(dark, imaging::Image::fromPixelBuffer(dark), state, SlowShutterMode::motionBlur, 1);
  ASSERT_EQ(state.stackTexture->pixelFormat(), compute::PixelFormat::rgba16Float);
  const auto image =
      manager.stackFrame(bright, imaging::Image::fromPixelBuffer(bright), state, SlowShutterMode::motionBlur, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(state.stackTexture->pixelFormat(), compute::PixelFormat::rgba16Float);
  EXPECT_NEAR(rendered(*image)->row(0)[0], 100, 1);  // the mean of both, as speed 0 asks
}

TEST_F(StackingTest, StackingReusesItsTexturesFromFrameToFrame) {
  std::set<const compute::Texture*> stacks;
  std::optional<imaging::Image> kept;  // the recorder holds the latest stack image
  for (int k = 0; k < 30; ++k) {
    auto frame = flat(64, 48, k);
    kept = manager.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), state, SlowShutterMode::motionBlur, 0);
    stacks.insert(state.stackTexture.get());
  }
  EXPECT_LE(stacks.size(), 4u);
}

// The memory readied before a window is what the window stacks into: it
// changes no picture, and the window makes no texture beyond it.
TEST_F(StackingTest, PreparedMemoryIsWhatTheWindowStacksInto) {
  LongExposureStep step(manager, [] { return 0; });
  step.prepare(SlowShutterMode::motionBlur);
  EXPECT_FALSE(step.isPrepared());
  ASSERT_TRUE(step.process(flat(64, 48, 5)));  // outside a window: readies the memory
  EXPECT_TRUE(step.isPrepared());

  step.setSlowShutterActive(true);
  std::set<const compute::Texture*> stacks;
  std::optional<imaging::Image> kept;
  for (const int value : {10, 20, 30, 40}) {
    kept = step.process(flat(64, 48, value));
    ASSERT_TRUE(kept);
    stacks.insert(step.state().stackTexture.get());
  }
  EXPECT_EQ(deviation(*rendered(*kept), [](int, int) { return std::array{25, 25, 25, 255}; }), 0);
  EXPECT_LE(stacks.size(), 4u);
}

TEST_F(StackingTest, TheStackHoldsNoCameraBuffer) {
  // The camera has a handful of buffers: once the next frame is stacked,
  // nothing of the stacking side may keep the one before. (The compute queue
  // lets go of a pass's textures just after the pass reports completion, so
  // the frame just stacked may still be referenced for a moment.)
  for (auto [mode, speed] : {std::pair{SlowShutterMode::motionBlur, 0}, std::pair{SlowShutterMode::motionBlur, 1},
                             std::pair{SlowShutterMode::lightTrails, 0}}) {
    state = {};
    PixelBufferPtr previous;
    for (int k = 0; k < 4; ++k) {
      auto frame = flat(19, 7, 10 * k);
      ASSERT_TRUE(manager.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), state, mode, speed));
      if (previous != nullptr) {
        EXPECT_EQ(previous.use_count(), 1) << "frame " << k - 1;
      }
      previous = std::move(frame);
    }
  }
}

// Light trails stack the camera's bytes; rendered, they are the same picture
// as the maximum of the frames converted to floats.
TEST_F(StackingTest, LightTrailsInBytesRenderAsTheMaximumInFloats) {
  const int width = 37, height = 19;
  std::mt19937 random(12);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<PixelBufferPtr> frames;
  for (int k = 0; k < 4; ++k)
    frames.push_back(frameOf(width, height, [&](int, int) {
      return std::array{byte(random), byte(random), byte(random), byte(random)};
    }));
  const auto bytes = rendered(stackWindow(frames, SlowShutterMode::lightTrails, 0));
  EXPECT_EQ(state.stackTexture->pixelFormat(), compute::PixelFormat::bgra8Unorm);

  compute::TexturePtr floats;
  for (const auto& frame : frames) {
    auto wrapped = compute::Texture::wrap(compute::PixelFormat::bgra8Unorm, width, height, frame->row(0),
                                          frame->bytesPerRow(), frame);
    auto converted = manager.makeFloat32Texture(wrapped);
    floats = floats == nullptr ? converted : manager.maximum(floats, converted);
    ASSERT_NE(floats, nullptr);
  }
  const auto reference = rendered(manager.imageFromTexture(floats));
  for (int y = 0; y < height; ++y)
    ASSERT_EQ(std::memcmp(bytes->row(y), reference->row(y), 4 * width), 0) << "row " << y;
}

// Channel c of pixel (x, y) of a float stack, in 8-bit levels.
double levelOf(const compute::Texture& stack, int x, int y, int c) {
  const std::uint8_t* pixel = stack.row(y) + x * compute::bytesPerPixel(stack.pixelFormat());
  if (stack.pixelFormat() == compute::PixelFormat::rgba16Float) {
    _Float16 half;
    std::memcpy(&half, pixel + c * sizeof half, sizeof half);
    return static_cast<double>(half) * 255;
  }
  float value;
  std::memcpy(&value, pixel + c * sizeof value, sizeof value);
  return value * 255.0;
}

// A long window at every speed stays within half an 8-bit level of the running
// average worked out exactly: a scene that steps a few levels darker after a
// hundred frames (where a half stack that cannot hold the weight stops short),
// and noise.
TEST_F(StackingTest, EverySpeedStaysWithinHalfALevelOfTheExactRunningAverage) {
  constexpr int kWidth = 16, kHeight = 8, kFrames = 401;
  for (const bool noisy : {false, true}) {
    for (int speed = 0; speed < static_cast<int>(motionBlurWeights.size()); ++speed) {
      SCOPED_TRACE((noisy ? "noisy frames, speed " : "a step, speed ") + std::to_string(speed));
      const double weight = speed == 0 ? std::numeric_limits<double>::infinity() : motionBlurWeights[speed];
      std::mt19937 random(speed);
      std::uniform_int_distribution<int> level(238, 252);
      std::vector<double> exact(kWidth * kHeight * 4);
      state = {};
      for (int n = 0; n < kFrames; ++n) {
        auto frame = PixelBuffer::create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
          for (int i = 0; i < 4 * kWidth; ++i) {
            const int value = noisy ? level(random) : (n < 100 ? 250 : 247);
            frame->row(y)[i] = static_cast<std::uint8_t>(value);
            double& e = exact[static_cast<std::size_t>(y * 4 * kWidth + i)];
            e = n == 0 ? value : e + (value - e) / std::min(n + 1.0, weight);
          }
        ASSERT_TRUE(manager.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), state,
                                       SlowShutterMode::motionBlur, speed));
      }
      double worst = 0;
      constexpr int kSource[4] = {2, 1, 0, 3};  // stack channel R, G, B, A from byte B, G, R, A
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(levelOf(*state.stackTexture, x, y, c) -
                                             exact[static_cast<std::size_t>(y * 4 * kWidth + 4 * x + kSource[c])]));
      EXPECT_LE(worst, 0.5) << "levels";
    }
  }
}

// Rendering a float stack rounds each colour to its nearest byte, clamping
// what lies outside 0..1, over whole rows (every tail of the four-pixel loop).
TEST(StackImage, FloatColoursRenderAsTheirNearestBytes) {
  const std::vector<float> values = {-1.0f, -0.0f, 0.0f, 0.5f / 255, 0.49f / 255, 0.999f, 1.0f, 1.5f,
                                     std::numeric_limits<float>::infinity(), 100.4f / 255, 100.5f / 255};
  for (int width : {1, 3, 4, 5, 37}) {
    auto texture = compute::Texture::make(compute::PixelFormat::rgba32Float, width, 2);
    for (int y = 0; y < 2; ++y) {
      auto* channels = reinterpret_cast<float*>(texture->row(y));
      for (int i = 0; i < 4 * width; ++i)
        channels[i] = i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : i / (4.0f * width);
    }
    const auto picture = rendered(imageOverTexture(texture));
    for (int y = 0; y < 2; ++y) {
      const auto* channels = reinterpret_cast<const float*>(texture->row(y));
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) {
          const float v = std::min(std::max(channels[4 * x + c], 0.0f), 1.0f);
          const int byte = static_cast<int>(v * 255.0f + 0.5f);
          const int at = c == 3 ? 3 : 2 - c;  // R, G, B, A to B, G, R, A
          ASSERT_EQ(picture->row(y)[4 * x + at], byte) << "width " << width << ", x " << x << ", channel " << c;
        }
    }
  }
}

// A library without the one-pass kernels (an older build) stacks in two passes
// a frame, to the same pictures: the 32-bit paths and light trails to the byte,
// the half-float one within a level (its frame is rounded to half first).
TEST(StackingInTwoPasses, ALibraryWithoutOnePassKernelsRecordsTheSamePictures) {
  HVMetalManager onePass(kKernels), twoPass(TEMPELLO_BIN_DIR "/../tests/compute_test_two_pass_hvlib.so");
  onePass.prepare();
  twoPass.prepare();
  ASSERT_TRUE(twoPass.canStack(SlowShutterMode::motionBlur));
  std::mt19937 random(31);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<PixelBufferPtr> frames;
  for (int k = 0; k < 12; ++k)
    frames.push_back(frameOf(37, 19, [&](int, int) {
      return std::array{byte(random), byte(random), byte(random), byte(random)};
    }));
  const std::tuple<SlowShutterMode, int, int> cases[] = {
      {SlowShutterMode::motionBlur, 0, 0}, {SlowShutterMode::motionBlur, 1, 1}, {SlowShutterMode::motionBlur, 2, 0},
      {SlowShutterMode::motionBlur, 3, 0}, {SlowShutterMode::lightTrails, 0, 0}};
  for (const auto& [mode, speed, tolerance] : cases) {
    SCOPED_TRACE("speed " + std::to_string(speed) + (mode == SlowShutterMode::lightTrails ? ", light trails" : ""));
    StackingState oneState, twoState;
    std::optional<imaging::Image> one, two;
    for (const auto& frame : frames) {
      one = onePass.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), oneState, mode, speed);
      two = twoPass.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), twoState, mode, speed);
      ASSERT_TRUE(one && two);
    }
    EXPECT_NE(twoState.currentTexture, nullptr);  // the converted frame: two passes ran
    const auto expected = rendered(*one);
    EXPECT_LE(deviation(*rendered(*two),
                        [&](int x, int y) {
                          const std::uint8_t* p = expected->row(y) + 4 * x;
                          return std::array<int, 4>{p[0], p[1], p[2], p[3]};
                        }),
              tolerance);
  }
}

TEST(StackingWithoutKernels, AMissingLibraryRecordsPlainFrames) {
  HVMetalManager manager(TEMPELLO_BIN_DIR "/no-such-library.so");
  manager.prepare();
  EXPECT_FALSE(manager.canStack(SlowShutterMode::motionBlur));
  StackingState state;
  auto frame = flat(8, 8, 99);
  const auto image = manager.stackFrame(frame, imaging::Image::fromPixelBuffer(frame), state,
                                        SlowShutterMode::lightTrails, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(deviation(*rendered(*image), [](int, int) { return std::array{99, 99, 99, 255}; }), 0);
}

// The recorder, the long-exposure step and the stacking engine together: each
// recorded frame is the mean of the camera frames that arrived in its window.
TEST(LongExposureRecording, EachRecordedFrameIsTheStackOfItsWindow) {
  HVMetalManager manager(kKernels);
  manager.prepare();
  LongExposureStep step(manager, [] { return 0; });

  std::vector<std::string> events;
  class Sink final : public testing::RecordingSink {
   public:
    using RecordingSink::RecordingSink;
    std::vector<int> recordedValues;
    AppendResult append(std::int64_t index, const imaging::Image& image,
                        const imaging::RenderContext& context) override {
      auto buffer = PixelBuffer::create(image.extent().width, image.extent().height);
      context.render(image, *buffer);
      recordedValues.push_back(buffer->row(0)[0]);
      return RecordingSink::append(index, image, context);
    }
  };
  class Delegate final : public testing::RecordingDelegate {
   public:
    Delegate(std::vector<std::string>* log, LongExposureStep& step) : RecordingDelegate(log), step_(step) {}
    void setSlowShutterActive(bool active) override { step_.setSlowShutterActive(active); }

   private:
    LongExposureStep& step_;
  };
  auto sink = std::make_unique<Sink>(&events);
  Sink* sinkView = sink.get();
  Delegate delegate(&events, step);
  imaging::RenderContext context;
  auto now = std::chrono::steady_clock::time_point{};
  TimeLapseRecorder recorder(std::move(sink), [&now] { return now; });
  recorder.setRenderContext(&context);
  recorder.setDelegate(&delegate);
  recorder.configure({.nframes = 2, .delay = 0, .longExposureTime = 1});  // 0.5 s windows

  int value = 0;
  auto cameraFrame = [&] {  // one camera frame: 2, 4, 6, ...
    value += 2;
    if (auto image = step.process(flat(8, 8, value))) recorder.setCurrentImage(*image);
  };
  cameraFrame();  // before the recording: plain
  recorder.start();
  for (int tick = 0; tick < 20 && recorder.isRecording(); ++tick) {
    cameraFrame();
    cameraFrame();  // two camera frames per tick
    now += std::chrono::milliseconds(100);
    if (recorder.isWaiting()) {
      recorder.fireTimeLapseTimer();
    } else if (recorder.isWindowOpen()) {
      recorder.fireLETimer();
    }
  }
  // First window, ticks 0 to 4: frames 4 to 22, mean 13. A 5-tick wait of plain
  // frames, then the second window stacks only its own frames, 44 to 62.
  EXPECT_EQ(sinkView->recordedValues, (std::vector<int>{13, 53}));
  EXPECT_FALSE(step.isSlowShutterActive());
}

}  // namespace
}  // namespace tempello
