#include "app/engine/CaptureEngine.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tempello {
namespace {

using tempello::testing::runEventsUntil;

// A front end that writes down what the engine tells it.
class FrontEnd : public RecordingStatusDelegate, public ShutterView {
 public:
  void recordingDidStart() override { events.push_back("start"); }
  void recordingDidStop() override { events.push_back("stop"); }
  void recordingProgress(std::int64_t count, std::int64_t) override {
    events.push_back("progress " + std::to_string(count));
  }
  void setSlowShutterActive(bool active) override { events.push_back(active ? "window" : "frame"); }
  void recordingDidFinish(const RecordingOutcome& outcome) override { outcomes.push_back(outcome); }
  void setShutterSelected(bool selected) override { shutterSelected = selected; }
  void showCountdown(int secondsLeft) override { countdown = secondsLeft; }
  void hideCountdown() override { countdown = -1; }

  std::vector<std::string> events;
  std::vector<RecordingOutcome> outcomes;
  bool shutterSelected = false;
  int countdown = -1;
};

class CaptureEngineTest : public ::testing::Test {
 protected:
  CaptureEngineTest() {
    const std::filesystem::path root = folder.path().toStdString();
    library = photos::PhotoLibrary::open({root / "Videos", root / "index.sqlite", root / "thumbnails",
                                          root / "authorization"});
    library->setAuthorizationPrompt([] { return true; });
    auto made = capture::SimulatedCamera::create({.framesPerSecond = 20});
    camera = std::move(std::get<std::unique_ptr<capture::SimulatedCamera>>(made));
    engine = std::make_unique<CaptureEngine>(
        CaptureEngineServices{.camera = camera->devices(),
                              .library = *library,
                              .defaults = UserDefaults::standard(),
                              .documents = root,
                              .kernelLibrary = TEMPELLO_BIN_DIR "/HVLib.so",
                              .captureSpeed = {},
                              .quality = {}},
        frontEnd, frontEnd);
    engine->session().setDeliverySize(capture::Dimensions{160, 120});
    engine->start();
    engine->waitUntilConfigured();
  }

  QTemporaryDir folder;
  std::unique_ptr<photos::PhotoLibrary> library;
  std::unique_ptr<capture::SimulatedCamera> camera;
  FrontEnd frontEnd;
  std::unique_ptr<CaptureEngine> engine;
};

TEST_F(CaptureEngineTest, SettersChooseLensFormatAndTimerDirectly) {
  engine->setLens(ActiveBackCamera::telefoto);
  engine->waitUntilConfigured();
  EXPECT_EQ(engine->session().activeBackCamera(), ActiveBackCamera::telefoto);

  EXPECT_TRUE(engine->setVideoFormat(VideoFormaSelected::cine4k));
  engine->waitUntilConfigured();
  EXPECT_EQ(engine->session().videoFormatSelected(), VideoFormaSelected::cine4k);
  EXPECT_FALSE(engine->session().isFormatTogglePending());
  EXPECT_TRUE(engine->session().isRunning());
  EXPECT_TRUE(engine->setVideoFormat(VideoFormaSelected::cine4k));  // already there: nothing toggles back
  EXPECT_EQ(engine->session().videoFormatSelected(), VideoFormaSelected::cine4k);

  engine->setTimerOption(TimerOptions::timer10);
  EXPECT_EQ(engine->shutter().timerOption(), TimerOptions::timer10);
  EXPECT_EQ(engine->shutter().delaySeconds(), 10);
}

TEST_F(CaptureEngineTest, ACaptureKeepsItsFormatAndEndsWithTheEngineAndFrontEndBothStopped) {
  ASSERT_TRUE(runEventsUntil([&] { return engine->pipeline().framesReceived() > 0; }));
  engine->didTapShutterTest({.nframes = 2, .delay = 0});
  EXPECT_TRUE(engine->isCapturing());
  EXPECT_TRUE(frontEnd.shutterSelected);
  EXPECT_FALSE(engine->setVideoFormat(VideoFormaSelected::cine4k));

  ASSERT_TRUE(runEventsUntil([&] { return !frontEnd.outcomes.empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(frontEnd.outcomes[0].kind, RecordingOutcome::Kind::stored);
  EXPECT_EQ(frontEnd.outcomes[0].frames, 2);
  EXPECT_FALSE(engine->isCapturing());
  EXPECT_FALSE(frontEnd.shutterSelected);
  // Progress counts frames on disk as they get there: the last may only
  // get there while the movie is finished.
  ASSERT_GE(frontEnd.events.size(), 2u);
  EXPECT_EQ(frontEnd.events.front(), "start");
  EXPECT_EQ(frontEnd.events.back(), "stop");
  int shown = 0;
  for (std::size_t i = 1; i + 1 < frontEnd.events.size(); ++i) {
    ASSERT_EQ(frontEnd.events[i].rfind("progress ", 0), 0u) << frontEnd.events[i];
    const int count = std::stoi(frontEnd.events[i].substr(9));
    EXPECT_GT(count, shown);
    EXPECT_LE(count, 2);
    shown = count;
  }
  EXPECT_EQ(library->fetchVideos().count(), 1);
}

}  // namespace
}  // namespace tempello
