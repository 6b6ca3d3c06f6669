#include "platform/capture/v4l2/V4l2Discovery.h"
#include "platform/capture/v4l2/V4l2Node.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tempello::capture::v4l2 {
namespace {

std::vector<std::string> pathsOf(const std::vector<V4l2DeviceInfo>& cameras) {
  std::vector<std::string> paths;
  for (const V4l2DeviceInfo& camera : cameras) paths.push_back(camera.path);
  return paths;
}

TEST(V4l2Discovery, FindsStreamingCaptureNodesByNodeNumberAndClosesThem) {
  FakeV4l2Devices devices;
  FakeV4l2Device& second = devices.add("/dev/video10");
  second.card = "USB Capture";
  FakeV4l2Device& webcam = devices.add("/dev/video0");
  webcam.card = "HD Webcam\n";
  webcam.driver = "uvcvideo";
  webcam.busInfo = "usb-0000:00:14.0-2";
  FakeV4l2Device& metadata = devices.addMetadataNode("/dev/video1");
  FakeV4l2Device& planar = devices.add("/dev/video2");
  planar.deviceCaps = V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING;

  const V4l2Discovery found = discoverCaptureNodes();

  EXPECT_EQ(pathsOf(found.cameras), (std::vector<std::string>{"/dev/video0", "/dev/video2", "/dev/video10"}));
  ASSERT_EQ(found.cameras.size(), 3u);
  EXPECT_EQ(found.cameras[0].card, "HD Webcam\\n");  // driver text made safe to print
  EXPECT_EQ(found.cameras[0].driver, "uvcvideo");
  EXPECT_EQ(found.cameras[0].busInfo, "usb-0000:00:14.0-2");
  EXPECT_FALSE(found.cameras[0].multiplanar);
  EXPECT_TRUE(found.cameras[1].multiplanar);
  EXPECT_EQ(found.cameras[2].card, "USB Capture");
  EXPECT_TRUE(found.unopenable.empty());
  for (const FakeV4l2Device* node : {&second, &webcam, &metadata, &planar}) EXPECT_EQ(node->openFiles(), 0);
  EXPECT_TRUE(devices.faults().empty());
}

TEST(V4l2Discovery, LeavesOutNodesThatDoNotCaptureVideoByStreaming) {
  const std::uint32_t notCameras[] = {
      V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING,
      V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE,  // no streaming
      V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING,
      V4L2_CAP_VIDEO_M2M | V4L2_CAP_STREAMING,
  };
  for (const std::uint32_t caps : notCameras) {
    SCOPED_TRACE(caps);
    FakeV4l2Devices devices;
    devices.add("/dev/video0").deviceCaps = caps;
    devices.add("/dev/video1");
    EXPECT_EQ(pathsOf(discoverCaptureNodes().cameras), std::vector<std::string>{"/dev/video1"});
  }
}

TEST(V4l2Discovery, ReportsNodesThatCannotBeOpenedWithTheReason) {
  struct Case {
    int error;
    const char* message;  // nullptr: the node has gone, nothing to report
  };
  const Case cases[] = {
      {EACCES, "The camera /dev/video0 cannot be opened: permission denied (add yourself to the video group)"},
      {EBUSY, "The camera /dev/video0 is in use by another program"},
      {EIO, "The camera /dev/video0 cannot be opened: input/output error"},
      {ENODEV, nullptr},
      {ENOENT, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    FakeV4l2Devices devices;
    devices.add("/dev/video0").refuseOpenWith = test.error;
    devices.add("/dev/video1");

    const V4l2Discovery found = discoverCaptureNodes();

    EXPECT_EQ(pathsOf(found.cameras), std::vector<std::string>{"/dev/video1"});
    if (!test.message) {
      EXPECT_TRUE(found.unopenable.empty());
      continue;
    }
    ASSERT_EQ(found.unopenable.size(), 1u);
    EXPECT_EQ(found.unopenable[0].path, "/dev/video0");
    EXPECT_EQ(found.unopenable[0].error.code, test.error);
    EXPECT_EQ(found.unopenable[0].error.message, test.message);
  }
}

TEST(V4l2Node, ClosesItsFileOnceWhenMovedAndDestroyed) {
  FakeV4l2Devices devices;
  FakeV4l2Device& webcam = devices.add("/dev/video0");
  {
    auto opened = V4l2Node::open("/dev/video0");
    ASSERT_TRUE(opened.ok());
    V4l2Node node = std::move(opened).value();
    V4l2Node other = std::move(node);
    EXPECT_EQ(webcam.openFiles(), 1);
    auto second = V4l2Node::open("/dev/video0");
    ASSERT_TRUE(second.ok());
    other = std::move(second).value();  // closes the first
    EXPECT_EQ(webcam.openFiles(), 1);
    EXPECT_EQ(other.path(), "/dev/video0");
  }
  EXPECT_EQ(webcam.openFiles(), 0);
  EXPECT_TRUE(devices.faults().empty());  // no descriptor closed twice
}

}  // namespace
}  // namespace tempello::capture::v4l2
