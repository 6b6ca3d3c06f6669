#include "app/model/CaptureSettings.h"
#include "app/model/DecimalText.h"
#include "app/model/Palette.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tempello {
namespace {

TEST(CaptureEnums, NextWrapsFromTheLastCaseToTheFirst) {
  EXPECT_EQ(next(ActiveBackCamera::wideAngle), ActiveBackCamera::ultraWideAngle);
  EXPECT_EQ(next(ActiveBackCamera::ultraWideAngle), ActiveBackCamera::telefoto);
  EXPECT_EQ(next(ActiveBackCamera::telefoto), ActiveBackCamera::wideAngle);
  EXPECT_EQ(next(TimerOptions::timer0), TimerOptions::timer3);
  EXPECT_EQ(next(TimerOptions::timer3), TimerOptions::timer10);
  EXPECT_EQ(next(TimerOptions::timer10), TimerOptions::timer20);
  EXPECT_EQ(next(TimerOptions::timer20), TimerOptions::timer0);
}

TEST(CaptureEnums, RawValuesRoundTripAndRejectEverythingElse) {
  for (auto mode : allCases<SlowShutterMode>()) EXPECT_EQ(slowShutterModeFromRaw(rawValue(mode)), mode);
  EXPECT_EQ(rawValue(SlowShutterMode::lightTrails), "lightTrails");
  EXPECT_FALSE(slowShutterModeFromRaw("LightTrails"));
  EXPECT_FALSE(slowShutterModeFromRaw(""));

  EXPECT_EQ(rawValue(TimerOptions::timer10), 10);
  for (auto timer : allCases<TimerOptions>()) EXPECT_EQ(timerOptionsFromRaw(rawValue(timer)), timer);
  for (int bad : {-3, 1, 5, 30}) EXPECT_FALSE(timerOptionsFromRaw(bad)) << bad;
}

TEST(CapturePlan, StartsAsThirtyFramesHalfASecondApartWithoutLongExposure) {
  const CapturePlan plan;
  EXPECT_EQ(plan.nframes, 30);
  EXPECT_EQ(plan.delay, 0);
  EXPECT_EQ(plan.longExposureTime, 0);
  EXPECT_EQ(plan.frameRate, 30);
  EXPECT_EQ(plan.slowShutterMode, SlowShutterMode::motionBlur);
}

TEST(StepTables, FramesStepsAreMultiplesOfTheFrameRate) {
  EXPECT_EQ(framesForStep(0), 30);
  EXPECT_EQ(framesForStep(kFramesHighestStep), 6000);
  EXPECT_EQ(stepForFrames(30), 0);
  EXPECT_EQ(stepForFrames(6000), 199);
  for (int step = 0; step <= kFramesHighestStep; ++step) EXPECT_EQ(stepForFrames(framesForStep(step)), step);
}

TEST(StepTables, Labels) {
  const std::pair<int, const char*> delays[] = {{0, "0.5s"}, {1, "1s"}, {60, "60s"}};
  for (auto [step, label] : delays) EXPECT_EQ(delayLabel(step), label);
  const std::pair<int, const char*> exposures[] = {{0, "Off"}, {1, "0.5s"}, {2, "1s"}, {3, "2s"}, {31, "30s"}};
  for (auto [step, label] : exposures) EXPECT_EQ(longExposureLabel(step), label);
}

// Fractions follow the locale the screens are shown in, all of them the same way.
TEST(StepTables, FractionsFollowTheLocale) {
  struct LocaleCase {
    QLocale locale;
    const char* half;
    const char* focus;
  };
  const LocaleCase cases[] = {{QLocale(QLocale::German, QLocale::Germany), "0,5s", "0,60"},
                              {QLocale(QLocale::English, QLocale::UnitedStates), "0.5s", "0.60"},
                              {QLocale::c(), "0.5s", "0.60"}};
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    EXPECT_EQ(delayLabel(0), c.half);
    EXPECT_EQ(longExposureLabel(1), c.half);
    EXPECT_EQ(decimalText(0.6, 2), c.focus);
    EXPECT_EQ(decimalText(6500, 0), "6500");  // no thousands separator
  }
  QLocale::setDefault(QLocale::c());
}

struct DurationCase {
  CapturePlan plan;
  const char* capture;
  const char* output;
};

// The capture time follows the labels: the wait plus each window as long as its label says.
TEST(Durations, CaptureAndOutputOfPlans) {
  const DurationCase cases[] = {
      {{30, 0, 0}, "00:00:15", "00:00:01"},        // default plan
      {{30, 0, 1}, "00:00:30", "00:00:01"},        // 0.5 s wait + 0.5 s window
      {{30, 0, 2}, "00:00:45", "00:00:01"},        // 0.5 s wait + 1 s window (label "1s")
      {{30, 1, 3}, "00:01:30", "00:00:01"},        // 1 s wait + 2 s window
      {{45, 2, 0}, "00:01:30", "00:00:01"},        // output drops the remainder
      {{6000, 60, 31}, "150:00:00", "00:03:20"},   // largest plan: hours not capped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.plan.nframes << " frames, delay " << c.plan.delay << ", exposure "
                                      << c.plan.longExposureTime);
    EXPECT_EQ(formatDuration(captureDurationSeconds(c.plan)), c.capture);
    EXPECT_EQ(formatDuration(outputDurationSeconds(c.plan)), c.output);
  }
  EXPECT_FLOAT_EQ(captureDurationSeconds({30, 0, 1}) / 30, 1.0f);
  EXPECT_FLOAT_EQ(captureDurationSeconds({30, 0, 2}) / 30, 1.5f);
}

TEST(Durations, FormatTruncatesEachField) {
  EXPECT_EQ(formatDuration(31.5f), "00:00:31");
  EXPECT_EQ(formatDuration(3725.0f), "01:02:05");
  EXPECT_EQ(formatDuration(59.99f), "00:00:59");
  EXPECT_EQ(formatDuration(0.0f), "00:00:00");
}

TEST(Palette, ColoursAreByteTriplesOverTwoHundredFiftyFive) {
  EXPECT_FLOAT_EQ(HVRawColors::accent.green, 248 / 255.0f);
  EXPECT_FLOAT_EQ(HVRawColors::background.blue, 29 / 255.0f);
  EXPECT_FLOAT_EQ(HVRawColors::white60.alpha, 0.6f);
  EXPECT_FLOAT_EQ(HVRawColors::surface.alpha, 1.0f);
}

}  // namespace
}  // namespace tempello
