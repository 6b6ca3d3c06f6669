#include "app/engine/FramePipeline.h"
#include "platform/imaging/RenderContext.h"

#include <gtest/gtest.h>

namespace tempello {
namespace {

constexpr const char* kKernels = TEMPELLO_BIN_DIR "/HVLib.so";

// Keeps what it was asked to draw: the picture and, decorated, what would show.
class RecordingPreview final : public PreviewSink {
 public:
  void draw(const imaging::Image& image, const Decoration& decoration) override {
    drawn.push_back(image);
    shown.push_back(decoration ? decoration(image) : image);
  }
  std::vector<imaging::Image> drawn;
  std::vector<imaging::Image> shown;
};

// A dark 8 × 8 frame with one white pixel.
imaging::PixelBufferPtr frameWithLightAt(int x, int y) {
  auto frame = imaging::PixelBuffer::create(8, 8);
  for (int row = 0; row < 8; ++row) std::fill_n(frame->row(row), 8 * 4, std::uint8_t{10});
  std::fill_n(frame->row(y) + x * 4, 4, std::uint8_t{255});
  return frame;
}

int brightness(const imaging::Image& image, int x, int y) {
  auto pixels = imaging::PixelBuffer::create(image.extent().width, image.extent().height);
  imaging::RenderContext().render(image, *pixels);
  return pixels->row(y)[x * 4 + 1];
}

class FramePipelineTest : public ::testing::Test {
 protected:
  FramePipelineTest() { stacking.prepare(); pipeline.setPreview(&preview); }

  HVMetalManager stacking{kKernels};
  LongExposureStep longExposure{stacking, [] { return 0; }};
  std::vector<imaging::Image> toRecorder;
  std::vector<int> framesStacked;
  RecordingPreview preview;
  ViewfinderAids aids{TEMPELLO_BIN_DIR "/default.so"};
  FramePipeline pipeline{longExposure, aids, [this](imaging::Image image, int frames) {
                           toRecorder.push_back(std::move(image));
                           framesStacked.push_back(frames);
                         }};
};

TEST_F(FramePipelineTest, OutsideAWindowEachFrameGoesPlainToTheRecorderAndThePreview) {
  const auto frame = frameWithLightAt(2, 3);
  pipeline.captureOutput(frame);
  pipeline.captureOutput(nullptr);  // a frame without a picture is not drawn

  ASSERT_EQ(toRecorder.size(), 1u);
  ASSERT_EQ(preview.drawn.size(), 1u);
  EXPECT_EQ(toRecorder[0].extent(), (imaging::Extent{0, 0, 8, 8}));
  EXPECT_EQ(brightness(toRecorder[0], 2, 3), 255);
  EXPECT_EQ(brightness(preview.drawn[0], 2, 3), 255);
  EXPECT_EQ(pipeline.framesReceived(), 2);
  EXPECT_EQ(pipeline.framesDrawn(), 1);
}

TEST_F(FramePipelineTest, InsideAWindowFramesAreStackedAndTheStackIsRecordedAndShown) {
  longExposure.setSlowShutterMode(SlowShutterMode::lightTrails);
  longExposure.setSlowShutterActive(true);
  pipeline.captureOutput(frameWithLightAt(1, 1));
  pipeline.captureOutput(frameWithLightAt(6, 6));
  ASSERT_EQ(toRecorder.size(), 2u);
  // Light trails keep every light the window saw.
  EXPECT_EQ(brightness(toRecorder[1], 1, 1), 255);
  EXPECT_EQ(brightness(toRecorder[1], 6, 6), 255);
  EXPECT_EQ(brightness(preview.drawn[1], 1, 1), 255);
  EXPECT_EQ(longExposure.state().slowIncrement, 2);

  // Closing the window: plain frames again, and the next window starts afresh.
  longExposure.setSlowShutterActive(false);
  pipeline.captureOutput(frameWithLightAt(4, 4));
  EXPECT_EQ(brightness(toRecorder[2], 1, 1), 10);
  EXPECT_EQ(brightness(toRecorder[2], 4, 4), 255);
  EXPECT_EQ(longExposure.state().slowIncrement, 0);
  EXPECT_EQ(framesStacked, (std::vector<int>{1, 2, 1}));
}

// A 16 × 16 frame: dark on the left, white on the right, a sharp edge between.
imaging::PixelBufferPtr halfWhiteFrame() {
  auto frame = imaging::PixelBuffer::create(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) std::fill_n(frame->row(y) + 4 * x, 4, static_cast<std::uint8_t>(x < 8 ? 20 : 255));
  }
  return frame;
}

std::vector<std::uint8_t> pixelsOf(const imaging::Image& image) {
  auto pixels = imaging::PixelBuffer::create(image.extent().width, image.extent().height);
  imaging::RenderContext().render(image, *pixels);
  return {pixels->data(), pixels->data() + pixels->bytesPerRow() * pixels->height()};
}

TEST_F(FramePipelineTest, TheAidsDecorateOnlyThePreviewAndTheHistogramCountsThePlainFrame) {
  std::vector<analysis::HistoData> histograms;
  aids.setHistogramHandler([&](const analysis::HistoData& data) { histograms.push_back(data); });
  ASSERT_TRUE(aids.setFocusPeakingShowing(true));
  ASSERT_TRUE(aids.setHighlightShowing(true));
  aids.setShowingHisto(true);
  const auto frame = halfWhiteFrame();
  pipeline.captureOutput(frame);

  ASSERT_EQ(toRecorder.size(), 1u);
  const std::vector<std::uint8_t> plain = pixelsOf(imaging::Image::fromPixelBuffer(frame));
  EXPECT_EQ(pixelsOf(toRecorder[0]), plain) << "the recorder takes the plain frame";
  EXPECT_NE(pixelsOf(preview.shown[0]), plain) << "the preview shows the overlays";
  ASSERT_EQ(histograms.size(), 1u);
  EXPECT_EQ(histograms[0].green[20], 128u);
  EXPECT_EQ(histograms[0].green[255], 128u);

  // While a window stacks, no aid runs: the bare stack shows, the histogram stays.
  longExposure.setSlowShutterActive(true);
  pipeline.captureOutput(frame);
  EXPECT_EQ(pixelsOf(preview.shown[1]), pixelsOf(preview.drawn[1]));
  EXPECT_EQ(histograms.size(), 1u);
}

}  // namespace
}  // namespace tempello
