#include "platform/capture/v4l2/V4l2FrameConverter.h"

#include "tests/platform/capture/v4l2/FramePictures.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>

namespace tempello::capture::v4l2 {
namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

enum class Shape { packed, semiPlanar, planar, jpeg };

// How close a converted frame must come to the picture it was made from. The
// limits sit well below what a wrong range (mean 8 to 10) or matrix (max ~34)
// gives on the wave picture. At its own size a frame is converted with its
// chroma shared by each pair of pixels, as the camera sampled it: about 2
// levels off on average.
struct Limits {
  double mean = 0;
  int max = 0;
};
constexpr Limits kExact{0, 0};
constexpr Limits kYuv422{2.5, 8};
constexpr Limits kYuv420{2.0, 8};
constexpr Limits kJpeg{2.0, 10};
constexpr Limits kGrey{0.1, 1};

// A camera format and how the ffmpeg command line writes it.
struct CameraFormat {
  const char* name;
  std::uint32_t fourcc;
  const char* ffmpegFormat;
  Shape shape;
  int bytesPerPixel;  // of the first plane
  Limits limits;
  int padding = 0;  // bytes after each row of the first plane
  bool swapChroma = false;
  bool grey = false;
};

void PrintTo(const CameraFormat& format, std::ostream* out) { *out << format.name; }

const CameraFormat kYuyv{"YUYV", V4L2_PIX_FMT_YUYV, "yuyv422", Shape::packed, 2, kYuv422};
const CameraFormat kNv12{"NV12", V4L2_PIX_FMT_NV12, "nv12", Shape::semiPlanar, 1, kYuv420};
const CameraFormat kMjpeg{"MJPG", V4L2_PIX_FMT_MJPEG, "yuvj422p", Shape::jpeg, 0, kJpeg};
const CameraFormat kXbgr{"XR24", V4L2_PIX_FMT_XBGR32, "bgr0", Shape::packed, 4, kExact};

std::size_t bytesPerLine(const CameraFormat& format, int width) {
  return format.shape == Shape::jpeg ? 0 : static_cast<std::size_t>(width * format.bytesPerPixel + format.padding);
}

SourceFormat sourceFormat(const CameraFormat& format, int width = kWidth, int height = kHeight) {
  return {format.fourcc, width, height, bytesPerLine(format, width)};
}

// The pictures as a camera would send them in `format`.
std::vector<std::string> cameraFrames(const CameraFormat& format, const std::vector<imaging::PixelBufferPtr>& pictures) {
  std::vector<std::string> frames = encodeWithFfmpeg(pictures, format.ffmpegFormat);
  const int width = pictures.front()->width();
  const int height = pictures.front()->height();
  const int pitch = static_cast<int>(bytesPerLine(format, width));
  for (std::string& frame : frames) {
    if (format.swapChroma) {
      const std::size_t luma = static_cast<std::size_t>(width) * height;
      const std::size_t chroma = luma / 4;
      std::swap_ranges(frame.begin() + luma, frame.begin() + luma + chroma, frame.begin() + luma + chroma);
    }
    if (format.padding == 0) continue;
    switch (format.shape) {
      case Shape::packed: frame = withPitches(frame, {{height, width * format.bytesPerPixel, pitch}}); break;
      case Shape::semiPlanar: frame = withPitches(frame, {{height, width, pitch}, {height / 2, width, pitch}}); break;
      case Shape::planar: {
        const PlaneRows chroma{height / 2, width / 2, pitch / 2};
        frame = withPitches(frame, {{height, width, pitch}, chroma, chroma});
        break;
      }
      case Shape::jpeg: break;
    }
  }
  return frames;
}

std::string cameraFrame(const CameraFormat& format, const imaging::PixelBufferPtr& picture) {
  std::vector<std::string> frames = cameraFrames(format, {picture});
  return frames.empty() ? std::string() : frames.front();
}

std::unique_ptr<FrameConverter> converterFor(const SourceFormat& source, const ConversionOptions& options = {}) {
  auto created = FrameConverter::create(source, options);
  if (auto* error = std::get_if<std::string>(&created)) {
    ADD_FAILURE() << *error;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<FrameConverter>>(created));
}

bool convertFrame(FrameConverter& converter, const std::string& frame, imaging::PixelBuffer& out, std::string& error) {
  return converter.convert(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(), out, error);
}

// Converts one frame; null (and a test failure) when the converter refuses it.
imaging::PixelBufferPtr converted(FrameConverter& converter, const std::string& frame) {
  auto out = imaging::PixelBuffer::create(converter.outputWidth(), converter.outputHeight());
  std::string error;
  if (!convertFrame(converter, frame, *out, error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return out;
}

void expectClose(const imaging::PixelBuffer& expected, const imaging::PixelBuffer& actual, Limits limits) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  const Difference difference = differenceBetween(expected, actual);
  EXPECT_LE(difference.mean, limits.mean) << difference;
  EXPECT_LE(difference.max, limits.max) << difference;
}

bool allBytesAre(const imaging::PixelBuffer& picture, std::uint8_t byte) {
  const std::uint8_t* end = picture.data() + picture.bytesPerRow() * static_cast<std::size_t>(picture.height());
  return std::all_of(picture.data(), end, [byte](std::uint8_t value) { return value == byte; });
}

// --- Each format -----------------------------------------------------------

class EachCameraFormat : public ::testing::TestWithParam<CameraFormat> {};

TEST_P(EachCameraFormat, ConvertsToThePictureTheFrameWasMadeFrom) {
  const CameraFormat& format = GetParam();
  const auto reference = drawWaves(kWidth, kHeight);
  const std::string frame = cameraFrame(format, reference);
  ASSERT_FALSE(frame.empty());
  EXPECT_TRUE(FrameConverter::supports(format.fourcc));
  auto converter = converterFor(sourceFormat(format));
  ASSERT_TRUE(converter);
  const auto out = converted(*converter, frame);
  ASSERT_TRUE(out);
  expectClose(format.grey ? *inGrey(*reference) : *reference, *out, format.limits);
}

INSTANTIATE_TEST_SUITE_P(
    V4l2FrameConverter, EachCameraFormat,
    ::testing::Values(
        kYuyv, CameraFormat{"YUYVPaddedRows", V4L2_PIX_FMT_YUYV, "yuyv422", Shape::packed, 2, kYuv422, 64},
        CameraFormat{"UYVY", V4L2_PIX_FMT_UYVY, "uyvy422", Shape::packed, 2, kYuv422}, kNv12,
        CameraFormat{"NV12PaddedRows", V4L2_PIX_FMT_NV12, "nv12", Shape::semiPlanar, 1, kYuv420, 32},
        CameraFormat{"NV21", V4L2_PIX_FMT_NV21, "nv21", Shape::semiPlanar, 1, kYuv420},
        CameraFormat{"YU12", V4L2_PIX_FMT_YUV420, "yuv420p", Shape::planar, 1, kYuv420},
        CameraFormat{"YU12PaddedRows", V4L2_PIX_FMT_YUV420, "yuv420p", Shape::planar, 1, kYuv420, 64},
        CameraFormat{"YV12", V4L2_PIX_FMT_YVU420, "yuv420p", Shape::planar, 1, kYuv420, 0, true},
        CameraFormat{"RGB3PaddedRows", V4L2_PIX_FMT_RGB24, "rgb24", Shape::packed, 3, kExact, 16},
        CameraFormat{"BGR3", V4L2_PIX_FMT_BGR24, "bgr24", Shape::packed, 3, kExact},
        CameraFormat{"GREY", V4L2_PIX_FMT_GREY, "gray", Shape::packed, 1, kGrey, 0, false, true}, kXbgr,
        CameraFormat{"XB24", V4L2_PIX_FMT_RGBX32, "rgb0", Shape::packed, 4, kExact},
        CameraFormat{"BX24", V4L2_PIX_FMT_XRGB32, "0rgb", Shape::packed, 4, kExact},
        CameraFormat{"RX24", V4L2_PIX_FMT_BGRX32, "0bgr", Shape::packed, 4, kExact},
        CameraFormat{"AR24", V4L2_PIX_FMT_ABGR32, "bgra", Shape::packed, 4, kExact}, kMjpeg,
        CameraFormat{"JPEG420", V4L2_PIX_FMT_JPEG, "yuvj420p", Shape::jpeg, 0, kJpeg}),
    [](const ::testing::TestParamInfo<CameraFormat>& info) { return std::string(info.param.name); });

// --- Crop and scale ----------------------------------------------------------

struct Framing {
  const char* name;
  CameraFormat format;
  std::optional<SourceRegion> crop;
  int reduction;  // the scaled size is the crop's divided by this
  Limits limits;
};

void PrintTo(const Framing& framing, std::ostream* out) { *out << framing.name; }

class CropAndScale : public ::testing::TestWithParam<Framing> {};

TEST_P(CropAndScale, GivesThatPartOfThePictureAtThatSize) {
  const Framing& framing = GetParam();
  const auto reference = drawWaves(kWidth, kHeight);
  const SourceRegion crop = framing.crop.value_or(SourceRegion{0, 0, kWidth, kHeight});
  auto converter = converterFor(sourceFormat(framing.format),
                                {.crop = framing.crop, .scaledSize = Dimensions{crop.width / framing.reduction, crop.height / framing.reduction}});
  ASSERT_TRUE(converter);
  const auto out = converted(*converter, cameraFrame(framing.format, reference));
  ASSERT_TRUE(out);
  const auto expected = averagedDown(*cutOut(*reference, crop.x, crop.y, crop.width, crop.height), framing.reduction);
  expectClose(*expected, *out, framing.limits);
}

INSTANTIATE_TEST_SUITE_P(
    V4l2FrameConverter, CropAndScale,
    ::testing::Values(Framing{"YuyvHalved", kYuyv, std::nullopt, 2, kYuv422},
                      Framing{"YuyvQuartered", kYuyv, std::nullopt, 4, kYuv422},
                      Framing{"MjpegHalved", kMjpeg, std::nullopt, 2, kJpeg},
                      Framing{"RgbHalved", kXbgr, std::nullopt, 2, {0.6, 2}},
                      Framing{"YuyvCropAtAnOddRow", kYuyv, SourceRegion{32, 21, 80, 60}, 1, kYuv422},
                      Framing{"Nv12Crop", kNv12, SourceRegion{16, 8, 64, 48}, 1, kYuv420},
                      Framing{"RgbCropAtOddPixels", kXbgr, SourceRegion{3, 5, 64, 48}, 1, kExact},
                      Framing{"MjpegCropHalved", kMjpeg, SourceRegion{16, 8, 96, 64}, 2, kJpeg}),
    [](const ::testing::TestParamInfo<Framing>& info) { return std::string(info.param.name); });

// --- Quarter turns -----------------------------------------------------------

struct Turn {
  int quarterTurns;
  // The marks found in the output's corners, clockwise from the top left:
  // which of the source's corners they came from.
  std::array<const char*, 4> corners;
};

void PrintTo(const Turn& turn, std::ostream* out) { *out << turn.quarterTurns << " quarter turns"; }

// The corner marks of paintCornerMarks by name.
Colour markColour(const std::string& corner) {
  if (corner == "topLeft") return {0, 0, 255};
  if (corner == "topRight") return {0, 255, 0};
  if (corner == "bottomLeft") return {255, 0, 0};
  return {255, 255, 255};
}

class QuarterTurns : public ::testing::TestWithParam<Turn> {};

TEST_P(QuarterTurns, TurnTheScaledPictureClockwise) {
  const Turn& turn = GetParam();
  // 80 x 48 scaled to 40 x 24: sizes that do not fill whole tiles.
  const int width = 80;
  const int height = 48;
  auto reference = drawWaves(width, height);
  paintCornerMarks(*reference, 8);
  // The reference's own rows (BGRA with padded rows) are an XR24 frame.
  const std::string frame(reinterpret_cast<const char*>(reference->data()), reference->bytesPerRow() * height);
  auto converter = converterFor({V4L2_PIX_FMT_XBGR32, width, height, reference->bytesPerRow()},
                                {.scaledSize = Dimensions{width / 2, height / 2}, .quarterTurns = turn.quarterTurns});
  ASSERT_TRUE(converter);
  const auto out = converted(*converter, frame);
  ASSERT_TRUE(out);
  const bool sideways = turn.quarterTurns % 2 == 1;
  EXPECT_EQ(out->width(), sideways ? height / 2 : width / 2);
  EXPECT_EQ(out->height(), sideways ? width / 2 : height / 2);

  const int right = out->width() - 2;
  const int bottom = out->height() - 2;
  const std::array<std::pair<int, int>, 4> corners{{{1, 1}, {right, 1}, {right, bottom}, {1, bottom}}};
  for (std::size_t index = 0; index < corners.size(); ++index) {
    const Colour want = markColour(turn.corners[index]);
    const Colour got = colourAt(*out, corners[index].first, corners[index].second);
    EXPECT_LE(std::abs(got.blue - want.blue) + std::abs(got.green - want.green) + std::abs(got.red - want.red), 12)
        << "corner " << index << " should hold the " << turn.corners[index] << " mark";
  }
  expectClose(*turned(*averagedDown(*reference, 2), turn.quarterTurns), *out, {0.6, 2});
}

INSTANTIATE_TEST_SUITE_P(V4l2FrameConverter, QuarterTurns,
                         ::testing::Values(Turn{0, {"topLeft", "topRight", "bottomRight", "bottomLeft"}},
                                           Turn{1, {"bottomLeft", "topLeft", "topRight", "bottomRight"}},
                                           Turn{2, {"bottomRight", "bottomLeft", "topLeft", "topRight"}},
                                           Turn{3, {"topRight", "bottomRight", "bottomLeft", "topLeft"}}),
                         [](const ::testing::TestParamInfo<Turn>& info) {
                           return std::to_string(info.param.quarterTurns);
                         });

// --- Frames that cannot be converted ------------------------------------------

struct BadFrame {
  const char* name;
  CameraFormat format;
  // Spoils a good frame of the format.
  std::function<std::string(const std::string& good)> spoil;
  const char* errorMentions;
};

void PrintTo(const BadFrame& bad, std::ostream* out) { *out << bad.name; }

std::string withoutLastByte(const std::string& good) { return good.substr(0, good.size() - 1); }

class BadFrames : public ::testing::TestWithParam<BadFrame> {};

TEST_P(BadFrames, AreRefusedWithoutTouchingTheOutputAndTheNextFrameConverts) {
  const BadFrame& bad = GetParam();
  const auto reference = drawWaves(kWidth, kHeight);
  const std::string good = cameraFrame(bad.format, reference);
  ASSERT_FALSE(good.empty());
  auto converter = converterFor(sourceFormat(bad.format));
  ASSERT_TRUE(converter);

  const auto out = filled(kWidth, kHeight, 0x5a);
  std::string error;
  EXPECT_FALSE(convertFrame(*converter, bad.spoil(good), *out, error));
  EXPECT_NE(error.find(bad.errorMentions), std::string::npos) << error;
  EXPECT_TRUE(allBytesAre(*out, 0x5a));

  ASSERT_TRUE(convertFrame(*converter, good, *out, error)) << error;
  expectClose(*reference, *out, bad.format.limits);
}

// A JPEG of the reference at another size.
std::string smallerJpeg(const std::string&) { return cameraFrame(kMjpeg, drawWaves(kWidth / 2, kHeight / 2)); }

// The JPEG with its entropy-coded data (after the start-of-scan marker)
// overwritten by a run of marker bytes.
std::string scrambledJpeg(const std::string& good) {
  std::string spoiled = good;
  const std::size_t scan = spoiled.find("\xff\xda");
  const std::size_t from = scan + (spoiled.size() - scan) / 3;
  std::fill(spoiled.begin() + from, spoiled.begin() + from + 64, '\xff');
  return spoiled;
}

INSTANTIATE_TEST_SUITE_P(
    V4l2FrameConverter, BadFrames,
    ::testing::Values(BadFrame{"YuyvOneByteShort", kYuyv, withoutLastByte, "needs"},
                      BadFrame{"Nv12WithoutItsChroma", kNv12,
                               [](const std::string& good) { return good.substr(0, kWidth * kHeight); }, "needs"},
                      BadFrame{"RgbEmpty", kXbgr, [](const std::string&) { return std::string(); }, "empty"},
                      BadFrame{"MjpegCutInHalf", kMjpeg,
                               [](const std::string& good) { return good.substr(0, good.size() / 2); }, "corrupt"},
                      BadFrame{"MjpegScrambled", kMjpeg, scrambledJpeg, "corrupt"},
                      BadFrame{"MjpegNotAJpeg", kMjpeg, [](const std::string& good) { return std::string(good.size(), 'x'); },
                               "does not start like a JPEG"},
                      BadFrame{"MjpegOfAnotherSize", kMjpeg, smallerJpeg, "64 x 48"}),
    [](const ::testing::TestParamInfo<BadFrame>& info) { return std::string(info.param.name); });

TEST(V4l2FrameConverter, RefusesAnOutputPictureOfTheWrongSize) {
  const auto reference = drawWaves(kWidth, kHeight);
  auto converter = converterFor(sourceFormat(kYuyv), {.quarterTurns = 1});
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->outputWidth(), kHeight);
  EXPECT_EQ(converter->outputHeight(), kWidth);
  const auto unturned = filled(kWidth, kHeight, 0x5a);
  std::string error;
  EXPECT_FALSE(convertFrame(*converter, cameraFrame(kYuyv, reference), *unturned, error));
  EXPECT_NE(error.find("96 x 128"), std::string::npos) << error;
  EXPECT_TRUE(allBytesAre(*unturned, 0x5a));
}

// Camera drivers may report a buffer longer than the JPEG in it.
TEST(V4l2FrameConverter, ReadsAJpegFollowedByPadding) {
  const auto reference = drawWaves(kWidth, kHeight);
  auto converter = converterFor(sourceFormat(kMjpeg));
  ASSERT_TRUE(converter);
  const auto out = converted(*converter, cameraFrame(kMjpeg, reference) + std::string(4096, '\0'));
  ASSERT_TRUE(out);
  expectClose(*reference, *out, kJpeg);
}

// --- A stream of frames -------------------------------------------------------

struct Stream {
  const char* name;
  CameraFormat format;
  ConversionOptions options;
  int reduction;
};

void PrintTo(const Stream& stream, std::ostream* out) { *out << stream.name; }

class FrameStreams : public ::testing::TestWithParam<Stream> {};

TEST_P(FrameStreams, OneConverterConvertsEveryFrameOfAStream) {
  const Stream& stream = GetParam();
  std::vector<imaging::PixelBufferPtr> pictures;
  for (int index = 0; index < 8; ++index) pictures.push_back(drawWaves(kWidth, kHeight, 0.7 * index));
  const std::vector<std::string> frames = cameraFrames(stream.format, pictures);
  ASSERT_EQ(frames.size(), pictures.size());
  auto converter = converterFor(sourceFormat(stream.format), stream.options);
  ASSERT_TRUE(converter);
  for (std::size_t index = 0; index < frames.size(); ++index) {
    SCOPED_TRACE("frame " + std::to_string(index));
    const auto out = converted(*converter, frames[index]);
    ASSERT_TRUE(out);
    expectClose(*turned(*averagedDown(*pictures[index], stream.reduction), stream.options.quarterTurns), *out,
                stream.format.limits);
  }
}

INSTANTIATE_TEST_SUITE_P(
    V4l2FrameConverter, FrameStreams,
    ::testing::Values(Stream{"Yuyv", kYuyv, {}, 1},
                      Stream{"MjpegHalvedAndTurned", kMjpeg, {.scaledSize = Dimensions{kWidth / 2, kHeight / 2}, .quarterTurns = 3}, 2}),
    [](const ::testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

// --- What cannot be set up ----------------------------------------------------

struct Refusal {
  const char* name;
  SourceFormat source;
  ConversionOptions options;
  const char* errorMentions;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, CreateSaysWhy) {
  const Refusal& refusal = GetParam();
  auto created = FrameConverter::create(refusal.source, refusal.options);
  const std::string* error = std::get_if<std::string>(&created);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->find(refusal.errorMentions), std::string::npos) << *error;
}

constexpr SourceFormat kYuyvSource{V4L2_PIX_FMT_YUYV, kWidth, kHeight, kWidth * 2};

INSTANTIATE_TEST_SUITE_P(
    V4l2FrameConverter, Refusals,
    ::testing::Values(
        Refusal{"UnsupportedFourcc", {V4L2_PIX_FMT_H264, kWidth, kHeight, 0}, {}, "H264"},
        Refusal{"NoWidth", {V4L2_PIX_FMT_YUYV, 0, kHeight, kWidth * 2}, {}, "0 x 96"},
        Refusal{"ShortRows", {V4L2_PIX_FMT_YUYV, kWidth, kHeight, kWidth * 2 - 2}, {}, "254 bytes per line"},
        Refusal{"OddYuyvWidth", {V4L2_PIX_FMT_YUYV, kWidth - 1, kHeight, kWidth * 2}, {}, "chroma"},
        Refusal{"CropOutsideTheFrame", kYuyvSource, {.crop = SourceRegion{64, 0, 80, 48}}, "not inside"},
        Refusal{"CropAtAnOddYuyvColumn", kYuyvSource, {.crop = SourceRegion{3, 0, 64, 48}}, "multiples of 2"},
        Refusal{"CropAtAnOddNv12Row", {V4L2_PIX_FMT_NV12, kWidth, kHeight, kWidth}, {.crop = SourceRegion{0, 3, 64, 48}},
                "multiples of 2"},
        Refusal{"CropAtAnOddMjpegRow", {V4L2_PIX_FMT_MJPEG, kWidth, kHeight, 0}, {.crop = SourceRegion{0, 3, 64, 48}},
                "multiples of 2"},
        Refusal{"ScaledToNothing", kYuyvSource, {.scaledSize = Dimensions{0, kHeight}}, "0 x 96"},
        Refusal{"FourQuarterTurns", kYuyvSource, {.quarterTurns = 4}, "4 quarter turns"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Each format it converts is checked with its frames above.
TEST(V4l2FrameConverter, DoesNotClaimFormatsItCannotConvert) {
  for (std::uint32_t fourcc : {0u, V4L2_PIX_FMT_H264, V4L2_PIX_FMT_SBGGR8, V4L2_PIX_FMT_YUV422P}) {
    EXPECT_FALSE(FrameConverter::supports(fourcc)) << fourcc;
  }
}

}  // namespace
}  // namespace tempello::capture::v4l2
