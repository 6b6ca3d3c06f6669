/*
 * Drives the camera code through its public device and session interfaces against a fake webcam,
 * then checks what arrived at the fake's controls, buffers and fault list. The first fixture
 * covers formats, ranges and manual values without streaming. The second adds a running session:
 * the test thread pushes YUYV frames into the fake, and converted frames come back through a
 * handler on a dispatch queue, so results are shared under a mutex. A last table test checks the
 * crop and scaling arithmetic without any device.
 */
#include "platform/capture/CaptureSession.h"
#include "platform/capture/WhiteBalanceModel.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "platform/capture/v4l2/V4l2CameraStream.h"
#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tempello::capture::v4l2 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A webcam with MJPEG and YUYV sizes, an H.264 one it cannot read, and the
// controls of a typical USB webcam.
class V4l2CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    webcam.card = "HD Webcam";
    webcam.formats = {
        {.fourcc = V4L2_PIX_FMT_H264, .sizes = {{3840, 2160, {30}}}},
        {.fourcc = V4L2_PIX_FMT_MJPEG, .sizes = {{1280, 720, {30}}, {1920, 1080, {30}}}},
        {.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {30}}, {1920, 1080, {5}}}},
    };
    // Looks up `controls` at each request instead of copying it, so a test can assign another set
    // of controls before it calls open().
    webcam.otherIoctl = [this](unsigned long request, void* argument) { return controls.ioctl(request, argument); };
  }

  // On failure this records the error and returns null, so callers check the pointer before using
  // it.
  std::unique_ptr<V4l2CameraSet> open() {
    auto opened = V4l2CameraSet::open({.path = "/dev/video0", .card = "HD Webcam"});
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message);
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  // Makes one change under the configuration lock. The lock is given back before the status is
  // asserted, because a failed ASSERT returns at once and would leave the device locked. That
  // return leaves only this helper; the test itself goes on.
  static void locked(CaptureDevice& device, auto change) {
    ASSERT_TRUE(device.lockForConfiguration().ok());
    const DeviceStatus status = change();
    device.unlockForConfiguration();
    ASSERT_TRUE(status.ok()) << status.message();
  }

  // Declared before `webcam`, whose initialiser calls add() on it. It owns the fake node, so the
  // reference is valid as long as this member lives.
  FakeV4l2Devices devices;
  FakeV4l2Device& webcam = devices.add("/dev/video0");
  FakeV4l2Controls controls = FakeV4l2Controls::uvcWebcam();
};

TEST_F(V4l2CameraTest, AWebcamIsOneWideLensWithTheFormatsItCanDeliverAndTheRangesOfItsControls) {
  const auto camera = open();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->name(), "HD Webcam (/dev/video0)");
  ASSERT_EQ(camera->devices().size(), 1u);
  const CaptureDevice& device = *camera->devices().front();
  EXPECT_EQ(device.deviceType(), DeviceType::wideAngle);
  std::vector<std::pair<int, double>> sizes;
  for (const CaptureFormat& format : device.formats()) sizes.emplace_back(format.dimensions.width, format.maxFrameRate);
  // Smallest to largest; 1080p in MJPEG at 30 fps rather than YUYV at 5; no H.264.
  EXPECT_THAT(sizes, ElementsAre(std::pair(640, 30.0), std::pair(1280, 30.0), std::pair(1920, 30.0)));
  const CaptureFormat& format = device.formats().back();
  EXPECT_EQ(format.minISO, 100);  // the gain over ISO 100..3200
  EXPECT_EQ(format.maxISO, 3200);
  EXPECT_DOUBLE_EQ(format.minExposureDuration, 3e-4);  // 3..2047 in units of 100 µs
  EXPECT_DOUBLE_EQ(format.maxExposureDuration, 0.2047);

  EXPECT_TRUE(device.isExposureModeSupported(ExposureMode::custom));
  EXPECT_TRUE(device.isExposureModeSupported(ExposureMode::continuousAutoExposure));
  EXPECT_TRUE(device.isFocusModeSupported(FocusMode::locked));
  EXPECT_TRUE(device.isWhiteBalanceModeSupported(WhiteBalanceMode::locked));
  EXPECT_FALSE(device.isExposurePointOfInterestSupported());
  EXPECT_FALSE(device.isFocusPointOfInterestSupported());
  // Equal limits leave a range without width, which is how a missing control shows up here.
  EXPECT_EQ(device.minExposureTargetBias(), device.maxExposureTargetBias()) << "no bias control";
}

TEST_F(V4l2CameraTest, ACameraWithoutFocusOrWhiteBalanceControlsHasNoSuchModes) {
  // Must come before open(), so that the camera finds these controls when it is set up.
  controls = FakeV4l2Controls::yuyvCameraWithoutFocusOrWhiteBalance();
  const auto camera = open();
  ASSERT_NE(camera, nullptr);
  CaptureDevice& device = *camera->devices().front();
  for (FocusMode mode : {FocusMode::locked, FocusMode::autoFocus, FocusMode::continuousAutoFocus}) {
    EXPECT_FALSE(device.isFocusModeSupported(mode));
  }
  EXPECT_FALSE(device.isWhiteBalanceModeSupported(WhiteBalanceMode::locked));
  EXPECT_TRUE(device.isExposureModeSupported(ExposureMode::custom));
  ASSERT_TRUE(device.lockForConfiguration().ok());
  // A mode that is reported as unsupported must also be refused when set anyway, with the lock
  // held, so that the lock cannot be the reason.
  EXPECT_EQ(device.setFocusModeLocked(0.5f).error(), DeviceError::unsupportedMode);
  EXPECT_EQ(device.setWhiteBalanceModeLocked({1, 1, 1}).error(), DeviceError::unsupportedMode);
  device.unlockForConfiguration();
  EXPECT_TRUE(controls.writes().empty()) << "nothing reached the camera";
}

// Each manual value reaches its control in the control's units and reads
// back from the camera as the device model's.
TEST_F(V4l2CameraTest, ManualValuesReachTheControlsAndReadBack) {
  const auto camera = open();
  ASSERT_NE(camera, nullptr);
  CaptureDevice& device = *camera->devices().front();

  // 0.01 s is 100 units of 100 µs. ISO 1650 is the middle of 100..3200, which falls on 127.5 in a
  // gain of 0..255; the control holds integers, so 127 and 128 both pass.
  locked(device, [&] { return device.setExposureModeCustom(0.01, 1650.0f); });
  EXPECT_EQ(controls.value(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
  EXPECT_EQ(controls.value(V4L2_CID_EXPOSURE_ABSOLUTE), 100);
  EXPECT_NEAR(controls.value(V4L2_CID_GAIN), 127.5, 0.51);  // halfway along 100..3200
  EXPECT_EQ(device.exposureMode(), ExposureMode::custom);
  EXPECT_DOUBLE_EQ(device.exposureDuration(), 0.01);
  // One gain step is 3100 / 255, about 12.2 ISO, so the tolerance of about 12.5 allows for the
  // rounding to a whole step.
  EXPECT_NEAR(device.iso(), 1650, 3200.0 / 255);

  locked(device, [&] { return device.setFocusModeLocked(0.0f); });
  EXPECT_EQ(controls.value(V4L2_CID_FOCUS_AUTO), 0);
  EXPECT_EQ(controls.value(V4L2_CID_FOCUS_ABSOLUTE), 250) << "the nearest focus is the control's largest value";
  EXPECT_EQ(device.lensPosition(), 0.0f);

  WhiteBalanceGains warm = device.deviceWhiteBalanceGains({4000, 0});
  // Dividing by the smallest gain makes that one 1 and keeps the ratios, and with them the
  // temperature: 1.8, 0.9 and 1.35 would become 2, 1 and 1.5.
  const float lowest = std::min({warm.red, warm.green, warm.blue});
  warm = {warm.red / lowest, warm.green / lowest, warm.blue / lowest};
  locked(device, [&] { return device.setWhiteBalanceModeLocked(warm); });
  EXPECT_EQ(controls.value(V4L2_CID_AUTO_WHITE_BALANCE), 0);
  EXPECT_NEAR(controls.value(V4L2_CID_WHITE_BALANCE_TEMPERATURE), 4000, 10);
  // Reading back goes through temperature, gains and temperature again, so it gets a wider
  // tolerance than the control's own value.
  EXPECT_NEAR(device.temperatureAndTintValues(device.deviceWhiteBalanceGains()).temperature, 4000, 20);

  // Starts from the manual exposure set above, so this also shows that the camera can be handed
  // back to automatic.
  locked(device, [&] { return device.setExposureMode(ExposureMode::continuousAutoExposure); });
  EXPECT_EQ(controls.value(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);
  EXPECT_EQ(device.exposureMode(), ExposureMode::continuousAutoExposure);
}

TEST_F(V4l2CameraTest, AValueOutsideTheCamerasRangeIsRefusedBeforeItReachesTheCamera) {
  const auto camera = open();
  ASSERT_NE(camera, nullptr);
  CaptureDevice& device = *camera->devices().front();
  ASSERT_TRUE(device.lockForConfiguration().ok());
  // The limits are 0.2047 s and ISO 3200. Each call gives one value only, so the refusal can come
  // from no other. The `locked` helper does not fit here, as it asserts success.
  EXPECT_EQ(device.setExposureModeCustom(0.5, std::nullopt).error(), DeviceError::outOfRange);
  EXPECT_EQ(device.setExposureModeCustom(std::nullopt, 6400.0f).error(), DeviceError::outOfRange);
  device.unlockForConfiguration();
  EXPECT_TRUE(controls.writes().empty());
}

// Frames as the session hands them on: converted to BGRA at the size asked.
struct Received {
  // Guards `frames` and `lost`, which the session's handlers write while the test thread waits for
  // them. Each handler notifies `arrived` after its change.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<imaging::PixelBufferPtr> frames;
  std::optional<std::string> lost;

  // `done` runs with the mutex held, so it may read the members directly but must not lock again.
  // It is checked before the first wait, so something that arrived earlier is not missed. False
  // means the time ran out with the condition still unmet.
  bool waitFor(auto done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, timeout, [&] { return done(); });
  }
};

// A YUYV frame of one colour: limited-range BT.601 grey at `luma`.
std::vector<std::uint8_t> greyYuyv(int width, int height, std::uint8_t luma) {
  // YUYV takes two bytes a pixel, so 640x480 needs 614400. Even bytes are luma and odd ones
  // chroma, where 128 means no colour.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    bytes[i] = luma;
    bytes[i + 1] = 128;
  }
  return bytes;
}

class V4l2CameraStreamTest : public V4l2CameraTest {
 protected:
  // Opens the camera, wires device, output and handlers together and starts the session. The
  // ASSERTs return from this helper only, not from the test that calls it.
  void start(bool portrait) {
    camera = open();
    ASSERT_NE(camera, nullptr);
    CaptureDevice& device = *camera->devices().front();
    locked(device, [&] { return device.setActiveFormat(device.formats().front()); });  // YUYV 640x480
    output.setSampleBufferHandler(
        [this](imaging::PixelBufferPtr frame) {
          std::lock_guard lock(received.mutex);
          received.frames.push_back(std::move(frame));
          received.arrived.notify_all();
        },
        queue);
    output.setDeliverySize(Dimensions{320, 240});
    session.setLostHandler([this](const std::string& why) {
      std::lock_guard lock(received.mutex);
      received.lost = why;
      received.arrived.notify_all();
    });
    session.beginConfiguration();
    ASSERT_TRUE(session.addInput(device));
    ASSERT_TRUE(session.addOutput(output));
    // Set after the output has been added and before the commit, so the orientation is in place
    // when the first frame is converted.
    output.connection()->setPortrait(portrait);
    session.commitConfiguration();
    session.startRunning();
  }

  // Pushes frames until one has been handed on.
  void pushUntilDelivered(std::uint8_t luma) {
    const std::size_t before = received.frames.size();
    // A pushed frame is dropped while the device is not yet streaming or has no buffer queued, so
    // one push is not enough. 200 attempts of 50 ms give up after about 10 seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
      webcam.pushFrame(greyYuyv(640, 480, luma));
      if (received.waitFor([&] { return received.frames.size() > before; }, std::chrono::milliseconds(50))) return;
    }
    ADD_FAILURE() << "no frame was delivered";
  }

  // Members are destroyed in reverse order, so the camera outlives the session that uses its
  // device, and `received` outlives the queue on which its handler runs.
  std::unique_ptr<V4l2CameraSet> camera;
  Received received;
  dispatch::DispatchQueue queue{"videoQueue", dispatch::QoS::userInteractive};
  VideoDataOutput output;
  CaptureSession session;  // last: stops before the rest goes
};

// Both passes share one session. The 640x480 frame has the proportions of 320x240, while portrait
// keeps only a 360x480 region from its middle to fill 240x320.
TEST_F(V4l2CameraStreamTest, FramesArriveConvertedAtTheSizeAskedAndPortraitFramesShowTheMiddle) {
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    start(portrait);
    pushUntilDelivered(180);
    session.stopRunning();
    std::lock_guard lock(received.mutex);
    const imaging::PixelBuffer& frame = *received.frames.back();
    EXPECT_EQ(frame.width(), portrait ? 240 : 320);
    EXPECT_EQ(frame.height(), portrait ? 320 : 240);
    const std::uint8_t* pixel = frame.row(frame.height() / 2) + frame.width() / 2 * 4;
    // Limited-range luma runs from 16 to 235 and is stretched to 0..255: (180 - 16) * 255 / 219
    // rounds to 191. The tolerance of 2 leaves room for the converter's own rounding.
    const int grey = static_cast<int>(std::lround((180 - 16) * 255.0 / 219));
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(pixel[channel], grey, 2) << channel;
    EXPECT_EQ(pixel[3], 255);
    received.frames.clear();
    // The next start() replaces `camera`, which destroys the old device, so the session must let
    // go of it first. Removing the output lets start() add it again.
    session.beginConfiguration();
    session.removeInput(*camera->devices().front());
    session.removeOutput(output);
    session.commitConfiguration();
  }
}

// The frame delivered first makes sure that the stream is running when the device goes, so the
// loss is noticed by a stream at work and not by a failed start.
TEST_F(V4l2CameraStreamTest, AnUnpluggedCameraEndsTheStreamSaysWhyAndRefusesChanges) {
  start(false);
  pushUntilDelivered(100);
  webcam.disappear();
  ASSERT_TRUE(received.waitFor([&] { return received.lost.has_value(); }));
  EXPECT_THAT(*received.lost, HasSubstr("/dev/video0"));
  EXPECT_THAT(*received.lost, HasSubstr("unplugged"));
  CaptureDevice& device = *camera->devices().front();
  const DeviceStatus lock = device.lockForConfiguration();
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error(), DeviceError::cannotLock);
  EXPECT_THAT(lock.message(), HasSubstr("unplugged"));
  session.stopRunning();
  // Checked after stopRunning(), once the stream has been taken down. Buffers must be unmapped
  // even though the device no longer answers, and the empty fault list shows that this happened
  // without misuse.
  EXPECT_EQ(webcam.mappedBuffers(), 0) << "the stream gave its buffers back";
  EXPECT_THAT(devices.faults(), ::testing::IsEmpty());
}

// The crop is in the camera's coordinates. The scaled size applies before the turn, so for an odd
// number of quarter turns it is the delivered size with width and height swapped: 1080x1920
// delivered means 1920x1080 scaled.
TEST(V4l2Framing, TheDeliveredProportionsAreCutFromTheMiddleBeforeTheTurn) {
  struct Case {
    const char* name;
    Dimensions camera, delivered;
    int turns;
    SourceRegion crop;
    Dimensions scaled;
  };
  // In the portrait case the full height of 1080 allows a width of 1080 * 720 / 1280 = 607.5,
  // expected as 608, and (1920 - 608) / 2 = 656 centres it. In the last case 640 wide at 16:9 is
  // 360 high, which leaves (480 - 360) / 2 = 60 rows above.
  const Case cases[] = {
      {"same proportions", {1920, 1080}, {1280, 720}, 0, {0, 0, 1920, 1080}, {1280, 720}},
      {"portrait from a landscape webcam", {1920, 1080}, {720, 1280}, 0, {656, 0, 608, 1080}, {720, 1280}},
      {"a sideways sensor turned upright", {1920, 1080}, {1080, 1920}, 1, {0, 0, 1920, 1080}, {1920, 1080}},
      {"4:3 into 16:9", {640, 480}, {640, 360}, 0, {0, 60, 640, 360}, {640, 360}},
  };
  for (const Case& c : cases) {
    const ConversionOptions options = framingFor(c.camera, c.delivered, c.turns);
    EXPECT_EQ(options.crop, c.crop) << c.name;
    EXPECT_EQ(options.scaledSize, c.scaled) << c.name;
    EXPECT_EQ(options.quarterTurns, c.turns) << c.name;
  }
}

}  // namespace
}  // namespace tempello::capture::v4l2
