#include "app/engine/ManualControls.h"
#include "app/engine/ManualValueTables.h"
#include "platform/capture/sim/SimulatedCamera.h"
#include "tests/app/engine/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tempello {
namespace {

using capture::CaptureDevice;
using capture::CaptureFormat;
using capture::ExposureMode;
using capture::FocusMode;
using capture::PointOfInterest;
using capture::WhiteBalanceGains;
using capture::WhiteBalanceMode;
using testing::RecordingDevice;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Setting = CameraSettingsSelected;

CaptureFormat formatOf(capture::Dimensions size, float minISO, float maxISO, double minDuration, double maxDuration) {
  return {size, minISO, maxISO, minDuration, maxDuration, 30};
}

// A lens of two formats with different ranges; the first is active.
capture::SimulatedSensor::Lens twoFormatLens() {
  return {capture::DeviceType::wideAngle, 1,
          {formatOf({1920, 1080}, 8, 3264, 14e-6, 1.0), formatOf({4032, 3024}, 50, 800, 1e-4, 0.5)}};
}

void lockedChange(CaptureDevice& device, auto change) {
  ASSERT_TRUE(device.lockForConfiguration().ok());
  ASSERT_TRUE(change().ok());
  device.unlockForConfiguration();
}

class ManualControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = capture::SimulatedCamera::create({});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<capture::SimulatedCamera>>(made));
    camera = std::move(std::get<0>(made));
    device = camera->devices().front();
  }

  // The console lines written while `action` runs.
  static std::string consoleOf(auto action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
  }

  std::unique_ptr<capture::SimulatedCamera> camera;
  CaptureDevice* device = nullptr;
  ManualControls controls{[this] { return device; }};
};

TEST_F(ManualControlsTest, SelectingPlacesTheWheelOnTheDevicesCurrentValues) {
  lockedChange(*device, [&] { return device->setExposureModeCustom(1.0 / 50, 100.0f); });
  lockedChange(*device, [&] { return device->setFocusModeLocked(0.6f); });
  // ISO 8 to 3264: 12, 16, 20, 24, 28, 36, 44, 52, 60, 68, 80, 92, 104, ...; 100 is nearest 104.
  const WheelPlacement iso = controls.select(Setting::iso);
  EXPECT_EQ(iso.startStep, 12);
  EXPECT_EQ(iso.highestStep, static_cast<int>(controls.isoArray().size()) - 1);
  EXPECT_EQ(controls.isoArray().back(), 3264);
  EXPECT_EQ(controls.select(Setting::shutterSpeed), (WheelPlacement{97, 30})) << "1/50 s is entry 30";
  EXPECT_EQ(controls.select(Setting::exposureBias), (WheelPlacement{80, 40}));
  EXPECT_EQ(controls.select(Setting::focus).highestStep, 50);
  EXPECT_NEAR(controls.select(Setting::focus).startStep, 30, 1e-9);
  EXPECT_EQ(controls.select(Setting::whiteBalance), (WheelPlacement{65, 30})) << "the automatic 5500 K";
  EXPECT_EQ(controls.select(Setting::none), (WheelPlacement{}));

  lockedChange(*device, [&] { return device->setExposureTargetBias(1.0f); });
  EXPECT_NEAR(controls.select(Setting::exposureBias).startStep, 45, 1e-6);

  device = nullptr;
  EXPECT_EQ(controls.select(Setting::iso), (WheelPlacement{}));
  EXPECT_EQ(controls.apply(Setting::exposureBias, 45), std::nullopt);
  EXPECT_FALSE(controls.returnToAutomatic());
}

TEST_F(ManualControlsTest, EachWheelSetsItsValueAtBothEnds) {
  // Exposure bias: back to automatic exposure, 0.2 EV a step around step 40.
  EXPECT_EQ(controls.apply(Setting::exposureBias, 45), "1.0");
  EXPECT_FLOAT_EQ(device->exposureTargetBias(), 1.0f);
  EXPECT_EQ(device->exposureMode(), ExposureMode::continuousAutoExposure);
  EXPECT_EQ(controls.apply(Setting::exposureBias, 0), "-8.0");
  EXPECT_EQ(controls.apply(Setting::exposureBias, 80), "8.0");
  EXPECT_EQ(controls.apply(Setting::exposureBias, 40), "0.0");

  // Focus: locked, 0.02 a step.
  controls.apply(Setting::focus, 50);
  EXPECT_FLOAT_EQ(device->lensPosition(), 1.0f);
  EXPECT_EQ(device->focusMode(), FocusMode::locked);
  controls.apply(Setting::focus, 0);
  EXPECT_FLOAT_EQ(device->lensPosition(), 0.0f);

  // ISO: custom exposure at the current duration, the bias back to 0.
  controls.apply(Setting::exposureBias, 45);
  const double duration = device->exposureDuration();
  controls.select(Setting::iso);
  EXPECT_EQ(controls.apply(Setting::iso, 0), "0.0");
  EXPECT_EQ(device->iso(), 12) << "the minimum 8 + 4";
  EXPECT_EQ(device->exposureMode(), ExposureMode::custom);
  EXPECT_EQ(device->exposureTargetBias(), 0);
  EXPECT_DOUBLE_EQ(device->exposureDuration(), duration);
  controls.apply(Setting::iso, static_cast<int>(controls.isoArray().size()) - 1);
  EXPECT_EQ(device->iso(), 3264);

  // Shutter speed: custom exposure at the current ISO.
  EXPECT_EQ(controls.apply(Setting::shutterSpeed, 30), "0.0");
  EXPECT_DOUBLE_EQ(device->exposureDuration(), 0.02);
  EXPECT_EQ(device->iso(), 3264);
  controls.apply(Setting::shutterSpeed, 0);
  EXPECT_DOUBLE_EQ(device->exposureDuration(), 1.0);
  controls.apply(Setting::shutterSpeed, 97);
  EXPECT_NEAR(device->exposureDuration(), 1.0 / 16384, 0.5e-5) << "in units of 1/100000 s";

  // White balance: locked gains of the step's temperature.
  controls.apply(Setting::whiteBalance, 30);
  EXPECT_EQ(device->whiteBalanceMode(), WhiteBalanceMode::locked);
  EXPECT_NEAR(device->temperatureAndTintValues(device->deviceWhiteBalanceGains()).temperature, 5500, 1);
  EXPECT_EQ(ManualControls::readouts(*device).whiteBalance, "5500K");
  controls.apply(Setting::whiteBalance, 0);
  EXPECT_EQ(ManualControls::readouts(*device).whiteBalance, "2500K");
  controls.apply(Setting::whiteBalance, 65);
  EXPECT_EQ(ManualControls::readouts(*device).whiteBalance, "9000K");
}

TEST_F(ManualControlsTest, AStepOutsideTheWheelChangesNothing) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  const std::pair<Setting, int> cases[] = {
      {Setting::iso, 0},  // before the ISO wheel is built
      {Setting::shutterSpeed, 98}, {Setting::shutterSpeed, -1}, {Setting::exposureBias, 81},
      {Setting::exposureBias, -1}, {Setting::focus, 51},        {Setting::whiteBalance, 66},
      {Setting::whiteBalance, -1}, {Setting::none, 3},
  };
  for (auto [setting, step] : cases) {
    EXPECT_EQ(controls.apply(setting, step), std::nullopt) << static_cast<int>(setting) << " " << step;
  }
  controls.select(Setting::iso);
  EXPECT_EQ(controls.apply(Setting::iso, static_cast<int>(controls.isoArray().size())), std::nullopt);
  EXPECT_THAT(recording.calls, IsEmpty());
}

// Every change between lock and unlock, in the order the camera expects them:
// the mode before the values it governs.
TEST_F(ManualControlsTest, DeviceCallsComeInOrderBetweenLockAndUnlock) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  controls.select(Setting::iso);
  const std::pair<std::pair<Setting, int>, std::vector<std::string>> cases[] = {
      // Already in continuous automatic exposure: the mode change changes nothing.
      {{Setting::exposureBias, 45}, {"lock", "no change", "bias 1.000000", "unlock"}},
      {{Setting::focus, 10}, {"lock", "focusMode 0", "lensPosition", "unlock"}},
      {{Setting::iso, 3}, {"lock", "exposureMode 3", "bias 0.000000", "iso", "unlock"}},
      {{Setting::shutterSpeed, 3}, {"lock", "no change", "no change", "duration", "unlock"}},
      {{Setting::whiteBalance, 3}, {"lock", "wbMode 0", "gains", "unlock"}},
  };
  for (const auto& [apply, calls] : cases) {
    recording.calls.clear();
    controls.apply(apply.first, apply.second);
    EXPECT_EQ(recording.calls, calls) << static_cast<int>(apply.first);
  }
}

TEST_F(ManualControlsTest, AnUnsupportedModeIsSaidAndTheDeviceIsNotTouched) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  controls.select(Setting::iso);
  struct Case {
    Setting setting;
    const char* missing;
    const char* line;
  };
  const Case cases[] = {
      {Setting::exposureBias, "exposure 2", "Exposure mode not supported\n"},
      {Setting::focus, "focus 0", "Focus mode is not supported\n"},
      {Setting::iso, "exposure 3", "Iso mode not supported\n"},
      {Setting::shutterSpeed, "exposure 3", "Iso mode not supported\n"},
      {Setting::whiteBalance, "wb 0", "WB mode not supported\n"},
  };
  for (const Case& c : cases) {
    recording.unsupported = {c.missing};
    recording.calls.clear();
    std::optional<std::string> label = "untouched";
    EXPECT_EQ(consoleOf([&] { label = controls.apply(c.setting, 5); }), c.line);
    EXPECT_EQ(label, std::nullopt);
    EXPECT_THAT(recording.calls, IsEmpty()) << c.missing;
  }
}

TEST_F(ManualControlsTest, AFailedLockIsSaidAndChangesNothing) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  controls.select(Setting::iso);
  recording.sensor().setHeldElsewhere(true);
  const float iso = recording.iso();
  const double duration = recording.exposureDuration();
  const WhiteBalanceGains gains = recording.deviceWhiteBalanceGains();
  for (Setting setting : {Setting::exposureBias, Setting::focus, Setting::iso, Setting::shutterSpeed,
                          Setting::whiteBalance}) {
    EXPECT_EQ(consoleOf([&] { EXPECT_EQ(controls.apply(setting, 1), std::nullopt); }),
              "Could not lock device for configuration: the camera is in use by another program\n");
  }
  EXPECT_THAT(consoleOf([&] { EXPECT_FALSE(controls.returnToAutomatic()); }),
              HasSubstr("Could not lock device for configuration"));
  EXPECT_THAT(consoleOf([&] { EXPECT_FALSE(controls.focusAt({0.2, 0.2})); }), HasSubstr("Could not lock"));
  EXPECT_THAT(recording.calls, ::testing::Each(std::string("lock refused")));
  EXPECT_EQ(recording.iso(), iso);
  EXPECT_EQ(recording.exposureDuration(), duration);
  EXPECT_EQ(recording.exposureMode(), ExposureMode::continuousAutoExposure);
  EXPECT_EQ(recording.focusMode(), FocusMode::continuousAutoFocus);
  EXPECT_EQ(recording.deviceWhiteBalanceGains(), gains);
}

// The device refuses values outside its range; every wheel step is brought
// into it first, so no turn of the wheel is refused.
TEST_F(ManualControlsTest, EveryStepIsWithinRangeOnEveryLensAndFormat) {
  for (CaptureDevice* lens : camera->devices()) {
    device = lens;
    for (const CaptureFormat& format : lens->formats()) {
      lockedChange(*lens, [&] { return lens->setActiveFormat(format); });
      const std::string where = std::to_string(static_cast<int>(lens->deviceType())) + " " +
                                std::to_string(format.dimensions.width);
      // The manual values left by the previous format are within this one's range.
      EXPECT_GE(lens->iso(), format.minISO) << where;
      EXPECT_LE(lens->iso(), format.maxISO) << where;
      EXPECT_GE(lens->exposureDuration(), format.minExposureDuration) << where;
      EXPECT_LE(lens->exposureDuration(), format.maxExposureDuration) << where;
      const std::string console = consoleOf([&] {
        const int isoTop = controls.select(Setting::iso).highestStep;
        for (int step = 0; step <= isoTop; ++step) {
          controls.apply(Setting::iso, step);
          EXPECT_EQ(lens->iso(), controls.isoArray()[static_cast<std::size_t>(step)]) << where << " " << step;
        }
        EXPECT_EQ(lens->iso(), format.maxISO) << where;
        for (int step = 0; step <= 97; ++step) {
          controls.apply(Setting::shutterSpeed, step);
          EXPECT_GE(lens->exposureDuration(), format.minExposureDuration) << where;
          EXPECT_LE(lens->exposureDuration(), format.maxExposureDuration) << where;
        }
        for (int step = 0; step <= controls.select(Setting::exposureBias).highestStep; ++step) {
          EXPECT_TRUE(controls.apply(Setting::exposureBias, step).has_value()) << where << " " << step;
        }
        for (int step = 0; step <= kWhiteBalanceHighestStep; ++step) controls.apply(Setting::whiteBalance, step);
        controls.apply(Setting::iso, isoTop);
        controls.apply(Setting::shutterSpeed, 0);
      });
      EXPECT_EQ(console, "") << where;
    }
  }
}

TEST_F(ManualControlsTest, ValuesAreClampedToTheActiveFormatNotTheOneTheWheelWasBuiltFor) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  const CaptureFormat wide = recording.formats()[0], narrow = recording.formats()[1];
  const int isoTop = controls.select(Setting::iso).highestStep;
  controls.apply(Setting::iso, isoTop);
  controls.apply(Setting::shutterSpeed, 0);
  EXPECT_EQ(recording.iso(), 3264);
  EXPECT_EQ(recording.exposureDuration(), 1.0);

  // The device brings the manual values into the new format's range itself.
  lockedChange(recording, [&] { return recording.setActiveFormat(narrow); });
  EXPECT_EQ(recording.iso(), 800);
  EXPECT_EQ(recording.exposureDuration(), 0.5);
  EXPECT_EQ(recording.exposureMode(), ExposureMode::custom);

  // The wheel still holds the first format's ISO steps: its ends land on the
  // new format's ends. Shutter step 0 asks 1 s and gets the longest, 0.5 s.
  const std::string console = consoleOf([&] {
    controls.apply(Setting::iso, 0);
    EXPECT_EQ(recording.iso(), 50);
    controls.apply(Setting::iso, isoTop);
    EXPECT_EQ(recording.iso(), 800);
    controls.apply(Setting::shutterSpeed, 0);
    EXPECT_EQ(recording.exposureDuration(), 0.5);
    controls.apply(Setting::shutterSpeed, 97);
    EXPECT_EQ(recording.exposureDuration(), 1e-4);
  });
  EXPECT_EQ(console, "");
  EXPECT_EQ(std::count(recording.calls.begin(), recording.calls.end(), "custom current iso refused"), 0);

  lockedChange(recording, [&] { return recording.setActiveFormat(wide); });
  EXPECT_EQ(controls.select(Setting::iso).highestStep, isoTop);
}

TEST_F(ManualControlsTest, WhiteBalanceGainsStayWithinOneAndTheHighestGain) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  recording.claimedMaxGain = 2.0f;
  controls.apply(Setting::whiteBalance, 0);  // 2500 K: blue wants about 3.5
  const WhiteBalanceGains gains = recording.deviceWhiteBalanceGains();
  EXPECT_EQ(gains.blue, 2.0f);
  EXPECT_GE(gains.red, 1.0f);
  EXPECT_LE(gains.red, 2.0f);
  EXPECT_EQ(gains.green, 1.0f);
  EXPECT_THAT(recording.calls, ElementsAre("lock", "wbMode 0", "gains", "unlock"));
}

TEST_F(ManualControlsTest, TapToFocusFocusesOnThePointInThePicture) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  controls.apply(Setting::focus, 5);
  recording.calls.clear();
  EXPECT_TRUE(controls.focusAt({0.25, 0.8}));
  EXPECT_EQ(recording.focusPointOfInterest(), (PointOfInterest{0.25, 0.8}));
  EXPECT_EQ(recording.focusMode(), FocusMode::autoFocus);
  EXPECT_THAT(recording.calls, ElementsAre("lock", "focusPoint", "focusMode 1", "unlock"));

  EXPECT_TRUE(controls.focusAt({1.2, -0.1}));
  EXPECT_EQ(recording.focusPointOfInterest(), (PointOfInterest{1.0, 0.0})) << "a tap on the edge";

  recording.unsupported = {"focus point"};
  recording.calls.clear();
  EXPECT_FALSE(controls.focusAt({0.5, 0.5}));
  EXPECT_THAT(recording.calls, ElementsAre("lock", "unlock"));
}

TEST_F(ManualControlsTest, DoubleTapReturnsAManualCameraToAutomatic) {
  RecordingDevice recording(twoFormatLens());
  device = &recording;
  lockedChange(recording, [&] { return recording.setExposurePointOfInterest({0.1, 0.9}); });
  controls.select(Setting::iso);
  controls.apply(Setting::iso, 7);
  controls.apply(Setting::focus, 5);
  controls.apply(Setting::whiteBalance, 5);
  ASSERT_EQ(recording.exposureMode(), ExposureMode::custom);

  EXPECT_TRUE(controls.returnToAutomatic());
  EXPECT_EQ(recording.exposureMode(), ExposureMode::continuousAutoExposure);
  EXPECT_EQ(recording.exposurePointOfInterest(), (PointOfInterest{0.5, 0.5}));
  EXPECT_EQ(recording.exposureTargetBias(), 0);
  EXPECT_EQ(ManualControls::biasLabel(recording.exposureTargetBias()), "0.0");
  EXPECT_EQ(recording.focusMode(), FocusMode::continuousAutoFocus);
  EXPECT_EQ(recording.whiteBalanceMode(), WhiteBalanceMode::continuousAutoWhiteBalance);

  // From a bias of +1 EV; without automatic exposure the bias still goes back to 0.
  controls.apply(Setting::exposureBias, 45);
  recording.unsupported = {"exposure 2", "focus 2", "wb 2"};
  recording.calls.clear();
  EXPECT_TRUE(controls.returnToAutomatic());
  EXPECT_EQ(recording.exposureTargetBias(), 0);
  EXPECT_THAT(recording.calls, ElementsAre("lock", "bias 0.000000", "unlock"));
}

TEST_F(ManualControlsTest, ReadoutsShowTheDevicesLiveValues) {
  lockedChange(*device, [&] { return device->setExposureModeCustom(1.0 / 50, 100.0f); });
  lockedChange(*device, [&] { return device->setFocusModeLocked(0.6f); });
  const Readouts texts = ManualControls::readouts(*device);
  EXPECT_EQ(texts.iso, "100");
  EXPECT_EQ(texts.shutter, "1/50");
  EXPECT_EQ(texts.focus, "0.60");
  EXPECT_EQ(texts.whiteBalance, "5500K") << "the automatic white balance of the scene's light";

  const std::pair<double, const char*> shutters[] = {{1.0, "1/1"}, {1.0 / 3, "1/3"}, {0.00006, "1/16667"}};
  for (auto [seconds, text] : shutters) {
    lockedChange(*device, [&] { return device->setExposureModeCustom(seconds, std::nullopt); });
    EXPECT_EQ(ManualControls::readouts(*device).shutter, text);
  }
  EXPECT_EQ(ManualControls::biasLabel(-0.01f), "0.0");
  EXPECT_EQ(ManualControls::biasLabel(-1.4f), "-1.4");
}

// Gains below 1 read as all 1, gains above the highest as all the highest:
// both neutral, unlike the gains as they are.
TEST_F(ManualControlsTest, WhiteBalanceReadoutNormalisesGainsOutsideTheRange) {
  RecordingDevice recording(twoFormatLens());
  auto readout = [&](WhiteBalanceGains gains) {
    recording.reportedGains = gains;
    return ManualControls::readouts(recording).whiteBalance;
  };
  const std::string neutral = readout({1, 1, 1});
  EXPECT_EQ(readout({0.8f, 1, 2}), neutral);
  EXPECT_EQ(readout({4.5f, 1, 2}), neutral);
  EXPECT_EQ(readout({4, 4, 4}), neutral);
  EXPECT_NE(readout({1.2f, 1, 2}), neutral);
}

}  // namespace
}  // namespace tempello
