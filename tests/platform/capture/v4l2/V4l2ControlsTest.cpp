/*
 * Checks how V4l2Controls turns camera settings into V4L2 control writes and back again, with a
 * fake driver in place of a device. The fixture replaces the ioctl entry of the V4L2 calls, so
 * queries, writes and reads end up in its fake_. A test puts a camera model into fake_, queries
 * its controls, writes ControlValues, then compares the writes the fake recorded and the values
 * read back. The query must follow the choice of camera, and an error injected before it tests
 * something different from one injected after it. Tables of cases share one test body, with
 * SCOPED_TRACE naming the row that failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/capture/v4l2/V4l2Calls.h"
#include "platform/capture/v4l2/V4l2Controls.h"
#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"

namespace tempello::capture::v4l2 {
namespace {

using Write = FakeV4l2Controls::Write;
using MakeFake = FakeV4l2Controls (*)();

// Any number would do here: the replaced ioctl drops the descriptor before it reaches the fake.
constexpr int kFd = 7;

FakeV4l2Controls webcam() { return FakeV4l2Controls::uvcWebcam(); }
FakeV4l2Controls yuyvCamera() { return FakeV4l2Controls::yuyvCameraWithoutFocusOrWhiteBalance(); }
FakeV4l2Controls phone() { return FakeV4l2Controls::phoneSensor(); }
// A constructor has no address, so the camera without controls needs this function to fit MakeFake
// like the others.
FakeV4l2Controls noControls() { return FakeV4l2Controls(); }

class V4l2ControlsTest : public ::testing::Test {
 protected:
  // Starts from the native calls and swaps ioctl alone; the remaining entries stay as native()
  // supplies them. The lambda captures the fixture rather than a particular fake, so assigning a
  // new camera to fake_ takes effect without installing the calls again.
  V4l2Calls forwardingToFake() {
    V4l2Calls calls = V4l2Calls::native();
    calls.ioctl = [this](int, unsigned long request, void* argument) { return fake_.ioctl(request, argument); };
    return calls;
  }

  // Replaces the fake before querying, so the controls describe the new camera, and the writes and
  // injected errors of an earlier table row are left behind. Tests that must alter the fake before
  // it is queried assign fake_ themselves instead.
  V4l2Controls queried(MakeFake make) {
    fake_ = make();
    return V4l2Controls::query(kFd);
  }

  // The writes the fake accepted from the `from`th on.
  std::vector<Write> writesFrom(std::size_t from) const {
    // The index must not exceed the number of writes recorded so far; when it equals that number
    // the result is empty.
    return {fake_.writes().begin() + static_cast<std::ptrdiff_t>(from), fake_.writes().end()};
  }

  // Declared before calls_, so it is built first and destroyed last, and the lambda held by calls_
  // never outlives the fake it refers to.
  FakeV4l2Controls fake_;
  ScopedV4l2Calls calls_{forwardingToFake()};
};

// Both optionals must agree on being empty, and two empty ones pass. The range overload below
// calls this one for its ends, so a failure trace shows the quantity and then which end was off.
void expectNear(const std::optional<double>& actual, const std::optional<double>& expected, const char* what) {
  SCOPED_TRACE(what);
  // A fatal failure returns from this helper only, and the calling test carries on with its next
  // check. It also keeps the code below from dereferencing an empty actual value.
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (expected) {
    // The tolerance is relative above 1 and absolute below it: an expected 3200 allows 3.2 either
    // way, an expected 0.5 allows 0.001.
    EXPECT_NEAR(*actual, *expected, 1e-3 * std::max(1.0, std::abs(*expected)));
  }
}

void expectNear(const std::optional<ValueRange>& actual, const std::optional<ValueRange>& expected, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(actual.has_value(), expected.has_value());
  // Presence was found equal above, so both are empty here and there are no ends to compare.
  if (!expected) return;
  expectNear(actual->minimum, expected->minimum, "minimum");
  expectNear(actual->maximum, expected->maximum, "maximum");
}

// Modes equal, numbers within rounding.
void expectValues(const ControlValues& actual, const ControlValues& expected) {
  // Modes are optionals of enumerators and have no rounding, so a mode missing on one side fails
  // just like a different mode.
  EXPECT_EQ(actual.exposureMode, expected.exposureMode);
  EXPECT_EQ(actual.focusMode, expected.focusMode);
  EXPECT_EQ(actual.whiteBalanceMode, expected.whiteBalanceMode);
  expectNear(actual.exposureDuration, expected.exposureDuration, "exposure duration");
  expectNear(actual.iso, expected.iso, "ISO");
  expectNear(actual.bias, expected.bias, "bias");
  expectNear(actual.lensPosition, expected.lensPosition, "lens position");
  expectNear(actual.temperature, expected.temperature, "temperature");
}

// Queries each camera and compares what it offers, without writing anything. Fields left out of an
// expected value keep their defaults, so the short rows also assert what is absent: the yuyv
// camera must report no focus modes, white balance modes, bias or temperature.
TEST_F(V4l2ControlsTest, EachCameraOffersTheModesAndRangesOfItsControls) {
  struct Case {
    const char* camera;
    // A function instead of a finished fake, so each row gets a newly built camera when its turn
    // comes.
    MakeFake make;
    ControlCapabilities expected;
  };
  // Exposure time is counted in units of 100 microseconds by V4L2, so the webcam's lower end of
  // 0.0003 s is a setting of 3 and its upper end of 0.2047 s a setting of 2047.
  const Case cases[] = {
      {"webcam",
       webcam,
       {.exposureModes = {ExposureMode::locked, ExposureMode::continuousAutoExposure, ExposureMode::custom},
        .focusModes = {FocusMode::locked, FocusMode::continuousAutoFocus},
        .whiteBalanceModes = {WhiteBalanceMode::locked, WhiteBalanceMode::continuousAutoWhiteBalance},
        .iso = ValueRange{100, 3200},
        .exposureDuration = ValueRange{0.0003, 0.2047},
        .temperature = ValueRange{2800, 6500},
        .lensPosition = true}},
      // Its focus controls are disabled, and it has no automatic exposure.
      {"yuyv camera",
       yuyvCamera,
       {.exposureModes = {ExposureMode::locked, ExposureMode::custom},
        .iso = ValueRange{100, 3200},
        .exposureDuration = ValueRange{0.0001, 0.5}}},
      {"phone sensor",
       phone,
       {.exposureModes = {ExposureMode::locked, ExposureMode::continuousAutoExposure, ExposureMode::custom},
        .focusModes = {FocusMode::locked, FocusMode::autoFocus, FocusMode::continuousAutoFocus},
        .whiteBalanceModes = {WhiteBalanceMode::locked, WhiteBalanceMode::autoWhiteBalance,
                              WhiteBalanceMode::continuousAutoWhiteBalance},
        .iso = ValueRange{50, 1600},
        .exposureDuration = ValueRange{0.0001, 1},
        .bias = ValueRange{-2, 2},
        .temperature = ValueRange{2000, 8000},
        .lensPosition = true}},
      // It exposes by itself and offers nothing else.
      {"camera without controls", noControls, {.exposureModes = {ExposureMode::continuousAutoExposure}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    const V4l2Controls controls = queried(c.make);
    // Refers to data reached through controls, which therefore has to stay alive for the whole
    // loop body.
    const ControlCapabilities& actual = controls.capabilities();
    EXPECT_EQ(actual.exposureModes, c.expected.exposureModes);
    EXPECT_EQ(actual.focusModes, c.expected.focusModes);
    EXPECT_EQ(actual.whiteBalanceModes, c.expected.whiteBalanceModes);
    expectNear(actual.iso, c.expected.iso, "ISO");
    expectNear(actual.exposureDuration, c.expected.exposureDuration, "exposure duration");
    expectNear(actual.bias, c.expected.bias, "bias");
    expectNear(actual.temperature, c.expected.temperature, "temperature");
    EXPECT_EQ(actual.lensPosition, c.expected.lensPosition);
  }
}

// Lets a table row name one field of ControlValues and carry its number as a plain double.
// wanting() builds the request from it and valueOf() picks the same field out of the answer, so a
// new enumerator needs a case in both.
enum class Quantity { exposure, iso, bias, lens, temperature };

// The quantity with the mode that makes it settable.
ControlValues wanting(Quantity quantity, double value) {
  switch (quantity) {
    case Quantity::exposure:
      return {.exposureMode = ExposureMode::custom, .exposureDuration = value};
    case Quantity::iso:
      return {.exposureMode = ExposureMode::custom, .iso = static_cast<float>(value)};
    case Quantity::bias:
      // Bias is the one quantity requested without a mode; the rows that use it run with the
      // exposure mode the phone sensor starts in.
      return {.bias = static_cast<float>(value)};
    case Quantity::lens:
      return {.focusMode = FocusMode::locked, .lensPosition = static_cast<float>(value)};
    case Quantity::temperature:
      return {.whiteBalanceMode = WhiteBalanceMode::locked, .temperature = static_cast<float>(value)};
  }
  // Reached only if quantity holds something other than the listed enumerators, since each case
  // above returns.
  return {};
}

// An empty field stays empty in the result, so a value the camera did not report fails as missing
// in expectNear instead of passing for zero.
std::optional<double> valueOf(const ControlValues& values, Quantity quantity) {
  switch (quantity) {
    case Quantity::exposure:
      return values.exposureDuration;
    case Quantity::iso:
      return values.iso;
    case Quantity::bias:
      return values.bias;
    case Quantity::lens:
      return values.lensPosition;
    case Quantity::temperature:
      return values.temperature;
  }
  return std::nullopt;
}

// Sends one quantity per row and checks both directions: the integer the driver got and the value
// read() makes of it. Out-of-range requests succeed with the nearest limit, so a webcam exposure
// of 10 s is sent as 2047 and not refused.
TEST_F(V4l2ControlsTest, ValuesAreClampedAndSnappedOnTheWayInAndMappedBackOnTheWayOut) {
  struct Case {
    const char* camera;
    MakeFake make;
    Quantity quantity;
    // In the units of ControlValues: seconds, ISO, EV, a lens position from 0 to 1, or kelvin.
    double wanted;
    std::uint32_t control;
    std::int64_t sent;  // what the driver must receive
    // Follows from the setting that was sent, not from the request: 0.00123 s is 12.3 units, goes
    // out as 12 and reads back as 0.0012 s.
    double readBack;
  };
  // Gain maps linearly onto ISO: 1000 on the webcam is 900 / 3100 of 255, or 74.03, sent as 74 and
  // read back as about 999.6. The lens scale is inverted and then snapped to the control's step:
  // 0.332 gives 250 * 0.668 = 167, which becomes 165 and reads back as 85 / 250 = 0.34. For menus
  // the number sent is the entry's index, so ISO 1000 sends 4, the entry for 800.
  const Case cases[] = {
      {"webcam", webcam, Quantity::exposure, 0.01, V4L2_CID_EXPOSURE_ABSOLUTE, 100, 0.01},
      {"webcam", webcam, Quantity::exposure, 0.00123, V4L2_CID_EXPOSURE_ABSOLUTE, 12, 0.0012},
      {"webcam", webcam, Quantity::exposure, 1e-6, V4L2_CID_EXPOSURE_ABSOLUTE, 3, 0.0003},
      {"webcam", webcam, Quantity::exposure, 10, V4L2_CID_EXPOSURE_ABSOLUTE, 2047, 0.2047},
      {"webcam", webcam, Quantity::iso, 100, V4L2_CID_GAIN, 0, 100},
      {"webcam", webcam, Quantity::iso, 1000, V4L2_CID_GAIN, 74, 100 + 74 * 3100 / 255.0},
      {"webcam", webcam, Quantity::iso, 3200, V4L2_CID_GAIN, 255, 3200},
      {"webcam", webcam, Quantity::iso, 25, V4L2_CID_GAIN, 0, 100},
      {"webcam", webcam, Quantity::iso, 6400, V4L2_CID_GAIN, 255, 3200},
      // Larger settings focus closer.
      {"webcam", webcam, Quantity::lens, 0, V4L2_CID_FOCUS_ABSOLUTE, 250, 0},
      {"webcam", webcam, Quantity::lens, 1, V4L2_CID_FOCUS_ABSOLUTE, 0, 1},
      {"webcam", webcam, Quantity::lens, 0.332, V4L2_CID_FOCUS_ABSOLUTE, 165, 0.34},
      {"webcam", webcam, Quantity::lens, -0.5, V4L2_CID_FOCUS_ABSOLUTE, 250, 0},
      {"webcam", webcam, Quantity::lens, 1.5, V4L2_CID_FOCUS_ABSOLUTE, 0, 1},
      {"webcam", webcam, Quantity::temperature, 5003, V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000, 5000},
      {"webcam", webcam, Quantity::temperature, 5006, V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5010, 5010},
      {"webcam", webcam, Quantity::temperature, 1000, V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 2800},
      {"webcam", webcam, Quantity::temperature, 9000, V4L2_CID_WHITE_BALANCE_TEMPERATURE, 6500, 6500},
      {"yuyv camera", yuyvCamera, Quantity::exposure, 0.25, V4L2_CID_EXPOSURE_ABSOLUTE, 2500, 0.25},
      {"yuyv camera", yuyvCamera, Quantity::iso, 1650, V4L2_CID_ANALOGUE_GAIN, 132, 1650},
      {"yuyv camera", yuyvCamera, Quantity::iso, 50, V4L2_CID_ANALOGUE_GAIN, 16, 100},
      {"phone sensor", phone, Quantity::exposure, 1 / 250.0, V4L2_CID_EXPOSURE_ABSOLUTE, 40, 0.004},
      // ISO and bias are menus: the nearest entry.
      {"phone sensor", phone, Quantity::iso, 120, V4L2_CID_ISO_SENSITIVITY, 1, 100},
      {"phone sensor", phone, Quantity::iso, 1000, V4L2_CID_ISO_SENSITIVITY, 4, 800},
      {"phone sensor", phone, Quantity::iso, 10, V4L2_CID_ISO_SENSITIVITY, 0, 50},
      {"phone sensor", phone, Quantity::iso, 1e5, V4L2_CID_ISO_SENSITIVITY, 5, 1600},
      {"phone sensor", phone, Quantity::bias, 0.7, V4L2_CID_AUTO_EXPOSURE_BIAS, 4, 0.5},
      {"phone sensor", phone, Quantity::bias, -5, V4L2_CID_AUTO_EXPOSURE_BIAS, 0, -2},
      {"phone sensor", phone, Quantity::bias, 5, V4L2_CID_AUTO_EXPOSURE_BIAS, 6, 2},
      {"phone sensor", phone, Quantity::lens, 0.25, V4L2_CID_FOCUS_ABSOLUTE, 767, 256 / 1023.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.camera << " wants " << c.wanted);
    const V4l2Controls controls = queried(c.make);
    ASSERT_EQ(controls.write(kFd, wanting(c.quantity, c.wanted)), std::nullopt);
    // Searches from the back for the last write to this control, the one that leaves the final
    // setting. Writes to other controls, such as the switch to manual mode, are passed over.
    const auto sent = std::find_if(fake_.writes().rbegin(), fake_.writes().rend(),
                                   [&](const Write& write) { return write.id == c.control; });
    // Stops here if the control was never written, because the next line dereferences the
    // iterator.
    ASSERT_NE(sent, fake_.writes().rend());
    // Compared exactly, unlike the value read back, so rounding to a neighbouring step is caught
    // here.
    EXPECT_EQ(sent->value, c.sent);
    expectNear(valueOf(controls.read(kFd), c.quantity), c.readBack, "read back");
  }
}

// Writes modes and values together in one request and checks the order in which they reach the
// driver, then that the values took hold.
TEST_F(V4l2ControlsTest, ManualValuesAreWrittenAfterTheAutomaticsThatGovernThemAreOff) {
  struct Case {
    const char* camera;
    MakeFake make;
    ControlValues wanted;
    // Pairs of control ids; the first write to the left one must come before the first write to
    // the right one. The webcam has no pair for ISO, which it takes from a plain gain control.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> automaticBeforeManual;
    ControlValues readBack;
  };
  // The same request gives different readings on each camera. ISO 400 is gain 24.7 on the webcam,
  // sent as 25 and read back as about 403.9, while the phone sensor has a menu entry for exactly
  // 400. Lens position 0.2 is setting 200 of 250 on the webcam, and 818.4 rounded to 818 of 1023
  // on the phone sensor.
  const ControlValues everything = {
      .exposureMode = ExposureMode::custom,
      .iso = 400,
      .exposureDuration = 0.02,
      .focusMode = FocusMode::locked,
      .lensPosition = 0.2f,
      .whiteBalanceMode = WhiteBalanceMode::locked,
      .temperature = 3200,
  };
  // In the ISO-only row nothing but ISO was requested, so the other expected numbers, such as 0.01
  // s and 5000 K, are the settings the fake starts with.
  const Case cases[] = {
      {"webcam",
       webcam,
       everything,
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE},
        {V4L2_CID_FOCUS_AUTO, V4L2_CID_FOCUS_ABSOLUTE},
        {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_WHITE_BALANCE_TEMPERATURE}},
       {.exposureMode = ExposureMode::custom,
        .iso = 100 + 25 * 3100 / 255.0f,
        .exposureDuration = 0.02,
        .focusMode = FocusMode::locked,
        .lensPosition = 0.2f,
        .whiteBalanceMode = WhiteBalanceMode::locked,
        .temperature = 3200}},
      {"phone sensor",
       phone,
       everything,
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE},
        {V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_CID_ISO_SENSITIVITY},
        {V4L2_CID_FOCUS_AUTO, V4L2_CID_FOCUS_ABSOLUTE},
        {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_WHITE_BALANCE_TEMPERATURE}},
       {.exposureMode = ExposureMode::custom,
        .iso = 400,
        .exposureDuration = 0.02,
        .bias = 0,
        .focusMode = FocusMode::locked,
        .lensPosition = (1023 - 818) / 1023.0f,
        .whiteBalanceMode = WhiteBalanceMode::locked,
        .temperature = 3200}},
      // A chosen ISO alone turns automatic ISO off, exposure staying automatic.
      {"phone sensor, ISO only",
       phone,
       {.iso = 800},
       {{V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_CID_ISO_SENSITIVITY}},
       {.exposureMode = ExposureMode::continuousAutoExposure,
        .iso = 800,
        .exposureDuration = 0.01,
        .bias = 0,
        .focusMode = FocusMode::continuousAutoFocus,
        .lensPosition = 1,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance,
        .temperature = 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    const V4l2Controls controls = queried(c.make);
    ASSERT_EQ(controls.write(kFd, c.wanted), std::nullopt);
    // Yields the end iterator when the control was never written, and the loop below relies on
    // that.
    const auto firstWrite = [&](std::uint32_t id) {
      return std::find_if(fake_.writes().begin(), fake_.writes().end(),
                          [&](const Write& write) { return write.id == id; });
    };
    for (const auto& [automatic, manual] : c.automaticBeforeManual) {
      ASSERT_NE(firstWrite(manual), fake_.writes().end());
      // An automatic that was never written also fails here, since its end iterator is not less
      // than the position of the manual write.
      EXPECT_LT(firstWrite(automatic), firstWrite(manual)) << "control " << manual;
    }
    expectValues(controls.read(kFd), c.readBack);
  }
}

// Locks all three modes without giving any values, and expects the settings the automatics had
// reached to remain. Exposure reads back as custom instead of locked, while focus and white
// balance do read back as locked.
TEST_F(V4l2ControlsTest, LockingKeepsTheValuesTheAutomaticsChose) {
  struct Case {
    const char* camera;
    MakeFake make;
    // Raw driver settings by control id, not the units of ControlValues.
    std::vector<std::pair<std::uint32_t, std::int64_t>> automaticSettings;
    ControlValues readBack;
  };
  // Raw settings come back converted: webcam exposure 333 is 0.0333 s, and focus 95 is 155 / 250 =
  // 0.62. The webcam row sets no gain, so its ISO comes from the fake's starting gain of 32, about
  // 489. On the phone sensor ISO setting 3 is the menu entry for 400.
  const Case cases[] = {
      {"webcam",
       webcam,
       {{V4L2_CID_EXPOSURE_ABSOLUTE, 333}, {V4L2_CID_FOCUS_ABSOLUTE, 95}, {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5120}},
       {.exposureMode = ExposureMode::custom,
        .iso = 100 + 32 * 3100 / 255.0f,
        .exposureDuration = 0.0333,
        .focusMode = FocusMode::locked,
        .lensPosition = (250 - 95) / 250.0f,
        .whiteBalanceMode = WhiteBalanceMode::locked,
        .temperature = 5120}},
      {"phone sensor",
       phone,
       {{V4L2_CID_EXPOSURE_ABSOLUTE, 77},
        {V4L2_CID_ISO_SENSITIVITY, 3},
        {V4L2_CID_FOCUS_ABSOLUTE, 512},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 6100}},
       {.exposureMode = ExposureMode::custom,
        .iso = 400,
        .exposureDuration = 0.0077,
        .bias = 0,
        .focusMode = FocusMode::locked,
        .lensPosition = (1023 - 512) / 1023.0f,
        .whiteBalanceMode = WhiteBalanceMode::locked,
        .temperature = 6100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    const V4l2Controls controls = queried(c.make);
    // Done after the query, so a value remembered from query time and written back by the lock
    // would differ from the expected reading. Doing it before queried() would have no effect, as
    // that replaces the fake.
    for (const auto& [id, setting] : c.automaticSettings) fake_.setAutomaticValue(id, setting);
    const ControlValues lock = {.exposureMode = ExposureMode::locked,
                                .focusMode = FocusMode::locked,
                                .whiteBalanceMode = WhiteBalanceMode::locked};
    ASSERT_EQ(controls.write(kFd, lock), std::nullopt);
    expectValues(controls.read(kFd), c.readBack);
  }
}

// Brings the camera into a starting state, requests new modes and compares the exact list of
// writes that this causes.
TEST_F(V4l2ControlsTest, ModesSwitchTheDeviceControlsAndReadBack) {
  struct Case {
    const char* camera;
    MakeFake make;
    // Written first to get away from the state the fake starts in; an empty one writes nothing of
    // interest and must still succeed.
    ControlValues before;
    ControlValues wanted;
    // Complete and in order, so an additional, missing or swapped write fails the row. For
    // one-shot focus the continuous automatic goes off before the start control is triggered.
    std::vector<Write> writes;
    ControlValues readModes;  // only the modes are compared
  };
  // Switching the phone sensor's exposure mode takes two writes, as its ISO has an automatic of
  // its own that must follow the exposure mode in both directions. The webcam needs only the
  // exposure control.
  const Case cases[] = {
      // Webcams have no AUTO entry: aperture priority is their automatic exposure.
      {"webcam",
       webcam,
       {.exposureMode = ExposureMode::custom},
       {.exposureMode = ExposureMode::continuousAutoExposure},
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY}},
       {.exposureMode = ExposureMode::continuousAutoExposure,
        .focusMode = FocusMode::continuousAutoFocus,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance}},
      {"webcam",
       webcam,
       {},
       {.exposureMode = ExposureMode::custom},
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}},
       {.exposureMode = ExposureMode::custom,
        .focusMode = FocusMode::continuousAutoFocus,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance}},
      {"webcam",
       webcam,
       {.focusMode = FocusMode::locked, .whiteBalanceMode = WhiteBalanceMode::locked},
       {.focusMode = FocusMode::continuousAutoFocus, .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance},
       {{V4L2_CID_FOCUS_AUTO, 1}, {V4L2_CID_AUTO_WHITE_BALANCE, 1}},
       {.exposureMode = ExposureMode::continuousAutoExposure,
        .focusMode = FocusMode::continuousAutoFocus,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance}},
      {"phone sensor",
       phone,
       {.exposureMode = ExposureMode::custom},
       {.exposureMode = ExposureMode::continuousAutoExposure},
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO}, {V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_ISO_SENSITIVITY_AUTO}},
       {.exposureMode = ExposureMode::continuousAutoExposure,
        .focusMode = FocusMode::continuousAutoFocus,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance}},
      {"phone sensor",
       phone,
       {},
       {.exposureMode = ExposureMode::custom},
       {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_ISO_SENSITIVITY_MANUAL}},
       {.exposureMode = ExposureMode::custom,
        .focusMode = FocusMode::continuousAutoFocus,
        .whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance}},
      // The one-shot automatics run once and leave the mode ExposureMode::locked.
      {"phone sensor",
       phone,
       {},
       {.focusMode = FocusMode::autoFocus, .whiteBalanceMode = WhiteBalanceMode::autoWhiteBalance},
       {{V4L2_CID_FOCUS_AUTO, 0},
        {V4L2_CID_AUTO_FOCUS_START, 1},
        {V4L2_CID_AUTO_WHITE_BALANCE, 0},
        {V4L2_CID_DO_WHITE_BALANCE, 1}},
       {.exposureMode = ExposureMode::continuousAutoExposure,
        .focusMode = FocusMode::locked,
        .whiteBalanceMode = WhiteBalanceMode::locked}},
      // Without an automatic exposure control there is nothing to switch.
      {"yuyv camera",
       yuyvCamera,
       {},
       {.exposureMode = ExposureMode::custom},
       {},
       {.exposureMode = ExposureMode::custom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    const V4l2Controls controls = queried(c.make);
    ASSERT_EQ(controls.write(kFd, c.before), std::nullopt);
    // Taken between the two writes, so those that set up the starting state are left out of the
    // comparison.
    const std::size_t before = fake_.writes().size();
    ASSERT_EQ(controls.write(kFd, c.wanted), std::nullopt);
    EXPECT_EQ(writesFrom(before), c.writes);
    const ControlValues read = controls.read(kFd);
    EXPECT_EQ(read.exposureMode, c.readModes.exposureMode);
    EXPECT_EQ(read.focusMode, c.readModes.focusMode);
    EXPECT_EQ(read.whiteBalanceMode, c.readModes.whiteBalanceMode);
  }
}

// Covers requests that no clamping can satisfy: modes or quantities the camera lacks, and a number
// that is not one. The whole request has to be checked before its first write, or a refusal would
// leave the camera half changed.
TEST_F(V4l2ControlsTest, WhatTheCameraCannotDoIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    MakeFake make;
    ControlValues wanted;
  };
  // The bias row combines a valid mode with an unsupported value: writing the mode before checking
  // the bias would leave a write behind. NaN needs its own refusal because comparisons with it are
  // false, so limits alone would not settle on a setting.
  const Case cases[] = {
      {"one-shot exposure", webcam, {.exposureMode = ExposureMode::autoExpose}},
      {"bias on a webcam, with a mode it has", webcam, {.exposureMode = ExposureMode::custom, .bias = 1}},
      {"one-shot focus on a webcam", webcam, {.focusMode = FocusMode::autoFocus}},
      {"lens position without focus controls", yuyvCamera, {.lensPosition = 0.5f}},
      {"focus mode without focus controls", yuyvCamera, {.focusMode = FocusMode::continuousAutoFocus}},
      {"white balance without its controls", yuyvCamera, {.whiteBalanceMode = WhiteBalanceMode::locked}},
      {"automatic exposure on a manual camera", yuyvCamera, {.exposureMode = ExposureMode::continuousAutoExposure}},
      {"custom exposure without controls", noControls, {.exposureMode = ExposureMode::custom}},
      {"exposure time without controls", noControls, {.exposureDuration = 0.01}},
      {"an ISO that is not a number",
       webcam,
       {.exposureMode = ExposureMode::custom, .iso = std::numeric_limits<float>::quiet_NaN()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const V4l2Controls controls = queried(c.make);
    const auto failure = controls.write(kFd, c.wanted);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->error, EINVAL);
    // A refused request says nothing about the device, so it must not be taken for a disconnected
    // camera.
    EXPECT_FALSE(failure->cameraGone());
    EXPECT_FALSE(failure->message.empty());
    // Nothing was recorded since the fake was made, which also shows that querying the controls
    // writes nothing.
    EXPECT_TRUE(fake_.writes().empty());
  }
}

// Lets the driver reject the exposure time with different errors. The error number must come
// through unchanged, and only those for a missing device may report the camera as gone.
TEST_F(V4l2ControlsTest, ARefusedWriteSaysWhetherTheCameraIsGone) {
  const std::pair<int, bool> cases[] = {{ENODEV, true}, {ENXIO, true}, {EIO, false}, {EBUSY, false}};
  for (const auto& [error, gone] : cases) {
    SCOPED_TRACE(error);
    // Queried anew for each error, so the failure injected in the previous round is gone.
    const V4l2Controls controls = queried(webcam);
    // Injected after the query: the control is already known, so the request passes the capability
    // check and fails at the write itself. A failure present during the query would make the
    // control count as missing.
    fake_.failControl(V4L2_CID_EXPOSURE_ABSOLUTE, error);
    const auto failure = controls.write(kFd, {.exposureMode = ExposureMode::custom, .exposureDuration = 0.01});
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->error, error);
    EXPECT_EQ(failure->cameraGone(), gone);
    EXPECT_FALSE(failure->message.empty());
  }
}

// Removes the camera after its controls were queried. The request is one the camera supported, so
// the failure has to come from the driver with ENODEV and not from the capability check with
// EINVAL.
TEST_F(V4l2ControlsTest, AVanishedCameraFailsAsGoneAndReadsNothing) {
  const V4l2Controls controls = queried(webcam);
  fake_.disappear();
  const auto failure = controls.write(kFd, {.exposureMode = ExposureMode::continuousAutoExposure});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error, ENODEV);
  EXPECT_TRUE(failure->cameraGone());
  // Every field must be empty, the modes included; settings known from the query must not be
  // passed off as current.
  EXPECT_EQ(controls.read(kFd), ControlValues{});

  // Asked afresh it has no controls: a camera that exposes by itself.
  const V4l2Controls afterwards = V4l2Controls::query(kFd);
  // The same result as for the camera without controls in the first test, so a query alone does
  // not tell a vanished camera from one that has none.
  EXPECT_EQ(afterwards.capabilities(), ControlCapabilities{.exposureModes = {ExposureMode::continuousAutoExposure}});
  EXPECT_TRUE(afterwards.describe().empty());
}

// Queries the same camera twice, the second time with a fake that answers only the old queries,
// and expects equal capabilities.
TEST_F(V4l2ControlsTest, DriversWithoutExtendedQueriesAreAskedTheOldWay) {
  // Copied, because the V4l2Controls it comes from is a temporary that ends with this statement.
  const ControlCapabilities extended = queried(webcam).capabilities();
  // Not done through queried(), which would query before the fake is limited to the old queries on
  // the next line.
  fake_ = webcam();
  fake_.answerOnlyOldQueries();
  const ControlCapabilities old = V4l2Controls::query(kFd).capabilities();
  EXPECT_EQ(old, extended);
  // Two empty results would be equal as well, so this check and the next make sure that controls
  // were really found.
  EXPECT_TRUE(old.exposureDuration.has_value());
  EXPECT_TRUE(old.lensPosition);
}

// A single control that fails to read costs only its own quantity: ISO disappears from
// capabilities and readings, while exposure time stays available.
TEST_F(V4l2ControlsTest, AControlThatCannotBeReadCountsAsMissing) {
  fake_ = webcam();
  // Set before the query, so the control is already failing when V4l2Controls looks for it.
  fake_.failControl(V4L2_CID_GAIN, EIO);
  const V4l2Controls controls = V4l2Controls::query(kFd);
  EXPECT_FALSE(controls.capabilities().iso.has_value());
  EXPECT_TRUE(controls.capabilities().exposureDuration.has_value());
  EXPECT_FALSE(controls.read(kFd).iso.has_value());
}

// Compares the description as a whole, so wording and order of the lines count. Controls a camera
// lacks get no line, which leaves the camera without controls with an empty list.
TEST_F(V4l2ControlsTest, DescribeListsOneLinePerControl) {
  struct Case {
    const char* camera;
    MakeFake make;
    std::vector<std::string> lines;
  };
  // Times below a second are shown as rounded fractions: 0.0003 s becomes 1/3333 s, and 0.2047 s,
  // being 1/4.89, becomes 1/5 s. ISO is marked as gain where it is derived from a gain control,
  // and unmarked on the phone sensor, which has an ISO menu.
  const Case cases[] = {
      {"webcam",
       webcam,
       {"automatic exposure yes", "exposure 1/3333 s .. 1/5 s", "ISO 100 .. 3200 (gain)", "autofocus continuous",
        "focus (lens position) yes", "automatic white balance continuous", "white balance 2800 .. 6500 K"}},
      {"yuyv camera", yuyvCamera, {"exposure 1/10000 s .. 1/2 s", "ISO 100 .. 3200 (gain)"}},
      {"phone sensor",
       phone,
       {"automatic exposure yes", "exposure 1/10000 s .. 1 s", "ISO 50 .. 1600", "exposure bias -2 .. +2 EV",
        "autofocus continuous, one-shot", "focus (lens position) yes", "automatic white balance continuous, one-shot",
        "white balance 2000 .. 8000 K"}},
      {"camera without controls", noControls, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    EXPECT_EQ(queried(c.make).describe(), c.lines);
  }
}

}  // namespace
}  // namespace tempello::capture::v4l2
