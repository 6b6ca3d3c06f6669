#include "app/engine/BackCameraSession.h"
#include "app/engine/FormatChoice.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tempello {
namespace {

using capture::CaptureFormat;
using capture::DeviceType;
using capture::Dimensions;
using Lens = ActiveBackCamera;

std::unique_ptr<capture::SimulatedCamera> simulatedCamera(std::vector<DeviceType> lenses) {
  auto made = capture::SimulatedCamera::create({.lenses = std::move(lenses), .framesPerSecond = 60});
  return std::move(std::get<std::unique_ptr<capture::SimulatedCamera>>(made));
}

// A running session over a simulated camera, delivering small frames.
class SessionFixture {
 public:
  explicit SessionFixture(std::vector<DeviceType> lenses) : camera(simulatedCamera(std::move(lenses))) {
    session = std::make_unique<BackCameraSession>(camera->devices());
    session->setDeliverySize(Dimensions{160, 120});
    session->setFrameHandler([this](imaging::PixelBufferPtr frame) {
      lastWidth = frame->width();
      lastHeight = frame->height();
      ++frames;
    });
    session->startSession();
    session->waitUntilConfigured();
  }
  bool awaitFrames(int more) {
    const int wanted = frames + more;
    return tempello::testing::runEventsUntil([&] { return frames >= wanted; });
  }

  std::unique_ptr<capture::SimulatedCamera> camera;
  std::unique_ptr<BackCameraSession> session;
  std::atomic<int> frames = 0;
  std::atomic<int> lastWidth = 0;
  std::atomic<int> lastHeight = 0;
};

TEST(BackCameraSession, TheLensSwitchVisitsOnlyTheLensesTheDeviceHas) {
  struct Case {
    std::vector<DeviceType> present;
    std::vector<Lens> available;
    std::vector<Lens> taps;  // lens in use after each tap
  };
  const Case cases[] = {
      {{DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto},
       {Lens::wideAngle, Lens::ultraWideAngle, Lens::telefoto},
       {Lens::ultraWideAngle, Lens::telefoto, Lens::wideAngle, Lens::ultraWideAngle}},
      {{DeviceType::telephoto, DeviceType::wideAngle},  // listed out of order by the camera
       {Lens::wideAngle, Lens::telefoto},
       {Lens::telefoto, Lens::wideAngle, Lens::telefoto}},
      {{DeviceType::wideAngle, DeviceType::ultraWide},
       {Lens::wideAngle, Lens::ultraWideAngle},
       {Lens::ultraWideAngle, Lens::wideAngle, Lens::ultraWideAngle}},
      // Only the wide angle: the switch never selects a lens that is not there.
      {{DeviceType::wideAngle}, {Lens::wideAngle}, {Lens::wideAngle, Lens::wideAngle}},
  };
  const std::map<Lens, DeviceType> deviceOf{
      {Lens::wideAngle, DeviceType::wideAngle}, {Lens::ultraWideAngle, DeviceType::ultraWide},
      {Lens::telefoto, DeviceType::telephoto}};
  for (const Case& c : cases) {
    SessionFixture fixture(c.present);
    BackCameraSession& session = *fixture.session;
    EXPECT_EQ(session.availableDeviceEnum(), c.available);
    EXPECT_EQ(session.activeBackCamera(), Lens::wideAngle);
    for (std::size_t tap = 0; tap < c.taps.size(); ++tap) {
      EXPECT_EQ(session.didTapSwitchCamera(), c.taps[tap]) << "tap " << tap;
      session.waitUntilConfigured();
      EXPECT_EQ(session.activeBackCamera(), c.taps[tap]);
      ASSERT_NE(session.videoDevice(), nullptr);
      EXPECT_EQ(session.videoDevice()->deviceType(), deviceOf.at(c.taps[tap]));
      EXPECT_TRUE(session.isRunning());
    }
    EXPECT_TRUE(fixture.awaitFrames(2));  // still delivering after the switches
  }
}

TEST(FormatChoice, FullResolutionTakesTheLastFormatAndCine4KTheFirstExactUHD) {
  auto format = [](int width, int height, double rate) {
    return CaptureFormat{Dimensions{width, height}, 50, 3200, 1e-4, 1, rate};
  };
  const std::vector<CaptureFormat> formats{format(1920, 1080, 60), format(3840, 2160, 30), format(3840, 2160, 24),
                                           format(4032, 3024, 30), format(1280, 720, 120)};
  // The last entry, even though it is not the largest.
  EXPECT_EQ(formatFor(formats, false), formats.back());
  // Of two 3840 × 2160 formats the earlier wins.
  EXPECT_EQ(formatFor(formats, true), formats[1]);
  // Near misses do not count; without an exact one the device keeps its format.
  EXPECT_EQ(formatFor({format(3840, 2180, 30), format(4096, 2160, 30)}, true), std::nullopt);
  EXPECT_EQ(formatFor({}, false), std::nullopt);
}

TEST(BackCameraSession, ToggleTwiceReturnsToFullResolutionAndKeepsRunning) {
  SessionFixture fixture({DeviceType::wideAngle, DeviceType::telephoto});
  BackCameraSession& session = *fixture.session;
  auto active = [&] { return session.videoDevice()->activeFormat().dimensions; };
  EXPECT_EQ(active(), (Dimensions{4032, 3024}));
  EXPECT_FALSE(session.is4k());

  EXPECT_EQ(session.beginFormatToggle(), VideoFormaSelected::cine4k);
  EXPECT_TRUE(session.isFormatTogglePending());
  // While the format change holds the session open the lens stays.
  EXPECT_EQ(session.didTapSwitchCamera(), Lens::wideAngle);
  session.finishFormatToggle();
  session.waitUntilConfigured();
  EXPECT_TRUE(session.is4k());
  EXPECT_EQ(session.videoFormatSelected(), VideoFormaSelected::cine4k);
  EXPECT_EQ(active(), (Dimensions{3840, 2160}));
  ASSERT_TRUE(fixture.awaitFrames(2));
  EXPECT_EQ(fixture.lastWidth * 16, fixture.lastHeight * 9);  // portrait 16:9

  EXPECT_EQ(session.beginFormatToggle(), VideoFormaSelected::fullRes);
  session.finishFormatToggle();
  session.waitUntilConfigured();
  EXPECT_FALSE(session.is4k());
  EXPECT_EQ(session.videoFormatSelected(), VideoFormaSelected::fullRes);
  EXPECT_EQ(active(), (Dimensions{4032, 3024}));
  EXPECT_TRUE(session.isRunning());
  ASSERT_TRUE(fixture.awaitFrames(2));
  EXPECT_EQ(fixture.lastWidth * 4, fixture.lastHeight * 3);  // portrait 4:3

  // A lens switch after the change keeps the chosen format on the new lens.
  EXPECT_EQ(session.beginFormatToggle(), VideoFormaSelected::cine4k);
  session.finishFormatToggle();
  EXPECT_EQ(session.didTapSwitchCamera(), Lens::telefoto);
  session.waitUntilConfigured();
  EXPECT_EQ(active(), (Dimensions{3840, 2160}));
}

}  // namespace
}  // namespace tempello
