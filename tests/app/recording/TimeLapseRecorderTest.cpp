#include "app/recording/TimeLapseRecorder.h"
#include "tests/app/recording/RecorderFakes.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tempello {
namespace {

using testing::RecordingDelegate;
using testing::RecordingSink;

class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() {
    auto owned = std::make_unique<RecordingSink>(&events);
    sink = owned.get();
    recorder = std::make_unique<TimeLapseRecorder>(std::move(owned), [this] { return now; });
    recorder->setRenderContext(&context);
    recorder->setDelegate(&delegate);
    recorder->setVideoFormat(VideoFormaSelected::fullRes);
    recorder->setCurrentImage(imaging::Image::fromPixelBuffer(imaging::PixelBuffer::create(8, 8)));
    events.clear();
  }

  void startPlan(CapturePlan plan) {
    recorder->configure(plan);
    recorder->start();
  }

  // One 0.1 s tick of whichever timer runs, `late` after it was due.
  void tick(std::chrono::milliseconds late = {}) {
    now = scheduledTick += std::chrono::milliseconds(100);
    now += late;
    if (recorder->isWaiting()) {
      recorder->fireTimeLapseTimer();
    } else if (recorder->isWindowOpen()) {
      recorder->fireLETimer();
    }
  }

  // Ticks until the next frame is appended; returns how many ticks it took.
  int ticksToNextFrame() {
    const std::size_t before = sink->appendedIndexes.size();
    for (int ticks = 1; ticks <= 10000; ++ticks) {
      tick();
      if (sink->appendedIndexes.size() > before) return ticks;
      if (!recorder->isRecording()) return -1;
    }
    return -1;
  }

  std::size_t count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }

  std::chrono::steady_clock::time_point scheduledTick{std::chrono::hours(1)};
  std::chrono::steady_clock::time_point now = scheduledTick;
  std::vector<std::string> events;
  RecordingSink* sink = nullptr;
  RecordingDelegate delegate{&events};
  imaging::RenderContext context;
  std::unique_ptr<TimeLapseRecorder> recorder;
};

TEST_F(RecorderTest, StillModeTakesFrameZeroAtStartThenOneAfterEveryWait) {
  startPlan({.nframes = 30, .delay = 1});
  EXPECT_EQ(events, (std::vector<std::string>{"didStart", "append 0", "progress 1/30"}));
  for (int frame = 1; frame < 30; ++frame) ASSERT_EQ(ticksToNextFrame(), 10) << "frame " << frame;

  ASSERT_EQ(sink->appendedIndexes.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(sink->appendedIndexes[i], i);
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(count("progress " + std::to_string(n) + "/30"), 1u) << n;
  // The last progress report is followed at once by the stop, the hand-over and a fresh movie.
  const auto last = std::find(events.begin(), events.end(), "progress 30/30");
  EXPECT_EQ(std::vector<std::string>(last, events.end()),
            (std::vector<std::string>{"progress 30/30", "didStop", "finish 30", "setUp 3024x4032"}));
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(recorder->isWaiting());
}

TEST_F(RecorderTest, EveryWaitLastsItsStepIncludingTheFirstOfEachRecording) {
  const std::pair<std::int64_t, int> waits[] = {{0, 5}, {1, 10}, {3, 30}, {60, 600}};
  for (auto [delay, ticks] : waits) {
    SCOPED_TRACE(delay);
    startPlan({.nframes = 4, .delay = delay});
    for (int frame = 1; frame < 4; ++frame) EXPECT_EQ(ticksToNextFrame(), ticks);
    EXPECT_FALSE(recorder->isRecording());
    sink->appendedIndexes.clear();
  }
}

TEST_F(RecorderTest, AStopDuringAWaitLeavesNoPartialCountForTheNextRecording) {
  startPlan({.nframes = 30, .delay = 2});
  ASSERT_EQ(ticksToNextFrame(), 20);
  for (int i = 0; i < 13; ++i) tick();
  recorder->stop();
  EXPECT_EQ(recorder->delayTimerCount(), 0);
  EXPECT_EQ(recorder->runLECount(), 0);

  sink->appendedIndexes.clear();
  startPlan({.nframes = 30, .delay = 2});
  EXPECT_EQ(sink->appendedIndexes, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(ticksToNextFrame(), 20);
}

TEST_F(RecorderTest, LongExposureOpensAWindowBeforeEveryFrame) {
  startPlan({.nframes = 3, .delay = 0, .longExposureTime = 3});
  EXPECT_EQ(events, (std::vector<std::string>{"didStart", "stack on"}));
  EXPECT_TRUE(recorder->isWindowOpen());
  EXPECT_EQ(ticksToNextFrame(), 20);  // step 3: a 2 s window
  EXPECT_EQ(ticksToNextFrame(), 5 + 20);  // 0.5 s wait, then the next window
  EXPECT_EQ(ticksToNextFrame(), 5 + 20);
  EXPECT_EQ(events, (std::vector<std::string>{"didStart", "stack on", "append 0", "progress 1/3", "stack off",
                                              "stack on", "append 1", "progress 2/3", "stack off", "stack on",
                                              "append 2", "progress 3/3", "stack off", "didStop", "finish 3",
                                              "setUp 3024x4032"}));
}

TEST_F(RecorderTest, WindowLengthsFollowTheExposureLabels) {
  const std::pair<std::int64_t, int> windows[] = {{1, 5}, {2, 10}, {3, 20}, {31, 300}};
  for (auto [step, ticks] : windows) {
    SCOPED_TRACE(step);
    startPlan({.nframes = 2, .delay = 0, .longExposureTime = step});
    EXPECT_EQ(ticksToNextFrame(), ticks);
    EXPECT_EQ(ticksToNextFrame(), 5 + ticks);
    EXPECT_FALSE(recorder->isRecording());
  }
}

TEST_F(RecorderTest, StopAfterOneFrameKeepsNothingAndPreparesAFreshMovie) {
  startPlan({.nframes = 30});
  recorder->stop();
  EXPECT_EQ(events, (std::vector<std::string>{"didStart", "append 0", "progress 1/30", "didStop", "abandon",
                                              "setUp 3024x4032"}));
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].kind, RecordingOutcome::Kind::tooShort);
  EXPECT_TRUE(sink->hasPreparedMovie());
}

// No image yet, or the movie still busy with the previous frame: the frame is
// taken on a later tick, not dropped.
TEST_F(RecorderTest, AFrameThatCannotBeTakenYetIsTriedAgainOnTheNextTick) {
  const imaging::Image picture = imaging::Image::fromPixelBuffer(imaging::PixelBuffer::create(8, 8));
  recorder->setCurrentImage({});
  startPlan({.nframes = 3, .delay = 1});
  EXPECT_TRUE(sink->appendedIndexes.empty());
  tick();
  EXPECT_TRUE(sink->appendedIndexes.empty());  // still no image: keeps trying
  recorder->setCurrentImage(picture);
  sink->busy = true;
  tick();
  EXPECT_TRUE(sink->appendedIndexes.empty());  // the movie is busy: keeps trying
  sink->busy = false;
  tick();
  EXPECT_EQ(sink->appendedIndexes, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(recorder->framesDropped(), 0);
  // Frame 0 came 3 ticks late; frame 1 keeps its own deadline, 1 s after the start.
  EXPECT_EQ(ticksToNextFrame(), 7);

  // In a long exposure the window stays open (the stack keeps growing) until a frame is taken.
  recorder->stop();
  sink->appendedIndexes.clear();
  startPlan({.nframes = 3, .delay = 0, .longExposureTime = 1});
  sink->busy = true;
  for (int i = 0; i < 15; ++i) tick();
  EXPECT_TRUE(sink->appendedIndexes.empty());
  EXPECT_TRUE(recorder->isWindowOpen());
  sink->busy = false;
  tick();
  EXPECT_EQ(sink->appendedIndexes, (std::vector<std::int64_t>{0}));
}

// Each long exposure handed to the movie counts the camera frames of the stack
// it took; a dropped one counts none. The outcome carries the counts, and the
// console line sums them up.
TEST_F(RecorderTest, LongExposuresCountTheCameraFramesTheyStack) {
  const imaging::Image picture = imaging::Image::fromPixelBuffer(imaging::PixelBuffer::create(8, 8));
  startPlan({.nframes = 4, .delay = 0, .longExposureTime = 1});
  for (const int frames : {30, 29, 12, 31}) {
    sink->notReady = frames == 12;
    recorder->setCurrentImage(picture, frames);
    const std::int64_t taken = recorder->timeLapseCount();
    for (int ticks = 0; ticks < 100 && recorder->isRecording() && recorder->timeLapseCount() == taken; ++ticks) tick();
  }
  EXPECT_FALSE(recorder->isRecording());
  ASSERT_EQ(sink->pendingFinishes.size(), 1u);
  sink->pendingFinishes[0]({.kind = RecordingOutcome::Kind::stored, .frames = 3});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].framesStacked, (std::vector<int>{30, 29, 31}));
  EXPECT_EQ(delegate.outcomes[0].dropped, 1);

  EXPECT_EQ(stackingSummary({30, 29, 31}), "Long exposures: 29 to 31 camera frames stacked in each of 3 (30.0 on average)");
  EXPECT_EQ(stackingSummary({60, 60}), "Long exposures: 60 camera frames stacked in each of 2");
}

TEST_F(RecorderTest, DroppedFramesAreCountedAndReportedWithTheOutcome) {
  startPlan({.nframes = 4});
  EXPECT_EQ(recorder->timeLapseCount(), 1);
  sink->notReady = true;
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(count("append 1"), 1u);
  EXPECT_EQ(recorder->timeLapseCount(), 2);
  EXPECT_EQ(recorder->framesDropped(), 1);
  sink->notReady = false;
  EXPECT_EQ(ticksToNextFrame(), 5);
  EXPECT_EQ(ticksToNextFrame(), 5);
  // The movie keeps the capture's timing: the dropped frame leaves a gap.
  EXPECT_EQ(sink->appendedIndexes, (std::vector<std::int64_t>{0, 2, 3}));
  EXPECT_EQ(count("finish 3"), 1u);

  sink->pendingFinishes.at(0)({.kind = RecordingOutcome::Kind::stored, .frames = 3});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].frames, 3);
  EXPECT_EQ(delegate.outcomes[0].dropped, 1);
}

TEST_F(RecorderTest, AMovieThatCannotBeWrittenEndsTheRecordingWithItsReason) {
  sink->failOnAppend = true;
  startPlan({.nframes = 30});
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(count("didStop"), 1u);
  EXPECT_EQ(count("progress 1/30"), 0u);
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  // Not "too short": the real reason.
  EXPECT_EQ(delegate.outcomes[0].kind, RecordingOutcome::Kind::failed);
  EXPECT_EQ(delegate.outcomes[0].message, "disk full");
  EXPECT_EQ(delegate.outcomes[0].writeFailure, "disk full");
}

TEST_F(RecorderTest, AFailureAfterSomeFramesFinishesWhatWasWrittenAndCarriesTheReason) {
  startPlan({.nframes = 30});
  ASSERT_EQ(ticksToNextFrame(), 5);
  ASSERT_EQ(ticksToNextFrame(), 5);
  sink->failOnAppend = true;
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(count("finish 3"), 1u);
  sink->pendingFinishes.at(0)({.kind = RecordingOutcome::Kind::stored, .frames = 3});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].writeFailure, "disk full");
}

TEST_F(RecorderTest, TheOutcomeArrivesAfterStopHasReturned) {
  startPlan({.nframes = 30});
  recorder->stop();  // one frame: too short
  EXPECT_TRUE(delegate.outcomes.empty());
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].kind, RecordingOutcome::Kind::tooShort);
}

// Ticks come late by a varying amount, as on a busy machine; every frame is
// still taken on the tick of its deadline, so a long capture does not drift.
TEST_F(RecorderTest, FramesFollowTheirDeadlinesHoweverLateTheTicksCome) {
  struct Case {
    CapturePlan plan;
    std::chrono::milliseconds period;
  };
  const Case cases[] = {
      {{.nframes = 600, .delay = 0}, std::chrono::milliseconds(500)},
      {{.nframes = 100, .delay = 0, .longExposureTime = 2}, std::chrono::milliseconds(1500)},
  };
  for (const Case& c : cases) {
    events.clear();
    sink->appendedIndexes.clear();
    recorder->configure(c.plan);
    const auto started = now;
    recorder->start();
    std::vector<std::chrono::steady_clock::time_point> taken;
    const std::size_t takenAtStart = sink->appendedIndexes.size();
    std::size_t appended = takenAtStart;
    for (int i = 0; recorder->isRecording() && i < 100000; ++i) {
      tick(std::chrono::milliseconds((i * 37) % 45));  // 0 to 44 ms late
      if (sink->appendedIndexes.size() > appended) {
        appended = sink->appendedIndexes.size();
        taken.push_back(now);
      }
    }
    ASSERT_EQ(sink->appendedIndexes.size(), static_cast<std::size_t>(c.plan.nframes));
    const auto window = c.plan.longExposureTime == 0 ? std::chrono::milliseconds(0) : std::chrono::milliseconds(1000);
    for (std::size_t k = 0; k < taken.size(); ++k) {
      const std::size_t frame = takenAtStart + k;
      const auto due = started + static_cast<std::int64_t>(frame) * c.period + window;
      ASSERT_GE(taken[k] + std::chrono::milliseconds(50), due) << "frame " << frame;
      ASSERT_LT(taken[k], due + std::chrono::milliseconds(150)) << "frame " << frame << " drifted";
    }
  }
}

TEST_F(RecorderTest, ANewRecordingDoesNotWaitForThePreviousMovieToBeStored) {
  startPlan({.nframes = 2});
  ticksToNextFrame();
  ASSERT_EQ(sink->pendingFinishes.size(), 1u);  // still being finished
  ASSERT_TRUE(sink->hasPreparedMovie());
  const int setUpsBefore = sink->setUps;

  sink->appendedIndexes.clear();
  startPlan({.nframes = 2});
  EXPECT_EQ(sink->setUps, setUpsBefore);  // the fresh movie prepared at the stop is used
  EXPECT_EQ(sink->appendedIndexes, (std::vector<std::int64_t>{0}));

  sink->pendingFinishes[0]({.kind = RecordingOutcome::Kind::stored, .frames = 2, .file = "/library/HV_a.MOV"});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].file, "/library/HV_a.MOV");
  EXPECT_TRUE(recorder->isRecording());
}

TEST_F(RecorderTest, FormatAndOrientationPrepareAFreshMovie) {
  recorder->setVideoFormat(VideoFormaSelected::cine4k);
  recorder->setOrientation(DeviceOrientation::landscapeLeft);
  EXPECT_EQ(events, (std::vector<std::string>{"setUp 2016x3840", "orientation 3", "setUp 2016x3840"}));
}

TEST_F(RecorderTest, AFormatOrOrientationChangeDuringARecordingKeepsItsMovieAndAppliesToTheNext) {
  startPlan({.nframes = 3, .delay = 0});
  recorder->setVideoFormat(VideoFormaSelected::cine4k);
  recorder->setOrientation(DeviceOrientation::landscapeLeft);
  ASSERT_EQ(ticksToNextFrame(), 5);
  ASSERT_EQ(ticksToNextFrame(), 5);
  // The recording's movie was never replaced: all three frames went into it and
  // it was finished; the next movie has the new format.
  EXPECT_EQ(events, (std::vector<std::string>{"didStart", "append 0", "progress 1/3", "orientation 3", "append 1",
                                              "progress 2/3", "append 2", "progress 3/3", "didStop", "finish 3",
                                              "setUp 2016x3840"}));
}

// The count shown is what a crash would keep: it follows the frames on disk,
// not the frames handed to the movie.
TEST_F(RecorderTest, ProgressCountsTheFramesOnDiskAsTheyGetThere) {
  sink->kept = 0;
  startPlan({.nframes = 30});
  ASSERT_EQ(ticksToNextFrame(), 5);
  ASSERT_EQ(ticksToNextFrame(), 5);
  EXPECT_EQ(count("progress 1/30") + count("progress 2/30") + count("progress 3/30"), 0u);
  sink->kept = 2;
  tick();
  EXPECT_EQ(count("progress 2/30"), 1u);
  EXPECT_EQ(recorder->framesKept(), 2);
  tick();
  EXPECT_EQ(count("progress 2/30"), 1u);  // said once
}

// A movie that stops taking frames between two frames (the disk filled up
// while the last one was written) ends the recording on the next tick, not
// when the next frame is due.
TEST_F(RecorderTest, AMovieThatFailsBetweenFramesEndsTheRecordingOnTheNextTick) {
  startPlan({.nframes = 30, .delay = 60});
  ASSERT_EQ(ticksToNextFrame(), 600);
  sink->failed = true;
  tick();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(count("finish 2"), 1u);
  sink->pendingFinishes.at(0)({.kind = RecordingOutcome::Kind::notStored, .frames = 2});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].writeFailure, "disk full");
}

// A frozen machine: the tick of frame 2 comes 1.4 s after its deadline, and
// the frames after it are taken late until the schedule is caught up. A
// tick's own lateness (frame 1, 90 ms) is not counted.
TEST_F(RecorderTest, FramesTakenLateAreCountedForTheOutcome) {
  const auto started = now;
  startPlan({.nframes = 6});
  for (const int at : {590, 2400, 2500, 2600, 2700}) {
    now = started + std::chrono::milliseconds(at);
    recorder->fireTimeLapseTimer();
  }
  ASSERT_EQ(sink->appendedIndexes.size(), 6u);
  sink->pendingFinishes.at(0)({.kind = RecordingOutcome::Kind::stored, .frames = 6});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  EXPECT_EQ(delegate.outcomes[0].lateFrames, 4);
  EXPECT_NEAR(delegate.outcomes[0].mostLateSeconds, 1.4, 0.001);
}

// 0.5 s windows of a 30 fps camera should stack 15 frames; fewer than half
// that is noted with the exposure's number.
TEST_F(RecorderTest, ExposuresThatStackedTooFewCameraFramesAreNoted) {
  recorder->setCameraFramesPerSecond(30);
  startPlan({.nframes = 4, .delay = 0, .longExposureTime = 1});
  const imaging::Image picture = imaging::Image::fromPixelBuffer(imaging::PixelBuffer::create(8, 8));
  for (const int frames : {15, 3, 8, 1}) {
    recorder->setCurrentImage(picture, frames);
    ticksToNextFrame();
  }
  sink->pendingFinishes.at(0)({.kind = RecordingOutcome::Kind::stored, .frames = 4});
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return !delegate.outcomes.empty(); }));
  using Thin = RecordingOutcome::ThinExposure;
  EXPECT_EQ(delegate.outcomes[0].thinExposures, (std::vector<Thin>{{2, 3}, {4, 1}}));
}

TEST(RecordingOutcomeText, TimingNotesSayWhatWasLateOrThin) {
  const struct {
    RecordingOutcome outcome;
    std::string notes;
  } cases[] = {
      {{}, ""},
      {{.lateFrames = 1, .mostLateSeconds = 0.6}, "1 frame was taken 0.6 s late."},
      {{.lateFrames = 3, .mostLateSeconds = 1.44}, "3 frames were taken up to 1.4 s late."},
      {{.thinExposures = {{7, 1}}}, "Exposure 7 stacked 1 camera frame: the machine could not keep up."},
      {{.lateFrames = 2, .mostLateSeconds = 2, .thinExposures = {{4, 1}, {5, 3}}},
       "2 frames were taken up to 2.0 s late. Exposures 4 and 5 stacked 1 and 3 camera frames: the machine could not "
       "keep up."},
      {{.thinExposures = {{1, 2}, {2, 3}, {9, 4}}},
       "Exposures 1, 2 and 9 stacked 2, 3 and 4 camera frames: the machine could not keep up."},
  };
  for (const auto& c : cases) EXPECT_EQ(timingNotes(c.outcome), c.notes);
}

TEST(RecorderPlan, ConfigureCopiesThePlan) {
  std::vector<std::string> events;
  TimeLapseRecorder recorder(std::make_unique<RecordingSink>(&events));
  recorder.configure({.nframes = 60, .delay = 2, .longExposureTime = 0});
  EXPECT_EQ(recorder.recordingMode(), RecordingMode::stillMode);
  recorder.configure({.nframes = 60, .delay = 2, .longExposureTime = 4});
  EXPECT_EQ(recorder.recordingMode(), RecordingMode::longExposure);
}

}  // namespace
}  // namespace tempello
