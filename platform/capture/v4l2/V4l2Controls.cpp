/*
 * Finds the camera controls a V4L2 device has and translates between their raw settings and ISO,
 * seconds, EV, lens position and kelvin. query() walks the device's controls once and builds a
 * State that stays unchanged afterwards. read() and write() take the file descriptor from the
 * caller, so the same State serves a device that was opened again. write() first refuses what the
 * camera cannot do, then switches modes, then sets values: devices commonly reject or ignore
 * manual values while the automatic is on.
 */
#include "platform/capture/v4l2/V4l2Controls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/capture/v4l2/V4l2Calls.h"

namespace tempello::capture::v4l2 {

namespace {

// Guards against drivers that enumerate without end.
constexpr int kMaxControls = 1024;
// Caps the device calls for one menu, since a driver could report a huge maximum.
constexpr std::int64_t kMaxMenuEntries = 256;

constexpr double kExposureUnit = 100e-6;  // seconds per unit of V4L2_CID_EXPOSURE_ABSOLUTE
constexpr double kBiasUnit = 0.001;       // EV per unit of V4L2_CID_AUTO_EXPOSURE_BIAS
// The ISO range a plain gain control is spread over. Gain units differ between drivers, so the ISO
// figures made from them are nominal.
constexpr double kGainMinimumIso = 100;
constexpr double kGainMaximumIso = 3200;

// Discovery skips a control whose id is not listed here, so a new control needs an entry as well
// as a place in State.
constexpr std::uint32_t kMappedIds[] = {
    V4L2_CID_EXPOSURE_AUTO,
    V4L2_CID_EXPOSURE_ABSOLUTE,
    V4L2_CID_ISO_SENSITIVITY,
    V4L2_CID_ISO_SENSITIVITY_AUTO,
    V4L2_CID_GAIN,
    V4L2_CID_ANALOGUE_GAIN,
    V4L2_CID_AUTO_EXPOSURE_BIAS,
    V4L2_CID_FOCUS_AUTO,
    V4L2_CID_AUTO_FOCUS_START,
    V4L2_CID_FOCUS_ABSOLUTE,
    V4L2_CID_AUTO_WHITE_BALANCE,
    V4L2_CID_DO_WHITE_BALANCE,
    V4L2_CID_WHITE_BALANCE_TEMPERATURE,
};

// A control as the device describes it.
struct DeviceControl {
  std::uint32_t id = 0;
  std::uint32_t type = 0;
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  // Stays at 1 or more, because nearestSetting() divides by it.
  std::int64_t step = 1;
  // Menus: the entries the device has, index -> meaning (the index itself, or
  // the value of an integer menu's entry).
  std::map<std::int64_t, std::int64_t> menu{};

  // False for controls that are not menus, whose map stays empty.
  bool hasEntry(std::int64_t index) const { return menu.contains(index); }
};

// A numeric control and the linear map from what its settings mean to the
// model's unit: quantity = offset + scale * meaning.
struct ScaledControl {
  DeviceControl control;
  double offset = 0;
  // May be negative, as for the lens, but not zero: settingFor() divides by it.
  double scale = 1;
};

// A mode control to set; none when the camera lacks it.
struct Setting {
  // Points into the optional handed to settingOf(), which must outlive this.
  const DeviceControl* control = nullptr;
  std::int64_t value = 0;
};

std::optional<std::int64_t> readSetting(int fd, std::uint32_t id) {
  v4l2_ext_control control{};
  control.id = id;
  v4l2_ext_controls controls{};
  controls.which = V4L2_CTRL_WHICH_CUR_VAL;
  controls.count = 1;
  controls.controls = &control;
  if (retryingIoctl(fd, VIDIOC_G_EXT_CTRLS, &controls) != 0) return std::nullopt;
  // The kernel struct is packed, so its field is copied to a local first; the optional's
  // constructor takes a reference, which cannot bind to a packed field.
  const std::int64_t value = control.value;
  return value;
}

ControlFailure failure(int error, std::string_view what) {
  // The same two codes as in ControlFailure::cameraGone(); keep them alike, or the message and the
  // camera's state would disagree.
  if (error == ENODEV || error == ENXIO) return {error, "The camera was disconnected."};
  return {error, "The camera refused the " + std::string(what) + ": " + std::generic_category().message(error) + "."};
}

std::optional<ControlFailure> writeSetting(int fd, std::uint32_t id, std::int64_t value, std::string_view what) {
  v4l2_ext_control control{};
  control.id = id;
  // The control's value field has 32 bits. Clamping keeps a larger number from wrapping round to
  // an unrelated setting.
  control.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max()));
  v4l2_ext_controls controls{};
  controls.which = V4L2_CTRL_WHICH_CUR_VAL;
  controls.count = 1;
  controls.controls = &control;
  // errno is read at once, before another library call can overwrite it.
  if (retryingIoctl(fd, VIDIOC_S_EXT_CTRLS, &controls) != 0) return failure(errno, what);
  return std::nullopt;
}

// The control after `after` in id order; none at the end of the list, and on
// a failure (discovery then keeps what it found).
std::optional<v4l2_query_ext_ctrl> nextControl(int fd, std::uint32_t after, bool& extended) {
  v4l2_query_ext_ctrl query{};
  // With this flag the driver answers with the first control whose id is greater than `after`, so
  // the walk needs no list of ids.
  query.id = after | V4L2_CTRL_FLAG_NEXT_CTRL;
  if (extended) {
    if (retryingIoctl(fd, VIDIOC_QUERY_EXT_CTRL, &query) == 0) return query;
    // ENOTTY means the driver does not know the call. Other errors, such as EINVAL after the last
    // control, end the walk.
    if (errno != ENOTTY) return std::nullopt;
    extended = false;  // a driver older than VIDIOC_QUERY_EXT_CTRL
  }
  // The older call's answer is copied into the newer struct, so the rest of discovery deals with
  // one form. `extended` stays false for the caller, and later steps come straight here.
  v4l2_queryctrl old{};
  old.id = after | V4L2_CTRL_FLAG_NEXT_CTRL;
  if (retryingIoctl(fd, VIDIOC_QUERYCTRL, &old) != 0) return std::nullopt;
  query = {};
  query.id = old.id;
  query.type = old.type;
  query.minimum = old.minimum;
  query.maximum = old.maximum;
  // The old struct's step is signed; zero or a negative one becomes 1 rather than a huge unsigned
  // number.
  query.step = old.step > 0 ? static_cast<std::uint64_t>(old.step) : 1;
  query.default_value = old.default_value;
  query.flags = old.flags;
  return query;
}

std::map<std::int64_t, std::int64_t> menuEntries(int fd, const v4l2_query_ext_ctrl& query) {
  std::map<std::int64_t, std::int64_t> entries;
  const std::int64_t first = std::max<std::int64_t>(query.minimum, 0);
  // The last index is capped relative to the first: a menu from 0 to 1000 is read for 0 to 255.
  const std::int64_t last = std::min<std::int64_t>(query.maximum, first + kMaxMenuEntries - 1);
  for (std::int64_t index = first; index <= last; ++index) {
    v4l2_querymenu item{};
    item.id = query.id;
    item.index = static_cast<std::uint32_t>(index);
    if (retryingIoctl(fd, VIDIOC_QUERYMENU, &item) != 0) continue;  // menus may have gaps
    const std::int64_t value = item.value;
    // In a plain menu the item's value shares its storage with the entry's name and means nothing
    // as a number, so the index stands for itself. An integer menu's entry 2 worth 400 is stored
    // as 2 -> 400.
    entries.emplace(index, query.type == V4L2_CTRL_TYPE_INTEGER_MENU ? value : index);
  }
  return entries;
}

// The control if this code maps it and can use it.
std::optional<DeviceControl> usableControl(int fd, const v4l2_query_ext_ctrl& query) {
  if (std::find(std::begin(kMappedIds), std::end(kMappedIds), query.id) == std::end(kMappedIds)) return std::nullopt;
  // A control flagged merely inactive is kept: manual exposure time, for example, is often
  // inactive until the automatic is switched off.
  if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) return std::nullopt;
  if (query.maximum < query.minimum) return std::nullopt;
  // A step of zero, or one too large for 32 bits, is replaced by 1.
  DeviceControl control{
      .id = query.id,
      .type = query.type,
      .minimum = query.minimum,
      .maximum = query.maximum,
      .step = query.step > 0 && query.step <= std::numeric_limits<std::int32_t>::max()
                  ? static_cast<std::int64_t>(query.step)
                  : 1,
  };
  switch (query.type) {
    case V4L2_CTRL_TYPE_BUTTON:
      return control;  // buttons are only pressed, never read
    case V4L2_CTRL_TYPE_INTEGER:
    case V4L2_CTRL_TYPE_BOOLEAN:
      break;
    case V4L2_CTRL_TYPE_MENU:
    case V4L2_CTRL_TYPE_INTEGER_MENU:
      control.menu = menuEntries(fd, query);
      // A menu without entries is dropped here, because nearestSetting() and rangeOf() dereference
      // the entries they find without checking for an empty map.
      if (control.menu.empty()) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  // A trial read: a control that is listed but cannot be read is left out, so the camera does not
  // offer it.
  if (!readSetting(fd, control.id)) return std::nullopt;
  return control;
}

// Walks the controls in rising id order and keeps the usable ones. A failure part way leaves what
// was found so far, and an empty result is valid: State then offers no adjustable values.
std::map<std::uint32_t, DeviceControl> discoverControls(int fd) {
  std::map<std::uint32_t, DeviceControl> found;
  bool extended = true;
  std::uint32_t after = 0;
  for (int count = 0; count < kMaxControls; ++count) {
    const auto query = nextControl(fd, after, extended);
    // Ids must rise. A driver that answers with the same or an earlier id would otherwise keep the
    // walk going round until kMaxControls.
    if (!query || query->id <= after) break;
    after = query->id;
    if (auto control = usableControl(fd, *query)) found.emplace(control->id, std::move(*control));
  }
  return found;
}

bool isIntegerMenu(const DeviceControl& control) { return control.type == V4L2_CTRL_TYPE_INTEGER_MENU; }

// The setting nearest to `meaning`: clamped into the range and snapped to the
// step, or the menu entry of the nearest value.
std::int64_t nearestSetting(const DeviceControl& control, double meaning) {
  // For the entries 0 -> 100, 1 -> 200 and 2 -> 400, a meaning of 290 is 90 away from 200 and 110
  // from 400, so index 1 is returned. On a tie the lower index wins.
  if (isIntegerMenu(control)) {
    const auto nearest = std::min_element(control.menu.begin(), control.menu.end(), [&](const auto& a, const auto& b) {
      return std::abs(static_cast<double>(a.second) - meaning) < std::abs(static_cast<double>(b.second) - meaning);
    });
    return nearest->first;
  }
  const double clamped =
      std::clamp(meaning, static_cast<double>(control.minimum), static_cast<double>(control.maximum));
  // Steps count from the minimum, not from zero: with minimum 3 and step 5 the settings are 3, 8,
  // 13, and a meaning of 10 gives 3 + 1 * 5 = 8.
  std::int64_t setting =
      control.minimum +
      std::llround((clamped - static_cast<double>(control.minimum)) / static_cast<double>(control.step)) * control.step;
  // Rounding can pass the maximum when the range is not a whole number of steps: for 0 to 10 in
  // steps of 4, a meaning of 10 rounds to 12 and comes back to 8.
  if (setting > control.maximum) setting -= control.step;
  return setting;
}

std::optional<double> meaningOf(const DeviceControl& control, std::int64_t setting) {
  if (!isIntegerMenu(control)) return static_cast<double>(setting);
  const auto entry = control.menu.find(setting);
  // The device may report an index that had no readable entry at discovery; its meaning is then
  // unknown.
  if (entry == control.menu.end()) return std::nullopt;
  return static_cast<double>(entry->second);
}

ValueRange rangeOf(const ScaledControl& scaled) {
  const DeviceControl& control = scaled.control;
  double low = static_cast<double>(control.minimum);
  double high = static_cast<double>(control.maximum);
  if (isIntegerMenu(control)) {
    // An integer menu's values need not rise with the index, so the ends are searched for by
    // value.
    const auto [smallest, largest] = std::minmax_element(
        control.menu.begin(), control.menu.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    low = static_cast<double>(smallest->second);
    high = static_cast<double>(largest->second);
  }
  const double a = scaled.offset + scaled.scale * low;
  const double b = scaled.offset + scaled.scale * high;
  // A negative scale swaps the ends, so they are put in order here.
  return {std::min(a, b), std::max(a, b)};
}

// Reads the raw setting, finds its meaning and scales it: an exposure setting of 156 gives 156 *
// 100e-6 = 0.0156 s. A missing control, a failed read or an unknown menu index gives no value,
// which a caller can tell from a real zero.
template <typename Value>
std::optional<Value> readQuantity(int fd, const std::optional<ScaledControl>& scaled) {
  if (!scaled) return std::nullopt;
  const auto setting = readSetting(fd, scaled->control.id);
  if (!setting) return std::nullopt;
  const auto meaning = meaningOf(scaled->control, *setting);
  if (!meaning) return std::nullopt;
  return static_cast<Value>(scaled->offset + scaled->scale * *meaning);
}

// The inverse of readQuantity()'s map, then snapped: 1/60 s divided by 100e-6 is 166.67, which
// becomes 167 where the step and range allow it.
std::int64_t settingFor(const ScaledControl& scaled, double quantity) {
  return nearestSetting(scaled.control, (quantity - scaled.offset) / scaled.scale);
}

// The mode control set to `value`; none when the camera lacks the control or
// the menu entry.
Setting settingOf(const std::optional<DeviceControl>& control, std::int64_t value) {
  // The entry check is for menus alone; a boolean or a button has an empty map and passes with the
  // value given.
  if (!control || (!control->menu.empty() && !control->hasEntry(value))) return {};
  return {&*control, value};
}

// Sets the mode controls in order; the controls in `kept` go back to the
// values the automatics had chosen, which some devices forget on the switch.
std::optional<ControlFailure> switchModes(int fd, std::initializer_list<Setting> switches,
                                          std::initializer_list<const std::optional<ScaledControl>*> kept,
                                          std::string_view what) {
  // Read before the first switch: afterwards the device may already have fallen back to values of
  // its own.
  std::vector<std::pair<std::uint32_t, std::int64_t>> keptSettings;
  for (const auto* scaled : kept) {
    if (!*scaled) continue;
    // A value that cannot be read is not restored, and the mode switch still goes ahead.
    if (const auto setting = readSetting(fd, (*scaled)->control.id))
      keptSettings.emplace_back((*scaled)->control.id, *setting);
  }
  for (const Setting& setting : switches) {
    if (!setting.control) continue;
    // The first refusal ends the work; switches made before it stay as they are.
    if (auto refused = writeSetting(fd, setting.control->id, setting.value, what)) return refused;
  }
  // Written back only after the switches, as a device may not accept these values while its
  // automatic still holds them.
  for (const auto& [id, setting] : keptSettings) {
    if (auto refused = writeSetting(fd, id, setting, what)) return refused;
  }
  return std::nullopt;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Zero gets no sign: a bias range reads "-2 .. +2", and one starting at zero "0 .. +2".
std::string signedNumber(double value) { return value > 0 ? "+" + number(value) : number(value); }

std::string duration(double seconds) {
  // Short times read as fractions: 0.0167 gives "1/60 s". From 0.75 s up the decimal form is used,
  // and zero goes there too, which avoids dividing by it.
  if (seconds > 0 && seconds < 0.75) return "1/" + std::to_string(std::llround(1 / seconds)) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", seconds);
  return text;
}

std::string joined(std::initializer_list<std::pair<bool, const char*>> parts) {
  std::string text;
  for (const auto& [present, part] : parts) {
    if (!present) continue;
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

template <typename Value>
bool isNan(const std::optional<Value>& value) {
  // An absent value does not count as NaN, so a request that leaves a field out is not refused for
  // it.
  return value && std::isnan(static_cast<double>(*value));
}

}  // namespace

bool ControlFailure::cameraGone() const { return error == ENODEV || error == ENXIO; }

// What the device offers, sorted by purpose. An empty optional means the control is missing or of
// an unexpected type, and the methods below decide by that.
struct V4l2Controls::State {
  ControlCapabilities capabilities;
  std::optional<DeviceControl> exposureAuto;
  std::optional<std::int64_t> automaticExposure;  // the entry of exposureAuto for continuous exposure
  std::optional<DeviceControl> isoAuto;
  std::optional<DeviceControl> focusAuto;
  std::optional<DeviceControl> focusStart;
  std::optional<DeviceControl> whiteBalanceAuto;
  std::optional<DeviceControl> whiteBalanceOnce;
  std::optional<ScaledControl> exposureDuration;
  std::optional<ScaledControl> iso;
  std::optional<ScaledControl> bias;
  std::optional<ScaledControl> lensPosition;
  std::optional<ScaledControl> temperature;
  // Affects just the wording in describe(); reading and writing treat both sources of ISO alike.
  bool isoFromGain = false;

  explicit State(const std::map<std::uint32_t, DeviceControl>& found) {
    const auto take = [&](std::uint32_t id,
                          std::initializer_list<std::uint32_t> types) -> std::optional<DeviceControl> {
      const auto control = found.find(id);
      // The type must match too: an id reported with another type is treated as missing, because
      // its settings would be misread.
      if (control == found.end() || std::find(types.begin(), types.end(), control->second.type) == types.end())
        return std::nullopt;
      return control->second;
    };
    const auto scaled = [](std::optional<DeviceControl> control, double offset,
                           double scale) -> std::optional<ScaledControl> {
      if (!control) return std::nullopt;
      return ScaledControl{std::move(*control), offset, scale};
    };
    // A span to map linearly onto another one needs some width.
    const auto spanning = [](std::optional<DeviceControl> control) {
      // With equal ends the scale computed from the width below would divide by zero.
      return control && control->maximum > control->minimum ? control : std::nullopt;
    };

    exposureAuto = take(V4L2_CID_EXPOSURE_AUTO, {V4L2_CTRL_TYPE_MENU});
    if (exposureAuto) {
      // Full automatic is preferred. Aperture priority is accepted after it because the device
      // still chooses the exposure time there, and many webcams offer no other automatic.
      for (const std::int64_t entry : {V4L2_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY}) {
        if (exposureAuto->hasEntry(entry)) {
          automaticExposure = entry;
          break;
        }
      }
    }
    exposureDuration = scaled(take(V4L2_CID_EXPOSURE_ABSOLUTE, {V4L2_CTRL_TYPE_INTEGER}), 0, kExposureUnit);

    // A true ISO menu wins over gain. The automatic ISO switch is taken with it alone, so with
    // gain isoAuto stays empty and the steps for it are skipped.
    if (auto sensitivity = take(V4L2_CID_ISO_SENSITIVITY, {V4L2_CTRL_TYPE_INTEGER_MENU})) {
      iso = scaled(std::move(sensitivity), 0, 1);
      isoAuto = take(V4L2_CID_ISO_SENSITIVITY_AUTO, {V4L2_CTRL_TYPE_MENU});
    } else {
      auto gain = spanning(take(V4L2_CID_GAIN, {V4L2_CTRL_TYPE_INTEGER}));
      if (!gain) gain = spanning(take(V4L2_CID_ANALOGUE_GAIN, {V4L2_CTRL_TYPE_INTEGER}));
      if (gain) {
        const double scale = (kGainMaximumIso - kGainMinimumIso) / static_cast<double>(gain->maximum - gain->minimum);
        // The offset puts the lowest gain at ISO 100. For gain 10 to 110 the scale is 3100 / 100 =
        // 31 and the offset 100 - 310 = -210, so 10 gives 100 and 110 gives 3200.
        iso = scaled(gain, kGainMinimumIso - scale * static_cast<double>(gain->minimum), scale);
        isoFromGain = true;
      }
    }
    bias =
        scaled(take(V4L2_CID_AUTO_EXPOSURE_BIAS, {V4L2_CTRL_TYPE_INTEGER, V4L2_CTRL_TYPE_INTEGER_MENU}), 0, kBiasUnit);

    focusAuto = take(V4L2_CID_FOCUS_AUTO, {V4L2_CTRL_TYPE_BOOLEAN});
    focusStart = take(V4L2_CID_AUTO_FOCUS_START, {V4L2_CTRL_TYPE_BUTTON});
    if (auto lens = spanning(take(V4L2_CID_FOCUS_ABSOLUTE, {V4L2_CTRL_TYPE_INTEGER}))) {
      const double span = static_cast<double>(lens->maximum - lens->minimum);
      // V4L2 focus values grow towards near, while lens position 1 is far, hence the negative
      // scale. For 0 to 250 the offset is 1 and the scale -0.004: setting 0 gives 1, 50 gives 0.8
      // and 250 gives 0.
      lensPosition = scaled(lens, static_cast<double>(lens->maximum) / span, -1 / span);
    }

    whiteBalanceAuto = take(V4L2_CID_AUTO_WHITE_BALANCE, {V4L2_CTRL_TYPE_BOOLEAN});
    whiteBalanceOnce = take(V4L2_CID_DO_WHITE_BALANCE, {V4L2_CTRL_TYPE_BUTTON});
    temperature = scaled(take(V4L2_CID_WHITE_BALANCE_TEMPERATURE, {V4L2_CTRL_TYPE_INTEGER}), 0, 1);

    // supports() reads the fields filled above, so the mode lists must be built after them.
    for (const auto mode :
         {ExposureMode::locked, ExposureMode::autoExpose, ExposureMode::continuousAutoExposure, ExposureMode::custom}) {
      if (supports(mode)) capabilities.exposureModes.push_back(mode);
    }
    for (const auto mode : {FocusMode::locked, FocusMode::autoFocus, FocusMode::continuousAutoFocus}) {
      if (supports(mode)) capabilities.focusModes.push_back(mode);
    }
    for (const auto mode :
         {WhiteBalanceMode::locked, WhiteBalanceMode::autoWhiteBalance, WhiteBalanceMode::continuousAutoWhiteBalance}) {
      if (supports(mode)) capabilities.whiteBalanceModes.push_back(mode);
    }
    const auto range = [](const std::optional<ScaledControl>& control) {
      return control ? std::optional(rangeOf(*control)) : std::nullopt;
    };
    capabilities.iso = range(iso);
    capabilities.exposureDuration = range(exposureDuration);
    capabilities.bias = range(bias);
    capabilities.temperature = range(temperature);
    capabilities.lensPosition = lensPosition.has_value();
  }

  bool supports(ExposureMode mode) const {
    switch (mode) {
      case ExposureMode::continuousAutoExposure:
        // Without a mode control, a camera that has no exposure time either is taken to expose by
        // itself; one that has it is taken to be manual.
        return exposureAuto ? automaticExposure.has_value() : !exposureDuration;
      case ExposureMode::custom:
      case ExposureMode::locked:
        // Both modes need the manual entry. They differ in writeModes(): locked keeps the values
        // the automatic had reached, custom leaves them to the request.
        return exposureAuto ? exposureAuto->hasEntry(V4L2_EXPOSURE_MANUAL) : exposureDuration.has_value();
      case ExposureMode::autoExpose:
        return false;
    }
    return false;
  }

  bool supports(FocusMode mode) const {
    switch (mode) {
      case FocusMode::continuousAutoFocus:
        return focusAuto.has_value();
      case FocusMode::autoFocus:
        return focusStart.has_value();
      case FocusMode::locked:
        // One focus control is enough to count as locked. V4l2Camera removes the mode again when
        // there is no lens position to lock at.
        return focusAuto || focusStart || lensPosition;
    }
    return false;
  }

  bool supports(WhiteBalanceMode mode) const {
    switch (mode) {
      case WhiteBalanceMode::continuousAutoWhiteBalance:
        return whiteBalanceAuto.has_value();
      case WhiteBalanceMode::autoWhiteBalance:
        return whiteBalanceOnce.has_value();
      case WhiteBalanceMode::locked:
        // As with focus, V4l2Camera drops this mode when the camera has no temperature control.
        return whiteBalanceAuto || whiteBalanceOnce || temperature;
    }
    return false;
  }

  std::optional<ExposureMode> exposureMode(int fd) const {
    if (!exposureAuto) return exposureDuration ? ExposureMode::custom : ExposureMode::continuousAutoExposure;
    const auto setting = readSetting(fd, exposureAuto->id);
    if (!setting) return std::nullopt;
    // The device cannot tell locked from custom, so manual reads back as custom; V4l2Camera
    // therefore keeps the mode it last set. Entries other than manual count as continuous.
    return *setting == V4L2_EXPOSURE_MANUAL ? ExposureMode::custom : ExposureMode::continuousAutoExposure;
  }

  std::optional<FocusMode> focusMode(int fd) const {
    // Without a continuous autofocus switch the lens rests between one-shot runs, so it reads as
    // locked; with no focus control at all there is no mode to report.
    if (!focusAuto) return supports(FocusMode::locked) ? std::optional(FocusMode::locked) : std::nullopt;
    const auto setting = readSetting(fd, focusAuto->id);
    if (!setting) return std::nullopt;
    return *setting ? FocusMode::continuousAutoFocus : FocusMode::locked;
  }

  std::optional<WhiteBalanceMode> whiteBalanceMode(int fd) const {
    if (!whiteBalanceAuto)
      return supports(WhiteBalanceMode::locked) ? std::optional(WhiteBalanceMode::locked) : std::nullopt;
    const auto setting = readSetting(fd, whiteBalanceAuto->id);
    if (!setting) return std::nullopt;
    return *setting ? WhiteBalanceMode::continuousAutoWhiteBalance : WhiteBalanceMode::locked;
  }

  // Why `wanted` cannot be written at all, if it cannot.
  std::optional<ControlFailure> refusal(const ControlValues& wanted) const {
    // Checked before the first device call, so a request refused here leaves the camera untouched.
    // The NaN check is needed because clamping lets NaN through, and rounding it to an integer has
    // no defined result. When several checks fail, the first in this order gives the message.
    const std::pair<bool, const char*> checks[] = {
        {wanted.exposureMode && !supports(*wanted.exposureMode), "This camera does not offer that exposure mode."},
        {wanted.focusMode && !supports(*wanted.focusMode), "This camera does not offer that focus mode."},
        {wanted.whiteBalanceMode && !supports(*wanted.whiteBalanceMode),
         "This camera does not offer that white balance mode."},
        {wanted.exposureDuration && !exposureDuration, "This camera cannot set the exposure time."},
        {wanted.iso && !iso, "This camera cannot set the ISO."},
        {wanted.bias && !bias, "This camera cannot set the exposure bias."},
        {wanted.lensPosition && !lensPosition, "This camera cannot set the lens position."},
        {wanted.temperature && !temperature, "This camera cannot set the colour temperature."},
        {isNan(wanted.exposureDuration) || isNan(wanted.iso) || isNan(wanted.bias) || isNan(wanted.lensPosition) ||
             isNan(wanted.temperature),
         "A camera setting is not a number."},
    };
    for (const auto& [refused, message] : checks) {
      if (refused) return ControlFailure{EINVAL, message};
    }
    return std::nullopt;
  }

  // Switches exposure, focus and white balance in that order, stopping at the first refusal.
  // Fields left empty in `wanted` leave their mode alone, except that an ISO value may switch
  // automatic ISO off. Expects refusal() to have passed.
  std::optional<ControlFailure> writeModes(int fd, const ControlValues& wanted) const {
    if (wanted.exposureMode) {
      // A camera may lack either control; settingOf() then gives an empty Setting, which
      // switchModes() skips.
      const auto manual = {settingOf(exposureAuto, V4L2_EXPOSURE_MANUAL),
                           settingOf(isoAuto, V4L2_ISO_SENSITIVITY_MANUAL)};
      std::optional<ControlFailure> refused;
      switch (*wanted.exposureMode) {
        case ExposureMode::continuousAutoExposure:
          // The fallback entry is not written: automaticExposure is empty here only when
          // exposureAuto is missing, and then the Setting is empty too.
          refused = switchModes(fd,
                                {settingOf(exposureAuto, automaticExposure.value_or(V4L2_EXPOSURE_AUTO)),
                                 settingOf(isoAuto, V4L2_ISO_SENSITIVITY_AUTO)},
                                {}, "exposure mode");
          break;
        case ExposureMode::custom:
          refused = switchModes(fd, manual, {}, "exposure mode");
          break;
        case ExposureMode::locked:
          // Locking means holding what the automatic had reached, so the exposure time and ISO are
          // read and put back around the switch.
          refused = switchModes(fd, manual, {&exposureDuration, &iso}, "exposure mode");
          break;
        case ExposureMode::autoExpose:
          break;  // refused before
      }
      if (refused) return refused;
    } else if (wanted.iso) {
      // An ISO set while automatic ISO is on would be overridden, so it is switched to manual
      // first. A request that names an exposure mode has handled this above.
      if (auto refused = switchModes(fd, {settingOf(isoAuto, V4L2_ISO_SENSITIVITY_MANUAL)}, {}, "ISO mode"))
        return refused;
    }

    if (wanted.focusMode) {
      std::optional<ControlFailure> refused;
      switch (*wanted.focusMode) {
        case FocusMode::continuousAutoFocus:
          refused = switchModes(fd, {settingOf(focusAuto, 1)}, {}, "focus mode");
          break;
        case FocusMode::locked:
          refused = switchModes(fd, {settingOf(focusAuto, 0)}, {&lensPosition}, "focus mode");
          break;
        case FocusMode::autoFocus:
          // Continuous focus goes off before the button is pressed: a one-shot run has a defined
          // effect only while the continuous one is off.
          refused = switchModes(fd, {settingOf(focusAuto, 0), settingOf(focusStart, 1)}, {}, "focus mode");
          break;
      }
      if (refused) return refused;
    }

    if (wanted.whiteBalanceMode) {
      std::optional<ControlFailure> refused;
      switch (*wanted.whiteBalanceMode) {
        case WhiteBalanceMode::continuousAutoWhiteBalance:
          refused = switchModes(fd, {settingOf(whiteBalanceAuto, 1)}, {}, "white balance mode");
          break;
        case WhiteBalanceMode::locked:
          refused = switchModes(fd, {settingOf(whiteBalanceAuto, 0)}, {&temperature}, "white balance mode");
          break;
        case WhiteBalanceMode::autoWhiteBalance:
          // The same order as for focus: the one-shot balance is meant for a camera whose
          // continuous balance is off.
          refused = switchModes(fd, {settingOf(whiteBalanceAuto, 0), settingOf(whiteBalanceOnce, 1)}, {},
                                "white balance mode");
          break;
      }
      if (refused) return refused;
    }
    return std::nullopt;
  }

  std::optional<ControlFailure> writeValues(int fd, const ControlValues& wanted) const {
    // Floats are widened to double so that one loop serves the five values; the controls are held
    // by pointer, which avoids copying their menus.
    const std::tuple<std::optional<double>, const std::optional<ScaledControl>*, const char*> values[] = {
        {wanted.exposureDuration, &exposureDuration, "exposure time"},
        {wanted.iso, &iso, "ISO"},
        {wanted.bias, &bias, "exposure bias"},
        {wanted.lensPosition, &lensPosition, "lens position"},
        {wanted.temperature, &temperature, "colour temperature"},
    };
    for (const auto& [value, control, what] : values) {
      if (!value) continue;
      // The control is dereferenced without a check because refusal() has turned away values that
      // have no control. Values written before a refusal stay set.
      if (auto refused = writeSetting(fd, (*control)->control.id, settingFor(**control, *value), what)) return refused;
    }
    return std::nullopt;
  }

  std::vector<std::string> describe() const {
    std::vector<std::string> lines;
    // "no" means the device has an exposure mode menu but neither automatic entry that the
    // constructor looks for.
    if (exposureAuto) lines.push_back(std::string("automatic exposure ") + (automaticExposure ? "yes" : "no"));
    if (const auto& range = capabilities.exposureDuration) {
      lines.push_back("exposure " + duration(range->minimum) + " .. " + duration(range->maximum));
    }
    if (const auto& range = capabilities.iso) {
      lines.push_back("ISO " + number(range->minimum) + " .. " + number(range->maximum) +
                      (isoFromGain ? " (gain)" : ""));
    }
    if (const auto& range = capabilities.bias) {
      lines.push_back("exposure bias " + signedNumber(range->minimum) + " .. " + signedNumber(range->maximum) + " EV");
    }
    if (focusAuto || focusStart) {
      lines.push_back("autofocus " +
                      joined({{focusAuto.has_value(), "continuous"}, {focusStart.has_value(), "one-shot"}}));
    }
    if (lensPosition) lines.push_back("focus (lens position) yes");
    if (whiteBalanceAuto || whiteBalanceOnce) {
      lines.push_back("automatic white balance " + joined({{whiteBalanceAuto.has_value(), "continuous"},
                                                           {whiteBalanceOnce.has_value(), "one-shot"}}));
    }
    if (const auto& range = capabilities.temperature) {
      lines.push_back("white balance " + number(range->minimum) + " .. " + number(range->maximum) + " K");
    }
    return lines;
  }
};

// The state is const and shared, so copying the controls needs no new device calls.
V4l2Controls::V4l2Controls(std::shared_ptr<const State> state) : state_(std::move(state)) {}

V4l2Controls V4l2Controls::query(int fd) { return V4l2Controls(std::make_shared<const State>(discoverControls(fd))); }

// The reference points into the shared state and lasts as long as some V4l2Controls holds it.
const ControlCapabilities& V4l2Controls::capabilities() const { return state_->capabilities; }

// Asks the device afresh at each call. A control that fails to answer leaves its own field empty
// and does not stop the others, so callers must check each field.
ControlValues V4l2Controls::read(int fd) const {
  return {
      .exposureMode = state_->exposureMode(fd),
      .iso = readQuantity<float>(fd, state_->iso),
      .exposureDuration = readQuantity<double>(fd, state_->exposureDuration),
      .bias = readQuantity<float>(fd, state_->bias),
      .focusMode = state_->focusMode(fd),
      .lensPosition = readQuantity<float>(fd, state_->lensPosition),
      .whiteBalanceMode = state_->whiteBalanceMode(fd),
      .temperature = readQuantity<float>(fd, state_->temperature),
  };
}

// For custom exposure at 1/60 s, the mode menu goes to manual first and the time, 167 units,
// follows. A failure from the device itself can leave part of the request applied, which read()
// will show.
std::optional<ControlFailure> V4l2Controls::write(int fd, const ControlValues& wanted) const {
  if (auto refused = state_->refusal(wanted)) return refused;
  if (auto refused = state_->writeModes(fd, wanted)) return refused;
  return state_->writeValues(fd, wanted);
}

std::vector<std::string> V4l2Controls::describe() const { return state_->describe(); }

}  // namespace tempello::capture::v4l2
