// Which camera a run gets, over fake V4L2 devices.
#include "cli/CameraChoice.h"
#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tempello::cli {
namespace {

using ::testing::HasSubstr;
using namespace capture::v4l2;

class CameraChoiceTest : public ::testing::Test {
 protected:
  FakeV4l2Device& webcam(const std::string& path, const std::string& card) {
    FakeV4l2Device& node = devices.add(path);
    node.card = card;
    node.formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {30}}}}};
    node.otherIoctl = [this](unsigned long request, void* argument) { return controls.ioctl(request, argument); };
    return node;
  }

  static std::variant<OpenedCamera, CameraFailure> open(const std::string& flag) {
    return openCamera(std::get<CameraChoice>(parseCameraChoice(flag)), 30);
  }

  FakeV4l2Devices devices;
  FakeV4l2Controls controls = FakeV4l2Controls::uvcWebcam();
};

TEST_F(CameraChoiceTest, AutoTakesTheFirstRealCameraAndSaysWhich) {
  devices.addMetadataNode("/dev/video0");
  webcam("/dev/video1", "Desk Webcam");
  webcam("/dev/video2", "Rig Camera");
  auto opened = open("auto");
  ASSERT_TRUE(std::holds_alternative<OpenedCamera>(opened));
  const OpenedCamera& camera = std::get<OpenedCamera>(opened);
  EXPECT_EQ(camera.camera->name(), "Desk Webcam (/dev/video1)");
  EXPECT_EQ(camera.note, "Camera: Desk Webcam (/dev/video1)");

  auto chosen = open("v4l2:/dev/video2");
  ASSERT_TRUE(std::holds_alternative<OpenedCamera>(chosen));
  EXPECT_EQ(std::get<OpenedCamera>(chosen).camera->name(), "Rig Camera (/dev/video2)");
  EXPECT_EQ(std::get<OpenedCamera>(chosen).note, std::nullopt) << "asked for by name: nothing to say";
}

TEST_F(CameraChoiceTest, ACameraThatCannotBeOpenedIsSaidWhyAndAutoFallsBackToTheSimulatedOne) {
  webcam("/dev/video0", "Busy Webcam").refuseOpenWith = EBUSY;
  auto automatic = open("auto");
  ASSERT_TRUE(std::holds_alternative<OpenedCamera>(automatic));
  EXPECT_EQ(std::get<OpenedCamera>(automatic).camera->name(), "the simulated camera");
  EXPECT_THAT(*std::get<OpenedCamera>(automatic).note, HasSubstr("in use by another program"));

  for (const char* flag : {"v4l2", "v4l2:/dev/video0"}) {
    auto refused = open(flag);
    ASSERT_TRUE(std::holds_alternative<CameraFailure>(refused)) << flag;
    EXPECT_EQ(std::get<CameraFailure>(refused).exitStatus, 1) << flag;
    EXPECT_THAT(std::get<CameraFailure>(refused).message, HasSubstr("in use by another program")) << flag;
  }
  auto missing = open("v4l2:/dev/video9");
  ASSERT_TRUE(std::holds_alternative<CameraFailure>(missing));
  EXPECT_EQ(std::get<CameraFailure>(missing).message, "/dev/video9 is not a V4L2 camera");
}

}  // namespace
}  // namespace tempello::cli
