// The camera screen over a real camera that is unplugged and plugged in
// again, played by a fake V4L2 webcam.
#include "app/camera/HVCameraNoticeView.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "tests/app/camera/CameraScreenFixture.h"
#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"
#include "tests/support/EventLoop.h"

#include <atomic>
#include <thread>

namespace tempello::testing {
namespace {

using namespace capture::v4l2;

class CameraNoticeTest : public CameraScreenFixture {
 protected:
  // The camera closes its device before the fake devices go.
  ~CameraNoticeTest() override {
    screen.reset();
    camera.reset();
    stopSending();
  }

  FakeV4l2Device& plugIn() {
    FakeV4l2Device& node = devices.add("/dev/video0");
    node.card = "Desk Webcam";
    node.formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{320, 240, {30}}}}};
    node.otherIoctl = [this](unsigned long request, void* argument) { return controls.ioctl(request, argument); };
    sending = true;
    sender = std::thread([this, &node] {
      const std::vector<std::uint8_t> frame(320 * 240 * 2, 128);
      while (sending) {
        node.pushFrame(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
      }
    });
    return node;
  }
  void stopSending() {
    sending = false;
    if (sender.joinable()) sender.join();
  }

  FakeV4l2Devices devices;
  FakeV4l2Controls controls = FakeV4l2Controls::uvcWebcam();
  std::atomic<bool> sending = false;
  std::thread sender;
};

TEST_F(CameraNoticeTest, AnUnpluggedCameraIsSaidOverThePreviewUntilItIsBack) {
  FakeV4l2Device& first = plugIn();
  auto opened = V4l2CameraSet::open({.path = "/dev/video0", .card = "Desk Webcam"});
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  open(TEMPELLO_BIN_DIR "/default.so", std::move(opened).value());
  HVCameraNoticeView& notice = *screen->cameraNotice();
  ASSERT_TRUE(runEventsUntil([&] { return screen->pipeline().framesReceived() > 0; }));
  EXPECT_FALSE(notice.isVisible());

  stopSending();
  first.disappear();
  ASSERT_TRUE(runEventsUntil([&] { return notice.isVisible(); }));
  EXPECT_TRUE(notice.text().contains("/dev/video0")) << notice.text().toStdString();
  EXPECT_TRUE(notice.text().contains("Connect it again")) << notice.text().toStdString();

  plugIn();
  ASSERT_TRUE(runEventsUntil([&] { return !notice.isVisible(); }, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tempello::testing
