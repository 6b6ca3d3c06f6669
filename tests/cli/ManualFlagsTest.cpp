#include "app/engine/FormatChoice.h"
#include "app/engine/ManualControls.h"
#include "cli/CaptureDryRun.h"
#include "cli/CaptureOptions.h"
#include "cli/CapturePreflight.h"
#include "cli/ManualFlags.h"
#include "platform/capture/sim/SimulatedCamera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tempello::cli {
namespace {

using ::testing::HasSubstr;

std::variant<CaptureOptions, UsageError> parse(std::vector<std::string> arguments) {
  return parseCaptureOptions(arguments);
}

ManualValues manualOf(std::vector<std::string> arguments) {
  auto result = parse(arguments);
  if (auto* error = std::get_if<UsageError>(&result)) ADD_FAILURE() << error->message;
  return std::get_if<CaptureOptions>(&result) ? std::get<CaptureOptions>(result).manual : ManualValues{};
}

TEST(ManualFlags, ValuesInTheUsersUnits) {
  EXPECT_EQ(manualOf({"--iso", "400"}).iso, 400);
  EXPECT_EQ(manualOf({"--shutter", "1/250"}).shutterSeconds, 1.0 / 250);
  EXPECT_EQ(manualOf({"--shutter=0.5s"}).shutterSeconds, 0.5);
  EXPECT_EQ(manualOf({"--shutter", "2"}).shutterSeconds, 2);
  EXPECT_EQ(manualOf({"--ev", "-1.4"}).exposureBias, -1.4);
  EXPECT_EQ(manualOf({"--ev", "+0.6"}).exposureBias, 0.6);
  EXPECT_EQ(manualOf({"--focus", "0"}).lensPosition, 0);
  EXPECT_EQ(manualOf({"--focus", "1"}).lensPosition, 1);
  EXPECT_EQ(manualOf({"--wb", "5500"}).kelvin, 5500);
  EXPECT_EQ(manualOf({"--wb", "9000K"}).kelvin, 9000);
  // "auto", also after a value, leaves the camera automatic.
  EXPECT_EQ(manualOf({"--iso", "400", "--iso", "auto", "--shutter=auto", "--ev", "auto", "--focus", "auto", "--wb",
                      "auto"}),
            ManualValues{});
  EXPECT_EQ(manualOf({}), ManualValues{});
  auto dryRun = parse({"--dry-run", "--frames", "60"});
  ASSERT_TRUE(std::holds_alternative<CaptureOptions>(dryRun));
  EXPECT_TRUE(std::get<CaptureOptions>(dryRun).dryRun);
  EXPECT_FALSE(std::get<CaptureOptions>(parse({})).dryRun);
}

TEST(ManualFlags, MalformedValuesSayWhatTheFlagTakes) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--iso", "0"}, "--iso takes an ISO value"},
      {{"--iso", "-100"}, "--iso takes an ISO value"},
      {{"--iso", "ten"}, "--iso takes an ISO value"},
      {{"--iso", "400x"}, "--iso takes an ISO value"},
      {{"--iso", "nan"}, "--iso takes an ISO value"},
      {{"--iso", "inf"}, "--iso takes an ISO value"},
      {{"--iso="}, "--iso takes an ISO value"},
      {{"--iso"}, "--iso needs a value"},
      {{"--shutter", "1/0"}, "--shutter takes a shutter time"},
      {{"--shutter", "1/"}, "--shutter takes a shutter time"},
      {{"--shutter", "1/-5"}, "--shutter takes a shutter time"},
      {{"--shutter", "0s"}, "--shutter takes a shutter time"},
      {{"--shutter", "-1s"}, "--shutter takes a shutter time"},
      {{"--shutter", "fast"}, "--shutter takes a shutter time"},
      {{"--ev", "one"}, "--ev takes an exposure bias"},
      {{"--ev", "+-1"}, "--ev takes an exposure bias"},
      {{"--ev", "1..2"}, "--ev takes an exposure bias"},
      {{"--focus", "1.5"}, "--focus takes a lens position from 0 (nearest) to 1 (farthest)"},
      {{"--focus", "-0.1"}, "--focus takes a lens position from 0 (nearest) to 1 (farthest)"},
      {{"--wb", "2400"}, "--wb takes a colour temperature from 2500 to 9000 (kelvin)"},
      {{"--wb", "9100"}, "--wb takes a colour temperature from 2500 to 9000 (kelvin)"},
      {{"--wb", "warm"}, "--wb takes a colour temperature from 2500 to 9000 (kelvin)"},
      {{"--ev", "1", "--iso", "100"}, "--ev steers the automatic exposure"},
      {{"--shutter", "1/50", "--ev", "-1"}, "--ev steers the automatic exposure"},
      {{"--dry-run=yes"}, "--dry-run takes no value"},
  };
  for (const auto& [arguments, expected] : cases) {
    auto result = parse(arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << arguments[0] << " " << arguments.back();
    EXPECT_THAT(std::get<UsageError>(result).message, HasSubstr(expected)) << arguments.back();
  }
  // The message quotes what was given, or names the value it lacks.
  EXPECT_THAT(std::get<UsageError>(parse({"--wb", "warm"})).message, HasSubstr("or auto, not 'warm'"));
}

// The simulated camera's lenses, each at the format a capture runs.
class ManualPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = capture::SimulatedCamera::create({});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<capture::SimulatedCamera>>(made));
    camera = std::move(std::get<0>(made));
  }

  capture::CaptureDevice& lens(capture::DeviceType type) { return *camera->device(type); }

  std::variant<ManualStepPlan, std::string> plan(const ManualValues& values,
                                                 capture::DeviceType type = capture::DeviceType::wideAngle) {
    capture::CaptureDevice& device = lens(type);
    return planManualSteps(values, device, *formatFor(device.formats(), false), "the lens");
  }

  ManualStepPlan planned(const ManualValues& values) {
    auto result = plan(values);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get_if<ManualStepPlan>(&result) ? std::get<ManualStepPlan>(result) : ManualStepPlan{};
  }

  std::unique_ptr<capture::SimulatedCamera> camera;
};

TEST_F(ManualPlanTest, ValuesOutsideTheLensRangeNameTheFlagAndTheRange) {
  struct Case {
    ManualValues values;
    capture::DeviceType lens;
    const char* message;
  };
  const Case cases[] = {
      {{.iso = 5000}, capture::DeviceType::wideAngle, "--iso takes 8 to 3264 with the lens, not 5000"},
      {{.iso = 7}, capture::DeviceType::wideAngle, "--iso takes 8 to 3264 with the lens, not 7"},
      {{.iso = 2500}, capture::DeviceType::telephoto, "--iso takes 5 to 2016 with the lens, not 2500"},
      {{.iso = 9}, capture::DeviceType::ultraWide, "--iso takes 10 to 2560 with the lens, not 9"},
      {{.shutterSeconds = 2}, capture::DeviceType::wideAngle, "--shutter takes 1/71429 to 1s with the lens, not 2s"},
      {{.shutterSeconds = 1e-5}, capture::DeviceType::wideAngle, "--shutter takes 1/71429 to 1s with the lens, not 1/100000"},
      {{.exposureBias = 8.5}, capture::DeviceType::wideAngle, "--ev takes -8.0 to +8.0 EV with the lens, not 8.5"},
      {{.exposureBias = -9}, capture::DeviceType::wideAngle, "--ev takes -8.0 to +8.0 EV with the lens, not -9"},
  };
  for (const Case& c : cases) {
    auto result = plan(c.values, c.lens);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.message;
    EXPECT_EQ(std::get<std::string>(result), c.message);
  }
  EXPECT_TRUE(std::holds_alternative<ManualStepPlan>(plan({.iso = 8, .shutterSeconds = 1})));
  EXPECT_TRUE(std::holds_alternative<ManualStepPlan>(plan({.exposureBias = -8})));
}

TEST_F(ManualPlanTest, AValueBetweenStepsTakesTheNearestAndSaysSo) {
  struct Case {
    ManualValues values;
    CameraSettingsSelected setting;
    int step;
    const char* value;
    const char* note;  // empty: on the wheel
  };
  // ISO 8 to 3264: 12, 16, ..., 92, 104, ...
  const Case cases[] = {
      {{.iso = 100}, CameraSettingsSelected::iso, 12, "104", "--iso 100 is not on the ISO wheel; using 104"},
      {{.iso = 104}, CameraSettingsSelected::iso, 12, "104", ""},
      {{.iso = 8}, CameraSettingsSelected::iso, 0, "12", "--iso 8 is not on the ISO wheel; using 12"},
      {{.iso = 3264}, CameraSettingsSelected::iso, -1, "3264", ""},
      {{.shutterSeconds = 1.0 / 250}, CameraSettingsSelected::shutterSpeed, 49, "1/256",
       "--shutter 1/250 is not on the shutter wheel; using 1/256"},
      {{.shutterSeconds = 0.5}, CameraSettingsSelected::shutterSpeed, 1, "1/2", ""},
      {{.shutterSeconds = 1}, CameraSettingsSelected::shutterSpeed, 0, "1s", ""},
      {{.shutterSeconds = 0.3}, CameraSettingsSelected::shutterSpeed, 2, "1/3",
       "--shutter 0.3s is not on the shutter wheel; using 1/3"},
      {{.exposureBias = 1}, CameraSettingsSelected::exposureBias, 45, "+1.0 EV", ""},
      {{.exposureBias = 0.3}, CameraSettingsSelected::exposureBias, 41, "+0.2 EV",
       "--ev 0.3 is not on the exposure-bias (0.2 EV steps) wheel; using +0.2"},
      {{.lensPosition = 0.5}, CameraSettingsSelected::focus, 25, "0.50", ""},
      {{.lensPosition = 0.335}, CameraSettingsSelected::focus, 17, "0.34",
       "--focus 0.335 is not on the focus (0.02 steps) wheel; using 0.34"},
      {{.kelvin = 8000}, CameraSettingsSelected::whiteBalance, 55, "8000K", ""},
      {{.kelvin = 5550}, CameraSettingsSelected::whiteBalance, 30, "5500K",
       "--wb 5550 is not on the white-balance (100 K steps) wheel; using 5500K"},
  };
  for (const Case& c : cases) {
    const ManualStepPlan result = planned(c.values);
    ASSERT_EQ(result.steps.size(), 1u) << c.value;
    EXPECT_EQ(result.steps[0].setting, c.setting);
    if (c.step >= 0) {
      EXPECT_EQ(result.steps[0].step, c.step) << c.value;
    }
    EXPECT_EQ(result.steps[0].value, c.value);
    if (*c.note == '\0') {
      EXPECT_TRUE(result.notes.empty()) << result.notes[0];
    } else {
      EXPECT_EQ(result.notes, std::vector<std::string>{c.note});
    }
  }
}

// The steps found for the flags set the camera, through the camera screen's
// controls, to the values the plan shows.
TEST_F(ManualPlanTest, TheStepsSetTheCameraToThePlannedValues) {
  capture::CaptureDevice& device = lens(capture::DeviceType::wideAngle);
  (void)device.lockForConfiguration();
  (void)device.setActiveFormat(*formatFor(device.formats(), false));
  device.unlockForConfiguration();
  const ManualStepPlan result =
      planned({.iso = 1000, .shutterSeconds = 1.0 / 250, .lensPosition = 0.335, .kelvin = 2500});
  ASSERT_EQ(result.steps.size(), 4u);
  EXPECT_EQ(result.steps[0].setting, CameraSettingsSelected::iso) << "ISO first, then the shutter keeps it";
  ManualControls controls([&] { return &device; });
  for (const ManualStep& step : result.steps) {
    controls.select(step.setting);
    controls.apply(step.setting, step.step);
  }
  const Readouts texts = ManualControls::readouts(device);
  EXPECT_EQ(texts.iso, "988") << "the nearest of 948, 988, 1028";
  EXPECT_EQ(result.steps[0].value, "988");
  EXPECT_EQ(texts.shutter, "1/256");
  EXPECT_EQ(texts.focus, "0.34");
  EXPECT_EQ(texts.whiteBalance, "2500K");
  EXPECT_EQ(device.exposureMode(), capture::ExposureMode::custom);
}

TEST(CaptureDryRun, ShowsThePlanItsDurationsAndTheMoviesSize) {
  CaptureOptions options;
  options.plan.nframes = 60;
  options.plan.delay = 2;
  options.plan.longExposureTime = 2;
  options.plan.slowShutterMode = SlowShutterMode::lightTrails;
  options.format = VideoFormaSelected::cine4k;
  options.lens = ActiveBackCamera::telefoto;
  options.quality = media::EncoderQuality::fast;
  const capture::CaptureFormat camera{{3840, 2160}, 5, 2016, 14e-6, 1, 30};
  ManualStepPlan manual;
  manual.steps.push_back({CameraSettingsSelected::iso, 12, "104"});
  manual.steps.push_back({CameraSettingsSelected::whiteBalance, 30, "5500K"});
  const std::string text = dryRunText(options, camera, manual);
  for (const char* line : {"dry run: nothing is recorded", "  frames         60, one every 2s\n",
                           "  long exposure  1s a frame, lightTrails\n",
                           "  format         cine4k: movie 2016 x 3840, camera 3840 x 2160 at 30 fps\n",
                           "  lens           tele\n", "  self-timer     off\n", "  ISO            104\n",
                           "  shutter        kept as the automatic exposure left it\n",
                           "  exposure bias  0.0 EV\n", "  focus          auto\n", "  white balance  5500K\n",
                           // 2 s and a 1 s exposure a frame for 60 frames; 60 frames at 30 a second.
                           "CAPTURE  00:03:00\n", "OUTPUT   00:00:02\n", "(60 frames at quality fast)"}) {
    EXPECT_THAT(text, HasSubstr(line));
  }

  const std::string automatic = dryRunText(CaptureOptions{}, camera, {});
  for (const char* line : {"  ISO            auto\n", "  shutter        auto\n", "  exposure bias  auto\n",
                           "  long exposure  off\n", "CAPTURE  00:00:15\n", "OUTPUT   00:00:01\n"}) {
    EXPECT_THAT(automatic, HasSubstr(line));
  }
}

TEST(CaptureDryRun, TheMoviesSizeFollowsFramesFormatAndQuality) {
  CaptureOptions options;
  options.quality = media::EncoderQuality::balanced;
  const std::uint64_t thirty = estimatedMovieBytes(options);
  options.plan.nframes = 60;
  EXPECT_EQ(estimatedMovieBytes(options), 2 * thirty);
  options.format = VideoFormaSelected::cine4k;
  EXPECT_LT(estimatedMovieBytes(options), 2 * thirty);
  options.quality = media::EncoderQuality::fast;
  EXPECT_LT(estimatedMovieBytes(options) * 5, 2 * thirty);
  EXPECT_GT(estimatedMovieBytes(options), 0u);
}

}  // namespace
}  // namespace tempello::cli
