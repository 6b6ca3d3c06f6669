#include "platform/capture/CaptureDeviceDiscovery.h"
#include "platform/capture/sim/SimulatedCamera.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tempello::capture {
namespace {

using enum DeviceType;

std::unique_ptr<SimulatedCamera> makeCamera(std::vector<DeviceType> lenses = {wideAngle, ultraWide, telephoto}) {
  auto made = SimulatedCamera::create({.lenses = std::move(lenses)});
  if (auto* message = std::get_if<std::string>(&made)) ADD_FAILURE() << *message;
  return std::move(std::get<std::unique_ptr<SimulatedCamera>>(made));
}

std::vector<DeviceType> typesOf(const std::vector<CaptureDevice*>& devices) {
  std::vector<DeviceType> types;
  for (const CaptureDevice* device : devices) types.push_back(device->deviceType());
  return types;
}

struct DiscoveryCase {
  std::vector<DeviceType> present;
  std::vector<DeviceType> requested;
  std::vector<DeviceType> found;
};

TEST(CaptureDeviceDiscovery, FindsTheRequestedLensesPresentInLensOrder) {
  const std::vector<DiscoveryCase> cases{
      {{wideAngle, ultraWide, telephoto}, {wideAngle, ultraWide, telephoto}, {wideAngle, ultraWide, telephoto}},
      {{wideAngle, ultraWide, telephoto}, {telephoto, wideAngle, ultraWide}, {wideAngle, ultraWide, telephoto}},
      {{telephoto, wideAngle}, {wideAngle, ultraWide, telephoto}, {wideAngle, telephoto}},
      {{ultraWide, wideAngle}, {wideAngle, ultraWide, telephoto}, {wideAngle, ultraWide}},
      {{wideAngle}, {wideAngle, ultraWide, telephoto}, {wideAngle}},
      {{wideAngle, ultraWide, telephoto}, {telephoto}, {telephoto}},
  };
  for (const auto& c : cases) {
    const auto camera = makeCamera(c.present);
    const CaptureDeviceDiscovery discovery(camera->devices(), c.requested);
    EXPECT_EQ(typesOf(discovery.devices()), c.found);
    for (DeviceType type : {wideAngle, ultraWide, telephoto}) {
      const bool expected = std::find(c.found.begin(), c.found.end(), type) != c.found.end();
      EXPECT_EQ(discovery.defaultDevice(type) != nullptr, expected);
      if (expected) {
        EXPECT_EQ(discovery.defaultDevice(type)->deviceType(), type);
      }
    }
  }
}

TEST(SimulatedCamera, RefusesOptionsItCannotMeet) {
  SimulatedCameraOptions noWide{.lenses = {ultraWide, telephoto}};
  SimulatedCameraOptions stillRate{.framesPerSecond = 0};
  SimulatedCameraOptions missingVideo{.sceneVideo = "/nonexistent/scene.mp4"};
  for (const auto& options : {noWide, stillRate, missingVideo}) {
    const auto made = SimulatedCamera::create(options);
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    EXPECT_FALSE(std::get<std::string>(made).empty());
  }
}

TEST(SimulatedCamera, EveryLensListsFourKAndEndsWithFullResolution) {
  auto made = SimulatedCamera::create({.framesPerSecond = 24});
  const auto& camera = std::get<std::unique_ptr<SimulatedCamera>>(made);
  for (const CaptureDevice* device : camera->devices()) {
    const auto formats = device->formats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.back().dimensions, (Dimensions{4032, 3024}));
    EXPECT_EQ(std::count_if(formats.begin(), formats.end(),
                            [](const CaptureFormat& f) { return f.dimensions == Dimensions{3840, 2160}; }),
              1);
    for (const auto& format : formats) {
      EXPECT_GE(format.dimensions.width, format.dimensions.height) << "landscape, as the sensor reports";
      EXPECT_LT(format.minISO, format.maxISO);
      EXPECT_LT(format.minExposureDuration, format.maxExposureDuration);
      EXPECT_EQ(format.maxFrameRate, 24);
    }
    EXPECT_EQ(device->activeFormat(), formats.front());
  }
}

// Everything a caller can read from a device, to see that a refused call changed nothing.
struct Snapshot {
  CaptureFormat format;
  float iso, bias, lensPosition;
  double duration;
  ExposureMode exposureMode;
  FocusMode focusMode;
  WhiteBalanceMode whiteBalanceMode;
  WhiteBalanceGains gains;
  PointOfInterest exposurePoint, focusPoint;

  explicit Snapshot(const CaptureDevice& d)
      : format(d.activeFormat()), iso(d.iso()), bias(d.exposureTargetBias()), lensPosition(d.lensPosition()),
        duration(d.exposureDuration()), exposureMode(d.exposureMode()), focusMode(d.focusMode()),
        whiteBalanceMode(d.whiteBalanceMode()), gains(d.deviceWhiteBalanceGains()),
        exposurePoint(d.exposurePointOfInterest()), focusPoint(d.focusPointOfInterest()) {}
  bool operator==(const Snapshot&) const = default;
};

struct Change {
  std::string name;
  std::function<DeviceStatus(CaptureDevice&)> apply;
};

// Calls that would each change the device's state if it were locked.
std::vector<Change> validChanges() {
  return {
      {"activeFormat", [](CaptureDevice& d) { return d.setActiveFormat(d.formats().back()); }},
      {"exposureMode", [](CaptureDevice& d) { return d.setExposureMode(ExposureMode::custom); }},
      {"customExposure", [](CaptureDevice& d) { return d.setExposureModeCustom(1.0 / 8, 400.0f); }},
      {"targetBias", [](CaptureDevice& d) { return d.setExposureTargetBias(1.5f); }},
      {"exposurePoint", [](CaptureDevice& d) { return d.setExposurePointOfInterest({0.2, 0.3}); }},
      {"focusMode", [](CaptureDevice& d) { return d.setFocusMode(FocusMode::locked); }},
      {"lensPosition", [](CaptureDevice& d) { return d.setFocusModeLocked(0.1f); }},
      {"focusPoint", [](CaptureDevice& d) { return d.setFocusPointOfInterest({0.7, 0.1}); }},
      {"whiteBalanceMode", [](CaptureDevice& d) { return d.setWhiteBalanceMode(WhiteBalanceMode::locked); }},
      {"whiteBalanceGains", [](CaptureDevice& d) { return d.setWhiteBalanceModeLocked({1.5f, 1.0f, 3.0f}); }},
  };
}

class DeviceControls : public ::testing::Test {
 protected:
  std::unique_ptr<SimulatedCamera> camera = makeCamera();
  CaptureDevice& device = *camera->device(wideAngle);
};

TEST_F(DeviceControls, EveryChangeIsRefusedUnlessLockedAndTakesEffectWhenLocked) {
  for (const auto& change : validChanges()) {
    const Snapshot before(device);
    const DeviceStatus refused = change.apply(device);
    ASSERT_FALSE(refused.ok()) << change.name;
    EXPECT_EQ(refused.error(), DeviceError::notLocked) << change.name;
    EXPECT_TRUE(Snapshot(device) == before) << change.name;

    ASSERT_TRUE(device.lockForConfiguration().ok());
    EXPECT_TRUE(change.apply(device).ok()) << change.name;
    device.unlockForConfiguration();
    EXPECT_FALSE(Snapshot(device) == before) << change.name << " changed nothing";
  }
  // After unlocking, changes are refused again.
  EXPECT_EQ(device.setFocusModeLocked(0.9f).error(), DeviceError::notLocked);
}

TEST_F(DeviceControls, ALockHeldElsewhereIsReportedAndChangesStayRefused) {
  camera->sensor(wideAngle)->setHeldElsewhere(true);
  const DeviceStatus lock = device.lockForConfiguration();
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error(), DeviceError::cannotLock);
  EXPECT_FALSE(lock.message().empty());
  EXPECT_EQ(device.setFocusModeLocked(0.2f).error(), DeviceError::notLocked);
  camera->sensor(wideAngle)->setHeldElsewhere(false);
  EXPECT_TRUE(device.lockForConfiguration().ok());
}

TEST_F(DeviceControls, TargetsOutsideTheRangeAreRefusedAndTheEdgesAccepted) {
  ASSERT_TRUE(device.lockForConfiguration().ok());
  const CaptureFormat format = device.activeFormat();
  const std::vector<Change> outside{
      {"iso below", [&](CaptureDevice& d) { return d.setExposureModeCustom(std::nullopt, format.minISO - 1); }},
      {"iso above", [&](CaptureDevice& d) { return d.setExposureModeCustom(std::nullopt, format.maxISO + 1); }},
      {"duration below", [&](CaptureDevice& d) { return d.setExposureModeCustom(format.minExposureDuration / 2, std::nullopt); }},
      {"duration above", [&](CaptureDevice& d) { return d.setExposureModeCustom(format.maxExposureDuration * 2, std::nullopt); }},
      {"bias below", [](CaptureDevice& d) { return d.setExposureTargetBias(d.minExposureTargetBias() - 0.1f); }},
      {"bias above", [](CaptureDevice& d) { return d.setExposureTargetBias(d.maxExposureTargetBias() + 0.1f); }},
      {"lens below", [](CaptureDevice& d) { return d.setFocusModeLocked(-0.01f); }},
      {"lens above", [](CaptureDevice& d) { return d.setFocusModeLocked(1.01f); }},
      {"gain below one", [](CaptureDevice& d) { return d.setWhiteBalanceModeLocked({0.9f, 1, 1}); }},
      {"gain above max", [](CaptureDevice& d) { return d.setWhiteBalanceModeLocked({1, 1, d.maxWhiteBalanceGain() + 0.1f}); }},
      {"point outside", [](CaptureDevice& d) { return d.setFocusPointOfInterest({1.2, 0.5}); }},
      {"exposure point outside", [](CaptureDevice& d) { return d.setExposurePointOfInterest({0.5, -0.1}); }},
  };
  for (const auto& change : outside) {
    const Snapshot before(device);
    const DeviceStatus status = change.apply(device);
    ASSERT_FALSE(status.ok()) << change.name;
    EXPECT_EQ(status.error(), DeviceError::outOfRange) << change.name;
    EXPECT_TRUE(Snapshot(device) == before) << change.name;
  }

  ASSERT_TRUE(device.setExposureModeCustom(format.maxExposureDuration, format.minISO).ok());
  EXPECT_EQ(device.exposureMode(), ExposureMode::custom);
  EXPECT_EQ(device.exposureDuration(), format.maxExposureDuration);
  EXPECT_EQ(device.iso(), format.minISO);
  ASSERT_TRUE(device.setExposureModeCustom(std::nullopt, format.maxISO).ok());
  EXPECT_EQ(device.exposureDuration(), format.maxExposureDuration) << "an absent duration keeps the current one";
  EXPECT_TRUE(device.setExposureTargetBias(device.maxExposureTargetBias()).ok());
  EXPECT_TRUE(device.setFocusModeLocked(1.0f).ok());
  EXPECT_TRUE(device.setWhiteBalanceModeLocked({1, 1, device.maxWhiteBalanceGain()}).ok());
  device.unlockForConfiguration();
}

TEST_F(DeviceControls, OnlyTheDevicesOwnFormatsCanBeActive) {
  ASSERT_TRUE(device.lockForConfiguration().ok());
  CaptureFormat foreign = device.formats().back();
  foreign.dimensions = {1000, 1000};
  EXPECT_EQ(device.setActiveFormat(foreign).error(), DeviceError::unknownFormat);
  const CaptureFormat fourK = device.formats()[3];
  ASSERT_TRUE(device.setActiveFormat(fourK).ok());
  EXPECT_EQ(device.activeFormat(), fourK);
  device.unlockForConfiguration();
}

TEST_F(DeviceControls, AutomaticModesReturnToTheDevicesOwnChoices) {
  ASSERT_TRUE(device.lockForConfiguration().ok());
  const float autoIso = device.iso();
  ASSERT_TRUE(device.setExposureModeCustom(1.0 / 4, 1000.0f).ok());
  ASSERT_TRUE(device.setFocusModeLocked(0.0f).ok());
  ASSERT_TRUE(device.setWhiteBalanceModeLocked({3, 1, 1}).ok());
  ASSERT_TRUE(device.setExposureMode(ExposureMode::continuousAutoExposure).ok());
  ASSERT_TRUE(device.setFocusMode(FocusMode::continuousAutoFocus).ok());
  ASSERT_TRUE(device.setWhiteBalanceMode(WhiteBalanceMode::continuousAutoWhiteBalance).ok());
  device.unlockForConfiguration();
  EXPECT_EQ(device.iso(), autoIso);
  EXPECT_EQ(device.lensPosition(), SimulatedSensor::kSceneFocusDistance);
  const TemperatureAndTint light = device.temperatureAndTintValues(device.deviceWhiteBalanceGains());
  EXPECT_NEAR(light.temperature, SimulatedSensor::kSceneLight.temperature, 1);
}

TEST(DeviceWhiteBalance, TemperatureAndTintSurviveTheRoundTripThroughGains) {
  const auto camera = makeCamera();
  const CaptureDevice& device = *camera->device(wideAngle);
  for (float temperature : {2500.0f, 3200.0f, 4000.0f, 5500.0f, 6500.0f, 9000.0f}) {
    for (float tint : {-50.0f, 0.0f, 40.0f}) {
      const WhiteBalanceGains gains = device.deviceWhiteBalanceGains({temperature, tint});
      const TemperatureAndTint back = device.temperatureAndTintValues(gains);
      EXPECT_NEAR(back.temperature, temperature, 1) << temperature << " K, tint " << tint;
      EXPECT_NEAR(back.tint, tint, 0.1) << temperature << " K, tint " << tint;
    }
  }
}

TEST(DeviceWhiteBalance, WarmerLightNeedsMoreBlueGainAndStaysWithinTheDeviceRangeForTheWheel) {
  const auto camera = makeCamera();
  const CaptureDevice& device = *camera->device(wideAngle);
  WhiteBalanceGains previous = device.deviceWhiteBalanceGains({2500, 0});
  for (float temperature = 2600; temperature <= 9000; temperature += 100) {
    const WhiteBalanceGains gains = device.deviceWhiteBalanceGains({temperature, 0});
    EXPECT_LT(gains.blue, previous.blue) << temperature;
    EXPECT_GT(gains.red, previous.red) << temperature;
    for (float gain : {gains.red, gains.green, gains.blue}) {
      EXPECT_GE(gain, 1.0f) << temperature;
      EXPECT_LE(gain, device.maxWhiteBalanceGain()) << temperature;
    }
    previous = gains;
  }
  // Only ratios count: scaling all gains names the same light.
  const TemperatureAndTint a = device.temperatureAndTintValues({2, 1, 1.5f});
  const TemperatureAndTint b = device.temperatureAndTintValues({4, 2, 3});
  EXPECT_NEAR(a.temperature, b.temperature, 1);
  EXPECT_NEAR(a.tint, b.tint, 0.1);
}

}  // namespace
}  // namespace tempello::capture
