#include "platform/capture/v4l2/V4l2Formats.h"
#include "platform/capture/v4l2/V4l2Node.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tempello::capture::v4l2 {

// Readable failures: "MJPG 1280x720 @ 1/30 1/15".
void PrintTo(const V4l2PixelFormat& format, std::ostream* out) {
  *out << fourccText(format.fourcc);
  for (const V4l2FrameSize& size : format.sizes) {
    *out << " " << size.width << "x" << size.height << " @";
    for (const V4l2Fraction& interval : size.intervals)
      *out << " " << interval.numerator << "/" << interval.denominator;
  }
}

void PrintTo(const V4l2CaptureMode& mode, std::ostream* out) {
  *out << mode.format.dimensions.width << "x" << mode.format.dimensions.height << " " << fourccText(mode.pixelFormat)
       << " " << mode.frameInterval.numerator << "/" << mode.frameInterval.denominator << " ("
       << mode.format.maxFrameRate << " fps)";
}

bool operator==(const V4l2FrameSize& a, const V4l2FrameSize& b) {
  return a.width == b.width && a.height == b.height && a.intervals == b.intervals;
}

bool operator==(const V4l2PixelFormat& a, const V4l2PixelFormat& b) {
  return a.fourcc == b.fourcc && a.compressed == b.compressed && a.sizes == b.sizes;
}

bool operator==(const V4l2CaptureMode& a, const V4l2CaptureMode& b) {
  return a.format == b.format && a.pixelFormat == b.pixelFormat && a.frameInterval == b.frameInterval;
}

namespace {

constexpr V4l2Fraction every(std::uint32_t framesPerSecond) { return {1, framesPerSecond}; }

V4l2CaptureMode mode(int width, int height, std::uint32_t fourcc, V4l2Fraction interval) {
  return {.format = {.dimensions = {width, height}, .maxFrameRate = interval.framesPerSecond()},
          .pixelFormat = fourcc,
          .frameInterval = interval};
}

class V4l2FormatsTest : public testing::Test {
 protected:
  V4l2Result<std::vector<V4l2PixelFormat>> enumerate() {
    auto node = V4l2Node::open("/dev/video0");
    if (!node.ok()) return node.error();
    return enumerateFormats(node.value(), webcam.multiplanar());
  }

  FakeV4l2Devices devices;
  FakeV4l2Device& webcam = devices.add("/dev/video0");
};

TEST_F(V4l2FormatsTest, ListsPixelFormatsWithTheirSizesAndRatesLeavingOutEmulatedAndUnreadableOnes) {
  webcam.formats = {
      {.fourcc = V4L2_PIX_FMT_MJPEG, .sizes = {{1280, 720, {30, 15}}, {1920, 1080, {30}}}},
      {.fourcc = V4L2_PIX_FMT_RGB24, .sizes = {{640, 480, {30}}}, .emulated = true},
      {.fourcc = V4L2_PIX_FMT_H264, .sizes = {{1920, 1080, {30}}}},
      {.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {30}}, {1280, 720, {10}}}},
  };
  for (const bool multiplanar : {false, true}) {
    SCOPED_TRACE(multiplanar);
    webcam.deviceCaps = V4L2_CAP_STREAMING | (multiplanar ? V4L2_CAP_VIDEO_CAPTURE_MPLANE : V4L2_CAP_VIDEO_CAPTURE);
    const auto formats = enumerate();
    ASSERT_TRUE(formats.ok()) << formats.error().message;
    const std::vector<V4l2PixelFormat> expected = {
        {.fourcc = V4L2_PIX_FMT_MJPEG,
         .compressed = true,
         .sizes = {{1280, 720, {every(30), every(15)}}, {1920, 1080, {every(30)}}}},
        {.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {every(30)}}, {1280, 720, {every(10)}}}},
    };
    EXPECT_EQ(formats.value(), expected);
    EXPECT_EQ(formats.value()[1].description, "YUYV frames");
  }
}

TEST_F(V4l2FormatsTest, SizeRangesOfferTheStandardSizesThatFitAndTheLargestAtTheFastestRate) {
  struct Case {
    FakeSizeRange range;
    std::vector<V4l2FrameSize> sizes;
  };
  const Case cases[] = {
      {{.minWidth = 160,
        .minHeight = 120,
        .maxWidth = 2592,
        .maxHeight = 1944,
        .step = 1,
        .fastestFramesPerSecond = 15},
       {{640, 480, {every(15)}}, {1280, 720, {every(15)}}, {1920, 1080, {every(15)}}, {2592, 1944, {every(15)}}}},
      // Heights must be a multiple of 16 from 16: 1080 is not.
      {{.minWidth = 16, .minHeight = 16, .maxWidth = 3840, .maxHeight = 2160, .step = 16, .fastestFramesPerSecond = 60},
       {{640, 480, {every(60)}}, {1280, 720, {every(60)}}, {3840, 2160, {every(60)}}}},
      {{.minWidth = 320, .minHeight = 240, .maxWidth = 640, .maxHeight = 480, .step = 2, .fastestFramesPerSecond = 30},
       {{640, 480, {every(30)}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.range.maxWidth);
    webcam.formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .range = test.range}};
    const auto formats = enumerate();
    ASSERT_TRUE(formats.ok()) << formats.error().message;
    ASSERT_EQ(formats.value().size(), 1u);
    EXPECT_EQ(formats.value()[0].sizes, test.sizes);
  }
}

TEST_F(V4l2FormatsTest, ADeviceThatIsUnpluggedWhileListedGivesAnError) {
  webcam.formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {30}}}}};
  auto node = V4l2Node::open("/dev/video0");
  ASSERT_TRUE(node.ok());
  webcam.disappear();
  const auto formats = enumerateFormats(node.value(), false);
  ASSERT_FALSE(formats.ok());
  EXPECT_EQ(formats.error().code, ENODEV);
  EXPECT_EQ(formats.error().message, "The camera /dev/video0 was unplugged");
}

TEST(V4l2CaptureFormats, OneFormatPerSizeSmallestFirstAtTheFastestRateUncompressedOnATie) {
  const V4l2PixelFormat mjpeg{.fourcc = V4L2_PIX_FMT_MJPEG,
                              .compressed = true,
                              .sizes = {{1920, 1080, {every(30)}},
                                        {1280, 720, {every(15), every(30)}},
                                        {640, 480, {every(30)}},
                                        {3840, 2160, {every(15)}}}};
  const V4l2PixelFormat yuyv{
      .fourcc = V4L2_PIX_FMT_YUYV,
      .sizes = {{640, 480, {every(30)}}, {1280, 720, {every(10)}}, {3840, 2160, {every(5)}}, {960, 960, {}}}};
  // 30000/1001 is a shade slower than 30.
  const V4l2PixelFormat nv12{.fourcc = V4L2_PIX_FMT_NV12, .sizes = {{1920, 1080, {{1001, 30000}}}}};

  const std::vector<V4l2CaptureMode> expected = {
      mode(640, 480, V4L2_PIX_FMT_YUYV, every(30)),
      mode(960, 960, V4L2_PIX_FMT_YUYV, {}),  // rate unknown: left at 0
      mode(1280, 720, V4L2_PIX_FMT_MJPEG, every(30)),
      mode(1920, 1080, V4L2_PIX_FMT_MJPEG, every(30)),
      mode(3840, 2160, V4L2_PIX_FMT_MJPEG, every(15)),
  };
  EXPECT_EQ(captureFormats({mjpeg, yuyv, nv12}), expected);
  EXPECT_EQ(captureFormats({nv12, yuyv, mjpeg}), expected);
  EXPECT_EQ(expected[1].format.maxFrameRate, 0);
  EXPECT_EQ(expected[2].format.maxFrameRate, 30);
}

TEST(V4l2CaptureFormats, TheModeForAFormatIsFoundByItsSizeWhateverItsExposureRanges) {
  const std::vector<V4l2CaptureMode> modes = {mode(640, 480, V4L2_PIX_FMT_YUYV, every(30)),
                                              mode(1920, 1080, V4L2_PIX_FMT_MJPEG, every(25))};
  CaptureFormat filledIn = modes[1].format;
  filledIn.minISO = 100;
  filledIn.maxISO = 1600;
  filledIn.maxExposureDuration = 0.5;
  const auto found = captureModeFor(modes, filledIn);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, modes[1]);
  EXPECT_FALSE(captureModeFor(modes, CaptureFormat{.dimensions = {1280, 720}}).has_value());
}

TEST(V4l2FourccText, SpellsTheFourCharactersAndMarksWhatCannotBePrinted) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {V4L2_PIX_FMT_MJPEG, "MJPG"},
      {V4L2_PIX_FMT_YUYV, "YUYV"},
      {V4L2_PIX_FMT_GREY, "GREY"},
      {v4l2_fourcc('Y', '1', '6', ' '), "Y16 "},
      {v4l2_fourcc_be('Y', '1', '6', ' '), "Y16 -BE"},
      {v4l2_fourcc('A', '\n', 0, 'B'), "A??B"},
  };
  for (const auto& [fourcc, text] : cases) EXPECT_EQ(fourccText(fourcc), text);
}

}  // namespace
}  // namespace tempello::capture::v4l2
