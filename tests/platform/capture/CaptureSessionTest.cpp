/*
 * Drives a session fed by a simulated camera and checks which frames reach the output's handler,
 * when, and in what size. The handler runs on the dispatch queue and appends measurements to a
 * vector, while the test thread reads that vector, so both sides take the same mutex. A typical
 * test attaches a lens and the output, notes how many frames are in, waits for more, and examines
 * just those that came after the note. That order matters: the note has to follow the change under
 * test, or older frames would be judged by the new settings.
 */
#include "platform/capture/CaptureSession.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace tempello::capture {
namespace {

using imaging::PixelBufferPtr;

// Plain mean of the three colour bytes, 0 to 255, with the fourth byte of each pixel left out. The
// 3.0 keeps the divisor in floating point. The frame must not be empty, as the divisor would be
// zero.
double meanLuminance(const imaging::PixelBuffer& frame) {
  double sum = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const std::uint8_t* p = frame.row(y) + x * 4;
      sum += p[0] + p[1] + p[2];
    }
  }
  return sum / (3.0 * frame.width() * frame.height());
}

class CameraSessionTest : public ::testing::Test {
 protected:
  // Holds measurements instead of the frame, so recording many frames does not keep their pixel
  // buffers in use.
  struct Received {
    int width, height;
    bool onQueue;
    double luminance;
    bool sessionRunning;
  };

  void SetUp() override {
    output.setSampleBufferHandler(
        [this](PixelBufferPtr frame) {
          // Taken before anything is measured, so count() on the test thread sees a frame only
          // once its entry is complete.
          std::lock_guard lock(mutex);
          // Reading the session from its own frame handler is allowed.
          received.push_back(
              {frame->width(), frame->height(), queue.isCurrent(), meanLuminance(*frame), session.isRunning()});
        },
        queue);
    output.setDeliverySize(Dimensions{160, 120});
  }

  std::size_t count() {
    std::lock_guard lock(mutex);
    return received.size();
  }
  // Waits until `more` frames beyond those counted so far have arrived.
  bool awaitFrames(std::size_t more) {
    // The target is fixed once, before waiting: with 7 frames in, awaitFrames(2) waits for 9. The
    // condition locks the mutex through count(), so the caller must not hold it.
    const std::size_t wanted = count() + more;
    return tempello::testing::runEventsUntil([&] { return count() >= wanted; });
  }
  // Returns a copy, because the handler may append, and so move the vector's storage, while the
  // caller is still looping. `first` must not exceed the number received.
  std::vector<Received> since(std::size_t first) {
    std::lock_guard lock(mutex);
    return {received.begin() + static_cast<std::ptrdiff_t>(first), received.end()};
  }

  // Both ends go in under one configuration. The function returns void because ASSERT_TRUE needs
  // that.
  void attach(CaptureDevice& device) {
    session.beginConfiguration();
    ASSERT_TRUE(session.addInput(device));
    ASSERT_TRUE(session.addOutput(output));
    session.commitConfiguration();
  }

  // At 100 frames a second a frame is due every 10 ms, which keeps the waits short. std::get
  // throws if creation gave something other than a camera.
  std::unique_ptr<SimulatedCamera> camera =
      std::move(std::get<std::unique_ptr<SimulatedCamera>>(SimulatedCamera::create({.framesPerSecond = 100})));
  // Refers to a device reached through `camera`, so it has to be declared after it.
  CaptureDevice& wide = *camera->device(DeviceType::wideAngle);
  dispatch::DispatchQueue queue{"videoQueue", dispatch::QoS::userInteractive};
  VideoDataOutput output;
  std::mutex mutex;
  std::vector<Received> received;
  CaptureSession session;  // last: stops before the rest goes
};

// Works outside any configuration, so each change must show at once. The output goes in first to
// prove that one end alone makes no connection.
TEST_F(CameraSessionTest, TheConnectionExistsWhileAnInputAndTheOutputAreBothIn) {
  EXPECT_EQ(output.connection(), nullptr);
  ASSERT_TRUE(session.addOutput(output));
  EXPECT_EQ(output.connection(), nullptr);
  ASSERT_TRUE(session.canAddInput(wide));
  ASSERT_TRUE(session.addInput(wide));
  EXPECT_NE(output.connection(), nullptr);
  EXPECT_EQ(session.input(), &wide);

  // One input at a time, one output at a time.
  CaptureDevice& telephoto = *camera->device(DeviceType::telephoto);
  // The question and the attempt must agree: what canAddInput denies, addInput has to refuse as
  // well, leaving the first input in place.
  EXPECT_FALSE(session.canAddInput(telephoto));
  EXPECT_FALSE(session.addInput(telephoto));
  VideoDataOutput second;
  EXPECT_FALSE(session.canAddOutput(second));
  EXPECT_FALSE(session.addOutput(second));

  session.removeInput(wide);
  EXPECT_EQ(output.connection(), nullptr);
  EXPECT_EQ(session.input(), nullptr);
}

TEST_F(CameraSessionTest, FramesArriveOnTheGivenQueueScaledAndOrientedAsAsked) {
  // The size is fitted first and turned afterwards. For 1920 x 1440 into 400 x 400 the smaller
  // ratio is 400/1920, giving 400 x 300, and portrait makes that 300 x 400.
  struct Case {
    Dimensions format;
    std::optional<Dimensions> deliverySize;
    bool portrait;
    Dimensions expected;
  };
  const std::vector<Case> cases{
      {{1280, 720}, std::nullopt, false, {1280, 720}},
      {{1280, 720}, Dimensions{320, 240}, false, {320, 180}},  // keeps the format's proportions
      {{1280, 720}, Dimensions{320, 180}, true, {180, 320}},
      {{1920, 1440}, Dimensions{400, 400}, true, {300, 400}},
      {{1920, 1080}, Dimensions{8000, 8000}, false, {1920, 1080}},  // never larger than the format
  };
  // Started while still empty, so this also covers a session that gets its input and output when
  // already running.
  session.startRunning();
  attach(wide);
  for (const auto& c : cases) {
    // Kept in a local because `format` is an iterator into it and is dereferenced further down.
    const auto formats = wide.formats();
    const auto format = std::find_if(formats.begin(), formats.end(),
                                     [&](const CaptureFormat& f) { return f.dimensions == c.format; });
    ASSERT_NE(format, formats.end());
    ASSERT_TRUE(wide.lockForConfiguration().ok());
    // Format, size and orientation change in one configuration, so no frame should show a mixture
    // of two cases.
    session.beginConfiguration();
    ASSERT_TRUE(wide.setActiveFormat(*format).ok());
    wide.unlockForConfiguration();
    output.setDeliverySize(c.deliverySize);
    output.connection()->setPortrait(c.portrait);
    session.commitConfiguration();

    const std::size_t first = count();
    ASSERT_TRUE(awaitFrames(2));
    for (const auto& frame : since(first)) {
      EXPECT_EQ(frame.width, c.expected.width) << c.format.width << "x" << c.format.height;
      EXPECT_EQ(frame.height, c.expected.height) << c.format.width << "x" << c.format.height;
      EXPECT_TRUE(frame.onQueue);
      EXPECT_TRUE(frame.sessionRunning);
    }
  }
}

TEST_F(CameraSessionTest, ChangesInsideAConfigurationWaitForTheCommit) {
  attach(wide);
  session.startRunning();
  ASSERT_TRUE(awaitFrames(1));
  session.beginConfiguration();
  output.setDeliverySize(Dimensions{64, 36});
  output.connection()->setPortrait(true);
  // Noted after the changes but before the commit, so the next two frames show that delivery
  // continues with the old width.
  const std::size_t begun = count();
  ASSERT_TRUE(awaitFrames(2));
  for (const auto& frame : since(begun)) EXPECT_EQ(frame.width, 160) << "still the settings before the configuration";
  session.commitConfiguration();
  const std::size_t committed = count();
  ASSERT_TRUE(awaitFrames(2));
  // 64 x 36 turned to portrait is 36 x 64, so both pending changes must have taken effect
  // together.
  for (const auto& frame : since(committed)) {
    EXPECT_EQ(frame.width, 36);
    EXPECT_EQ(frame.height, 64);
  }
}

TEST_F(CameraSessionTest, NothingArrivesOnceStoppedUntilStartedAgain) {
  attach(wide);
  EXPECT_FALSE(session.isRunning());
  session.startRunning();
  EXPECT_TRUE(session.isRunning());
  ASSERT_TRUE(awaitFrames(3));
  session.stopRunning();
  EXPECT_FALSE(session.isRunning());
  const std::size_t atStop = count();
  // Several frame periods: a delivery that went on would show here.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Lets work already on the queue finish before the final count, so a late frame could not slip
  // past the check.
  queue.drain();
  EXPECT_EQ(count(), atStop);
  // Nothing is attached again: stopping must leave the input and output in the session.
  session.startRunning();
  EXPECT_TRUE(awaitFrames(2));
}

TEST_F(CameraSessionTest, SwitchingTheInputWhileRunningDeliversTheNewLensFrames) {
  // The telephoto is set so dark that its frames cannot be taken for the wide angle's.
  CaptureDevice& telephoto = *camera->device(DeviceType::telephoto);
  ASSERT_TRUE(telephoto.lockForConfiguration().ok());
  const CaptureFormat format = telephoto.activeFormat();
  // Shortest exposure with lowest ISO gives the darkest picture the format allows.
  ASSERT_TRUE(telephoto.setExposureModeCustom(format.minExposureDuration, format.minISO).ok());
  telephoto.unlockForConfiguration();

  attach(wide);
  session.startRunning();
  ASSERT_TRUE(awaitFrames(2));
  for (const auto& frame : since(0)) EXPECT_GT(frame.luminance, 20);

  // Only one input fits at a time, so the old lens has to leave before the new one enters. One
  // configuration spans both steps, and the session must still be running afterwards without a new
  // start.
  session.beginConfiguration();
  session.removeInput(wide);
  ASSERT_TRUE(session.addInput(telephoto));
  session.commitConfiguration();
  const std::size_t switched = count();
  ASSERT_TRUE(awaitFrames(3));
  EXPECT_TRUE(session.isRunning());
  for (const auto& frame : since(switched)) EXPECT_LT(frame.luminance, 1);
}

}  // namespace
}  // namespace tempello::capture
