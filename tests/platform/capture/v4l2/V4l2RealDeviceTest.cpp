// The first real camera of the machine, when it has one: opened, streamed
// and converted as a capture would. Machines without a camera skip it.
#include "platform/capture/CaptureSession.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "platform/capture/v4l2/V4l2Discovery.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tempello::capture::v4l2 {
namespace {

TEST(V4l2RealDevice, TheFirstCameraDeliversFramesOfItsSmallestFormat) {
  const V4l2Discovery found = discoverCaptureNodes();
  if (found.cameras.empty()) GTEST_SKIP() << "no V4L2 camera on this machine";
  auto opened = V4l2CameraSet::open(found.cameras.front());
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  CaptureDevice& device = *opened.value()->devices().front();
  ASSERT_TRUE(device.lockForConfiguration().ok());
  ASSERT_TRUE(device.setActiveFormat(device.formats().front()).ok());
  device.unlockForConfiguration();

  std::mutex mutex;
  std::condition_variable arrived;
  imaging::PixelBufferPtr frame;
  std::optional<std::string> lost;
  dispatch::DispatchQueue queue{"videoQueue", dispatch::QoS::userInteractive};
  VideoDataOutput output;
  output.setSampleBufferHandler(
      [&](imaging::PixelBufferPtr delivered) {
        std::lock_guard lock(mutex);
        frame = std::move(delivered);
        arrived.notify_all();
      },
      queue);
  CaptureSession session;
  session.setLostHandler([&](const std::string& why) {
    std::lock_guard lock(mutex);
    lost = why;
    arrived.notify_all();
  });
  ASSERT_TRUE(session.addInput(device));
  ASSERT_TRUE(session.addOutput(output));
  session.startRunning();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frame != nullptr || lost; }));
    ASSERT_FALSE(lost) << *lost;
    const Dimensions size = device.formats().front().dimensions;
    EXPECT_EQ(frame->width(), size.width);
    EXPECT_EQ(frame->height(), size.height);
  }
  session.stopRunning();
}

}  // namespace
}  // namespace tempello::capture::v4l2
