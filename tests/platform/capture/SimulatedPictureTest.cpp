#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/capture/sim/VideoFileScene.h"
#include "tests/platform/capture/TestClip.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tempello::capture {
namespace {

using imaging::PixelBuffer;
using imaging::PixelBufferPtr;

struct ChannelMeans {
  double blue = 0, green = 0, red = 0;
  double luminance() const { return (blue + green + red) / 3; }
};

ChannelMeans means(const PixelBuffer& frame) {
  ChannelMeans sum;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const std::uint8_t* p = frame.row(y) + x * 4;
      sum.blue += p[0];
      sum.green += p[1];
      sum.red += p[2];
    }
  }
  const double count = static_cast<double>(frame.width()) * frame.height();
  return {sum.blue / count, sum.green / count, sum.red / count};
}

// Sum of squared differences between neighbours: high when the picture is sharp.
double gradientEnergy(const PixelBuffer& frame) {
  double energy = 0;
  for (int y = 0; y + 1 < frame.height(); ++y) {
    for (int x = 0; x + 1 < frame.width(); ++x) {
      const std::uint8_t* p = frame.row(y) + x * 4;
      const std::uint8_t* right = p + 4;
      const std::uint8_t* below = frame.row(y + 1) + x * 4;
      for (int c = 0; c < 3; ++c) {
        energy += (p[c] - right[c]) * (p[c] - right[c]) + (p[c] - below[c]) * (p[c] - below[c]);
      }
    }
  }
  return energy;
}

// The pixels of `inner` equal those of `outer` in the rectangle starting at (left, top).
bool sameAs(const PixelBuffer& inner, const PixelBuffer& outer, int left, int top) {
  for (int y = 0; y < inner.height(); ++y) {
    if (std::memcmp(inner.row(y), outer.row(top + y) + left * 4, static_cast<std::size_t>(inner.width()) * 4) != 0) {
      return false;
    }
  }
  return true;
}

class SimulatedCameraPicture : public ::testing::Test {
 protected:
  // Changes the wide angle under a lock, failing the test when refused.
  template <typename Change>
  void configure(Change&& change) {
    ASSERT_TRUE(device.lockForConfiguration().ok());
    const DeviceStatus status = change(device);
    device.unlockForConfiguration();
    ASSERT_TRUE(status.ok()) << status.message();
  }

  PixelBufferPtr read(SimulatedSensor& lens, int width = 160, int height = 120) {
    auto frame = PixelBuffer::create(width, height);
    EXPECT_TRUE(lens.readFrame(kMoment, *frame));
    return frame;
  }
  PixelBufferPtr read() { return read(sensor); }

  static constexpr double kMoment = 3.0;
  std::unique_ptr<SimulatedCamera> camera =
      std::move(std::get<std::unique_ptr<SimulatedCamera>>(SimulatedCamera::create({})));
  CaptureDevice& device = *camera->device(DeviceType::wideAngle);
  SimulatedSensor& sensor = *camera->sensor(DeviceType::wideAngle);
};

TEST_F(SimulatedCameraPicture, BrightnessFollowsIsoTimesExposureDuration) {
  struct Exposure {
    float iso;
    double seconds;
  };
  // Rising ISO × seconds, in a range where little of the picture clips.
  const std::vector<Exposure> rising{{50, 1.0 / 100}, {100, 1.0 / 100}, {100, 1.0 / 50}, {150, 1.0 / 50}};
  double previous = -1;
  for (const auto& exposure : rising) {
    configure([&](CaptureDevice& d) { return d.setExposureModeCustom(exposure.seconds, exposure.iso); });
    const double luminance = means(*read()).luminance();
    EXPECT_GT(luminance, previous * 1.2) << exposure.iso << " ISO, " << exposure.seconds << " s";
    previous = luminance;
  }
  // The same product gives the same brightness, whichever way it is made up.
  configure([](CaptureDevice& d) { return d.setExposureModeCustom(1.0 / 100, 200.0f); });
  const double fastAndSensitive = means(*read()).luminance();
  configure([](CaptureDevice& d) { return d.setExposureModeCustom(1.0 / 50, 100.0f); });
  EXPECT_NEAR(means(*read()).luminance(), fastAndSensitive, fastAndSensitive * 0.03);
}

TEST_F(SimulatedCameraPicture, TheBiasBrightensTheAutomaticExposure) {
  double previous = -1;
  for (float bias : {-2.0f, -1.0f, 0.0f, 1.0f}) {
    configure([&](CaptureDevice& d) { return d.setExposureTargetBias(bias); });
    EXPECT_EQ(device.exposureMode(), ExposureMode::continuousAutoExposure);
    const double luminance = means(*read()).luminance();
    EXPECT_GT(luminance, previous * 1.2) << "bias " << bias;
    previous = luminance;
  }
}

TEST_F(SimulatedCameraPicture, SharpnessFallsAsTheLensMovesAwayFromTheSceneDistance) {
  const float sharp = SimulatedSensor::kSceneFocusDistance;
  double previous = 0;
  // From far off towards the scene's distance, from either side.
  for (const auto& positions : {std::vector<float>{0.0f, 0.25f, 0.45f, sharp}, std::vector<float>{1.0f, 0.8f, sharp}}) {
    previous = 0;
    for (float position : positions) {
      configure([&](CaptureDevice& d) { return d.setFocusModeLocked(position); });
      const double energy = gradientEnergy(*read());
      EXPECT_GT(energy, previous * 1.2) << "lens position " << position;
      previous = energy;
    }
  }
}

TEST_F(SimulatedCameraPicture, WhiteBalanceGainsSetTheRedToBlueBalance) {
  auto redOverBlue = [&](float kelvin) {
    const WhiteBalanceGains gains = device.deviceWhiteBalanceGains({kelvin, 0});
    configure([&](CaptureDevice& d) { return d.setWhiteBalanceModeLocked(gains); });
    const ChannelMeans m = means(*read());
    return m.red / m.blue;
  };
  // Gains for a warmer light than the scene's cool the picture; for a cooler one, warm it.
  const double warmLight = redOverBlue(3000), sceneLight = redOverBlue(5500), coolLight = redOverBlue(8000);
  EXPECT_LT(warmLight * 1.2, sceneLight);
  EXPECT_LT(sceneLight * 1.1, coolLight);
}

TEST_F(SimulatedCameraPicture, TheLensesFrameTheSameSceneWiderAndNarrower) {
  SimulatedSensor& telephoto = *camera->sensor(DeviceType::telephoto);
  SimulatedSensor& ultraWide = *camera->sensor(DeviceType::ultraWide);
  // The telephoto's whole frame is the middle of a wide frame twice the size...
  EXPECT_TRUE(sameAs(*read(telephoto, 160, 120), *read(sensor, 320, 240), 80, 60));
  // ...and the wide angle's whole frame is the middle of the ultra wide's.
  EXPECT_TRUE(sameAs(*read(sensor, 80, 60), *read(ultraWide, 160, 120), 40, 30));
  EXPECT_FALSE(sameAs(*read(sensor, 80, 60), *read(sensor, 160, 120), 40, 30)) << "the check can tell frames apart";
}

TEST_F(SimulatedCameraPicture, TheTelephotoIsTheWideAnglesCentreEnlarged) {
  // Same frame size: each telephoto pixel shows about what the wide angle's
  // pixel at half the distance from the centre shows.
  const PixelBufferPtr tele = read(*camera->sensor(DeviceType::telephoto), 320, 240);
  const PixelBufferPtr wide = read(sensor, 320, 240);
  double difference = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* t = tele->row(y) + x * 4;
      const std::uint8_t* w = wide->row(60 + y / 2) + (80 + x / 2) * 4;
      for (int c = 0; c < 3; ++c) difference += std::abs(t[c] - w[c]);
    }
  }
  const double meanDifference = difference / (320 * 240 * 3);
  EXPECT_LT(meanDifference, 6) << "per channel, of 255";
  // The check can tell a shifted picture apart.
  double shifted = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      for (int c = 0; c < 3; ++c) shifted += std::abs(tele->row(y)[x * 4 + c] - wide->row(y)[x * 4 + c]);
    }
  }
  EXPECT_GT(shifted / (320 * 240 * 3), meanDifference * 3);
}

TEST_F(SimulatedCameraPicture, BeyondTheScenesEdgesTheUltraWideShowsItsMirrorImage) {
  // At 160 × 120 the ultra wide's middle 80 × 60 is the whole scene; the border
  // around it reflects the scene at its edges.
  const PixelBufferPtr frame = read(*camera->sensor(DeviceType::ultraWide), 160, 120);
  auto pixel = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(frame->row(y))[x]; };
  int mismatches = 0;
  for (int y = 30; y < 90; ++y) {
    for (int k = 0; k < 40; ++k) {
      mismatches += pixel(39 - k, y) != pixel(40 + k, y);    // left edge
      mismatches += pixel(120 + k, y) != pixel(119 - k, y);  // right edge
    }
  }
  for (int x = 0; x < 160; ++x) {
    for (int k = 0; k < 30; ++k) {
      mismatches += pixel(x, 29 - k) != pixel(x, 30 + k);   // top edge
      mismatches += pixel(x, 90 + k) != pixel(x, 89 - k);   // bottom edge
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(SimulatedCameraPicture, LongExposuresStreakTheMovingLights) {
  // Same ISO × seconds, different shutter: the car lights on the road spread
  // into trails and light more of it.
  auto litRoadPixels = [&](float iso) {
    const double seconds = SimulatedSensor::kReferenceExposure / iso;
    configure([&](CaptureDevice& d) { return d.setExposureModeCustom(seconds, iso); });
    const PixelBufferPtr frame = read(sensor, 320, 240);
    int lit = 0;
    for (int y = frame->height() * 3 / 4; y < frame->height() * 17 / 20; ++y) {
      for (int x = 0; x < frame->width(); ++x) lit += frame->row(y)[x * 4 + 2] > 200;
    }
    return lit;
  };
  const float slowest = device.activeFormat().minISO, fastest = device.activeFormat().maxISO;
  EXPECT_GT(litRoadPixels(slowest), litRoadPixels(fastest) * 3 / 2);
}

// The automatic exposure keeps the shutter open for the whole frame interval,
// so moving lights leave unbroken trails across the frames of a stack; ISO
// makes up the rest, so the picture is as bright at any frame rate.
// The means over a band along one edge of the frame, a quarter of it deep.
ChannelMeans edgeBand(const PixelBuffer& frame, char edge) {
  const bool across = edge == 't' || edge == 'b';
  const int depth = (across ? frame.height() : frame.width()) / 4;
  const int left = edge == 'r' ? frame.width() - depth : 0, top = edge == 'b' ? frame.height() - depth : 0;
  auto band = PixelBuffer::create(across ? frame.width() : depth, across ? depth : frame.height());
  for (int y = 0; y < band->height(); ++y) {
    std::memcpy(band->row(y), frame.row(top + y) + left * 4, static_cast<std::size_t>(band->width()) * 4);
  }
  return means(*band);
}

TEST_F(SimulatedCameraPicture, ATurnedDeviceSeesTheSceneTurnedTheOtherWay) {
  // The edge of a portrait frame the sky lies along, and the opposite one.
  struct Case {
    DeviceOrientation orientation;
    char sky, ground;
  };
  const Case cases[] = {
      {DeviceOrientation::portrait, 't', 'b'},           {DeviceOrientation::landscapeLeft, 'r', 'l'},
      {DeviceOrientation::portraitUpsideDown, 'b', 't'}, {DeviceOrientation::landscapeRight, 'l', 'r'},
      {DeviceOrientation::faceUp, 't', 'b'},
  };
  for (const Case& c : cases) {
    camera->setDeviceOrientation(c.orientation);
    EXPECT_EQ(camera->deviceOrientation(), c.orientation);
    for (SimulatedSensor* lens : {&sensor, camera->sensor(DeviceType::ultraWide), camera->sensor(DeviceType::telephoto)}) {
      const PixelBufferPtr frame = read(*lens, 90, 160);
      const ChannelMeans sky = edgeBand(*frame, c.sky), ground = edgeBand(*frame, c.ground);
      EXPECT_GT(sky.luminance(), ground.luminance() + 10) << static_cast<int>(c.orientation);
      EXPECT_GT(sky.blue, ground.blue + 10) << static_cast<int>(c.orientation);
    }
  }
  // Left and right are the same picture, half a turn apart.
  camera->setDeviceOrientation(DeviceOrientation::landscapeLeft);
  const PixelBufferPtr left = read(sensor, 90, 160);
  camera->setDeviceOrientation(DeviceOrientation::landscapeRight);
  const PixelBufferPtr right = read(sensor, 90, 160);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 90; ++x) {
      ASSERT_EQ(std::memcmp(left->row(y) + x * 4, right->row(159 - y) + (89 - x) * 4, 4), 0) << x << ", " << y;
    }
  }
}

TEST(SimulatedCameraAutoExposure, TheShutterFollowsTheFrameRateAndTheBrightnessStays) {
  auto cameraAt = [](double framesPerSecond) {
    auto made = SimulatedCamera::create({.framesPerSecond = framesPerSecond});
    return std::move(std::get<std::unique_ptr<SimulatedCamera>>(made));
  };
  const auto reference = cameraAt(30);
  for (double framesPerSecond : {30.0, 24.0, 5.0}) {
    const auto camera = cameraAt(framesPerSecond);
    for (DeviceType lens : {DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto}) {
      CaptureDevice& device = *camera->device(lens);
      EXPECT_DOUBLE_EQ(device.exposureDuration(), 1 / framesPerSecond) << framesPerSecond << " fps";
      EXPECT_NEAR(device.iso() * device.exposureDuration(), SimulatedSensor::kReferenceExposure, 1e-6);
      auto frame = PixelBuffer::create(160, 120), expected = PixelBuffer::create(160, 120);
      ASSERT_TRUE(camera->sensor(lens)->readFrame(3.0, *frame));
      ASSERT_TRUE(reference->sensor(lens)->readFrame(3.0, *expected));
      const double luminance = means(*frame).luminance(), expectedLuminance = means(*expected).luminance();
      EXPECT_NEAR(luminance, expectedLuminance, expectedLuminance * 0.03) << framesPerSecond << " fps";
    }
  }
}

TEST(SimulatedCameraVideoScene, TheWideAngleSeesTheReplayedVideoAsItIs) {
  QTemporaryDir dir;
  const std::filesystem::path clip = makeTestClip(dir);
  auto made = SimulatedCamera::create({.sceneVideo = clip});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SimulatedCamera>>(made));
  SimulatedSensor& wide = *std::get<std::unique_ptr<SimulatedCamera>>(made)->sensor(DeviceType::wideAngle);
  VideoFileScene reference(clip);
  // Automatic exposure and white balance and a focused lens leave the picture untouched.
  for (double seconds : {0.0, 0.55}) {
    auto seen = PixelBuffer::create(128, 96), expected = PixelBuffer::create(128, 96);
    ASSERT_TRUE(wide.readFrame(seconds, *seen));
    ASSERT_TRUE(reference.render(seconds, *expected));
    EXPECT_TRUE(sameAs(*seen, *expected, 0, 0)) << seconds << " s";
  }
}

}  // namespace
}  // namespace tempello::capture
