#include "app/engine/ShutterControl.h"
#include "tests/app/recording/RecorderFakes.h"

#include <gtest/gtest.h>

namespace tempello {
namespace {

using testing::RecordingDelegate;
using testing::RecordingSink;

class CountdownView final : public ShutterView {
 public:
  void setShutterSelected(bool selected) override { shutterSelected = selected; }
  void showCountdown(int secondsLeft) override {
    shown.push_back(secondsLeft);
    visible = true;
  }
  void hideCountdown() override { visible = false; }

  bool shutterSelected = false;
  bool visible = false;
  std::vector<int> shown;
};

class ShutterControlTest : public ::testing::Test {
 protected:
  ShutterControlTest() {
    auto sink = std::make_unique<RecordingSink>(&events);
    recorder = std::make_unique<TimeLapseRecorder>(std::move(sink));
    recorder->setRenderContext(&context);
    recorder->setDelegate(&delegate);
    recorder->setVideoFormat(VideoFormaSelected::fullRes);
    shutter = std::make_unique<ShutterControl>(*recorder, longExposure, view);
  }
  void chooseTimer(TimerOptions option) {
    while (shutter->timerOption() != option) shutter->didTapTimer();
  }
  bool started() const { return std::count(events.begin(), events.end(), "didStart") > 0; }

  std::vector<std::string> events;
  RecordingDelegate delegate{&events};
  imaging::RenderContext context;
  HVMetalManager stacking;
  LongExposureStep longExposure{stacking, [] { return 0; }};
  CountdownView view;
  std::unique_ptr<TimeLapseRecorder> recorder;
  std::unique_ptr<ShutterControl> shutter;
  CapturePlan plan{.nframes = 10, .delay = 1, .longExposureTime = 0, .frameRate = 30,
                   .slowShutterMode = SlowShutterMode::lightTrails};
};

TEST_F(ShutterControlTest, WithoutTheTimerThePressStartsAndTheNextStops) {
  shutter->didTapShutterTest(plan);
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_TRUE(shutter->isRecordingTimeLapse());
  EXPECT_TRUE(view.shutterSelected);
  EXPECT_TRUE(view.shown.empty());

  shutter->didTapShutterTest(plan);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(view.shutterSelected);
}

TEST_F(ShutterControlTest, TheTimerCountsDownEachSecondThenStarts) {
  chooseTimer(TimerOptions::timer3);
  EXPECT_EQ(shutter->delaySeconds(), 3);
  shutter->didTapShutterTest(plan);
  EXPECT_TRUE(shutter->isCountingDown());
  EXPECT_TRUE(view.shutterSelected);
  EXPECT_FALSE(recorder->isRecording());
  shutter->fireDelayTimer();
  shutter->fireDelayTimer();
  EXPECT_FALSE(recorder->isRecording());
  shutter->fireDelayTimer();
  EXPECT_EQ(view.shown, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_FALSE(view.visible);
  EXPECT_FALSE(shutter->isCountingDown());
  EXPECT_TRUE(recorder->isRecording());
}

TEST_F(ShutterControlTest, APressDuringTheCountdownCancelsItAndRecordsNothing) {
  chooseTimer(TimerOptions::timer10);
  shutter->didTapShutterTest(plan);
  for (int second = 0; second < 4; ++second) shutter->fireDelayTimer();
  shutter->didTapShutterTest(plan);

  EXPECT_FALSE(shutter->isCountingDown());
  EXPECT_FALSE(shutter->isRecordingTimeLapse());
  EXPECT_FALSE(view.visible);
  EXPECT_FALSE(view.shutterSelected);
  EXPECT_FALSE(started());
  EXPECT_FALSE(recorder->isRecording());

  // The next press counts down from the full time again.
  view.shown.clear();
  shutter->didTapShutterTest(plan);
  shutter->fireDelayTimer();
  EXPECT_EQ(view.shown, (std::vector<int>{10, 9}));
}

TEST_F(ShutterControlTest, TheTimerOptionsGoRoundAndARecorderStopReleasesTheShutter) {
  const std::pair<TimerOptions, int> cycle[] = {
      {TimerOptions::timer3, 3}, {TimerOptions::timer10, 10}, {TimerOptions::timer20, 20}, {TimerOptions::timer0, 0}};
  for (auto [option, seconds] : cycle) {
    EXPECT_EQ(shutter->didTapTimer(), option);
    EXPECT_EQ(shutter->delaySeconds(), seconds);
  }
  shutter->didTapShutterTest(plan);
  EXPECT_TRUE(view.shutterSelected);
  shutter->recordingDidStop();
  EXPECT_FALSE(shutter->isRecordingTimeLapse());
  EXPECT_FALSE(view.shutterSelected);
}

}  // namespace
}  // namespace tempello
