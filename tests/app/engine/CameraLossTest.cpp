// A real camera unplugged in the middle of a capture, played by a fake V4L2
// webcam: the capture ends, the movie keeps the frames taken, the front end
// hears why, and the camera is picked up again once it is back.
#include "app/engine/CaptureEngine.h"
#include "platform/capture/v4l2/V4l2CameraSet.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tempello {
namespace {

using namespace capture::v4l2;
using tempello::testing::runEventsUntil;

class Outcomes : public RecordingStatusDelegate, public ShutterView {
 public:
  void recordingDidStart() override {}
  void recordingDidStop() override {}
  void recordingProgress(std::int64_t, std::int64_t) override {}
  void setSlowShutterActive(bool) override {}
  void recordingDidFinish(const RecordingOutcome& outcome) override { outcomes.push_back(outcome); }
  void setShutterSelected(bool selected) override { shutterSelected = selected; }
  void showCountdown(int) override {}
  void hideCountdown() override {}

  std::vector<RecordingOutcome> outcomes;
  bool shutterSelected = false;
};

// A webcam sending grey YUYV frames at about 30 a second until it is
// unplugged; plugged in again, it is a new node at the same path.
class Webcam {
 public:
  explicit Webcam(FakeV4l2Devices& devices) : devices_(devices) { plugIn(); }
  ~Webcam() { unplug(); }

  void plugIn() {
    node_ = &devices_.add("/dev/video0");
    node_->formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{320, 240, {30}}}}};
    node_->otherIoctl = [this](unsigned long request, void* argument) { return controls_.ioctl(request, argument); };
    unplugged_ = false;
    sender_ = std::thread([this, node = node_] {
      const std::vector<std::uint8_t> frame(320 * 240 * 2, 128);
      while (!unplugged_) {
        node->pushFrame(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
      }
    });
  }
  void unplug() {
    if (unplugged_.exchange(true)) return;
    node_->disappear();
    sender_.join();
  }

 private:
  FakeV4l2Devices& devices_;
  FakeV4l2Device* node_ = nullptr;
  FakeV4l2Controls controls_ = FakeV4l2Controls::uvcWebcam();
  std::atomic<bool> unplugged_ = true;
  std::thread sender_;
};

TEST(CameraLoss, AWebcamUnpluggedMidCaptureEndsItWithTheMovieStoredAndIsPickedUpWhenBack) {
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  auto library = photos::PhotoLibrary::open({root / "Videos", root / "index.sqlite", root / "thumbnails",
                                             root / "authorization"});
  library->setAuthorizationPrompt([] { return true; });
  FakeV4l2Devices devices;
  Webcam webcam(devices);
  auto opened = V4l2CameraSet::open({.path = "/dev/video0", .card = "Fake Camera"});
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  const std::unique_ptr<V4l2CameraSet> camera = std::move(opened).value();

  Outcomes front;
  std::vector<std::string> lost;
  int back = 0;
  {
    CaptureEngine engine({.camera = camera->devices(),
                          .library = *library,
                          .defaults = UserDefaults::standard(),
                          .documents = root,
                          .kernelLibrary = TEMPELLO_BIN_DIR "/HVLib.so"},
                         front, front);
    engine.setCameraLostHandler([&](const std::string& why) { lost.push_back(why); }, [&] { ++back; });
    engine.start();
    engine.waitUntilConfigured();
    ASSERT_TRUE(runEventsUntil([&] { return engine.pipeline().framesReceived() > 0; }));

    engine.didTapShutterTest({.nframes = 100, .delay = 0});
    ASSERT_TRUE(runEventsUntil([&] { return engine.recorder().timeLapseCount() >= 3; }, std::chrono::seconds(30)));
    webcam.unplug();
    ASSERT_TRUE(runEventsUntil([&] { return !front.outcomes.empty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(engine.isCameraLost());
    EXPECT_FALSE(engine.isCapturing());
    EXPECT_FALSE(front.shutterSelected);

    // Plugged in again, the camera is found and delivers again.
    webcam.plugIn();
    ASSERT_TRUE(runEventsUntil([&] { return back == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(engine.isCameraLost());
    const std::int64_t frames = engine.pipeline().framesReceived();
    EXPECT_TRUE(runEventsUntil([&] { return engine.pipeline().framesReceived() > frames + 5; }));
  }
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_THAT(lost[0], ::testing::HasSubstr("/dev/video0"));
  const RecordingOutcome& outcome = front.outcomes.front();
  EXPECT_EQ(outcome.kind, RecordingOutcome::Kind::stored);
  EXPECT_GE(outcome.frames, 3);
  EXPECT_LT(outcome.frames, 100);
  EXPECT_EQ(library->fetchVideos().count(), 1);
  EXPECT_THAT(devices.faults(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tempello
