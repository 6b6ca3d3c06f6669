#include "tests/platform/capture/v4l2/FakeV4l2Controls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tempello::capture::v4l2 {

namespace {

using Control = FakeV4l2Controls::Control;

constexpr std::uint32_t kButtonFlags = V4L2_CTRL_FLAG_WRITE_ONLY | V4L2_CTRL_FLAG_EXECUTE_ON_WRITE;

Control boolean(std::uint32_t id, std::int64_t defaultValue) {
  return {.id = id, .type = V4L2_CTRL_TYPE_BOOLEAN, .maximum = 1, .defaultValue = defaultValue};
}

Control button(std::uint32_t id) { return {.id = id, .type = V4L2_CTRL_TYPE_BUTTON, .flags = kButtonFlags}; }

Control integer(std::uint32_t id, std::int64_t minimum, std::int64_t maximum, std::int64_t step,
                std::int64_t defaultValue) {
  return {.id = id, .minimum = minimum, .maximum = maximum, .step = step, .defaultValue = defaultValue};
}

Control governed(Control control, std::uint32_t automaticControl, std::int64_t manualWhen) {
  control.governedBy = automaticControl;
  control.manualWhen = manualWhen;
  return control;
}

Control menu(std::uint32_t id, std::uint32_t type, std::int64_t maximum, std::map<std::uint32_t, std::int64_t> entries,
             std::int64_t defaultValue) {
  return {.id = id, .type = type, .maximum = maximum, .defaultValue = defaultValue, .menu = std::move(entries)};
}

std::int64_t clampedAndSnapped(const Control& control, std::int64_t value) {
  value = std::clamp(value, control.minimum, control.maximum);
  const std::int64_t step = std::max<std::int64_t>(control.step, 1);
  value = control.minimum + (value - control.minimum + step / 2) / step * step;
  return std::min(value, control.maximum);
}

}  // namespace

FakeV4l2Controls FakeV4l2Controls::uvcWebcam() {
  FakeV4l2Controls fake;
  fake.add(integer(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0));
  fake.add(integer(V4L2_CID_GAIN, 0, 255, 1, 32));
  fake.add(boolean(V4L2_CID_AUTO_WHITE_BALANCE, 1));
  fake.add(governed(integer(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10, 4600), V4L2_CID_AUTO_WHITE_BALANCE, 0));
  fake.add(menu(V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, 3,
                {{V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_MANUAL},
                 {V4L2_EXPOSURE_APERTURE_PRIORITY, V4L2_EXPOSURE_APERTURE_PRIORITY}},
                V4L2_EXPOSURE_APERTURE_PRIORITY));
  fake.add(
      governed(integer(V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 1, 250), V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL));
  fake.add(governed(integer(V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 5, 0), V4L2_CID_FOCUS_AUTO, 0));
  fake.add(boolean(V4L2_CID_FOCUS_AUTO, 1));
  return fake;
}

FakeV4l2Controls FakeV4l2Controls::yuyvCameraWithoutFocusOrWhiteBalance() {
  FakeV4l2Controls fake;
  fake.add(integer(V4L2_CID_BRIGHTNESS, 0, 255, 1, 128));
  fake.add(integer(V4L2_CID_EXPOSURE_ABSOLUTE, 1, 5000, 1, 100));
  Control focusAuto = boolean(V4L2_CID_FOCUS_AUTO, 0);
  focusAuto.flags = V4L2_CTRL_FLAG_DISABLED;
  fake.add(focusAuto);
  Control lens = integer(V4L2_CID_FOCUS_ABSOLUTE, 0, 100, 1, 0);
  lens.flags = V4L2_CTRL_FLAG_DISABLED;
  fake.add(lens);
  fake.add(integer(V4L2_CID_ANALOGUE_GAIN, 16, 248, 1, 16));
  return fake;
}

FakeV4l2Controls FakeV4l2Controls::phoneSensor() {
  FakeV4l2Controls fake;
  fake.add(integer(V4L2_CID_GAIN, 0, 100, 1, 0));  // the ISO menu takes precedence
  fake.add(boolean(V4L2_CID_AUTO_WHITE_BALANCE, 1));
  fake.add(button(V4L2_CID_DO_WHITE_BALANCE));
  fake.add(governed(integer(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2000, 8000, 1, 5000), V4L2_CID_AUTO_WHITE_BALANCE, 0));
  fake.add(menu(V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, 1,
                {{V4L2_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO}, {V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_MANUAL}},
                V4L2_EXPOSURE_AUTO));
  fake.add(
      governed(integer(V4L2_CID_EXPOSURE_ABSOLUTE, 1, 10000, 1, 100), V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL));
  fake.add(governed(integer(V4L2_CID_FOCUS_ABSOLUTE, 0, 1023, 1, 0), V4L2_CID_FOCUS_AUTO, 0));
  fake.add(boolean(V4L2_CID_FOCUS_AUTO, 1));
  fake.add(menu(V4L2_CID_AUTO_EXPOSURE_BIAS, V4L2_CTRL_TYPE_INTEGER_MENU, 6,
                {{0, -2000}, {1, -1000}, {2, -500}, {3, 0}, {4, 500}, {5, 1000}, {6, 2000}}, 3));
  fake.add(governed(menu(V4L2_CID_ISO_SENSITIVITY, V4L2_CTRL_TYPE_INTEGER_MENU, 5,
                         {{0, 50}, {1, 100}, {2, 200}, {3, 400}, {4, 800}, {5, 1600}}, 1),
                    V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_ISO_SENSITIVITY_MANUAL));
  fake.add(menu(V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_CTRL_TYPE_MENU, 1,
                {{V4L2_ISO_SENSITIVITY_MANUAL, V4L2_ISO_SENSITIVITY_MANUAL},
                 {V4L2_ISO_SENSITIVITY_AUTO, V4L2_ISO_SENSITIVITY_AUTO}},
                V4L2_ISO_SENSITIVITY_AUTO));
  fake.add(button(V4L2_CID_AUTO_FOCUS_START));
  return fake;
}

void FakeV4l2Controls::add(const Control& control) { controls_[control.id] = State{control, control.defaultValue}; }

void FakeV4l2Controls::setAutomaticValue(std::uint32_t id, std::int64_t value) {
  controls_.at(id).automaticValue = value;
}

void FakeV4l2Controls::failControl(std::uint32_t id, int error) { controls_.at(id).error = error; }

void FakeV4l2Controls::answerOnlyOldQueries() { extendedQueries_ = false; }

void FakeV4l2Controls::disappear() { gone_ = true; }

std::int64_t FakeV4l2Controls::value(std::uint32_t id) const {
  const State& state = controls_.at(id);
  return isAutomatic(state) && state.automaticValue ? *state.automaticValue : state.value;
}

const std::vector<FakeV4l2Controls::Write>& FakeV4l2Controls::writes() const { return writes_; }

bool FakeV4l2Controls::isAutomatic(const State& state) const {
  if (!state.control.governedBy) return false;
  const auto automatic = controls_.find(*state.control.governedBy);
  return automatic != controls_.end() && automatic->second.value != state.control.manualWhen;
}

const FakeV4l2Controls::State* FakeV4l2Controls::controlAfter(std::uint32_t after) const {
  const auto next = controls_.upper_bound(after);
  return next == controls_.end() ? nullptr : &next->second;
}

const FakeV4l2Controls::State* FakeV4l2Controls::find(std::uint32_t id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

int FakeV4l2Controls::queryControl(v4l2_query_ext_ctrl& query) const {
  const std::uint32_t id = query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
  const State* state = query.id & V4L2_CTRL_FLAG_NEXT_CTRL ? controlAfter(id) : find(id);
  if (!state) return EINVAL;
  const Control& control = state->control;
  query = {};
  query.id = control.id;
  query.type = control.type;
  query.minimum = control.minimum;
  query.maximum = control.maximum;
  query.step = static_cast<std::uint64_t>(control.step);
  query.default_value = control.defaultValue;
  query.flags = control.flags;
  query.elem_size = sizeof(std::int32_t);
  query.elems = 1;
  return 0;
}

int FakeV4l2Controls::queryMenu(v4l2_querymenu& item) const {
  const State* state = find(item.id);
  if (!state || state->control.menu.empty()) return EINVAL;
  const auto entry = state->control.menu.find(item.index);
  if (entry == state->control.menu.end()) return EINVAL;
  if (state->control.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
    item.value = entry->second;
  } else {
    std::uint8_t name[sizeof item.name] = {static_cast<std::uint8_t>('a' + entry->first)};
    std::memcpy(item.name, name, sizeof name);
  }
  return 0;
}

int FakeV4l2Controls::getControls(v4l2_ext_controls& controls) const {
  if (controls.which != V4L2_CTRL_WHICH_CUR_VAL && controls.which != 0) return EINVAL;
  for (std::uint32_t index = 0; index < controls.count; ++index) {
    v4l2_ext_control& request = controls.controls[index];
    const State* state = find(request.id);
    int error = 0;
    if (!state) {
      error = EINVAL;
    } else if (state->error) {
      error = state->error;
    } else if (state->control.flags & V4L2_CTRL_FLAG_WRITE_ONLY) {
      error = EACCES;
    }
    if (error) {
      controls.error_idx = index;
      return error;
    }
    request.value = static_cast<std::int32_t>(value(request.id));
  }
  return 0;
}

int FakeV4l2Controls::setControls(v4l2_ext_controls& controls) {
  if (controls.which != V4L2_CTRL_WHICH_CUR_VAL && controls.which != 0) return EINVAL;
  // As drivers do, nothing changes unless every control can take its value.
  for (std::uint32_t index = 0; index < controls.count; ++index) {
    const v4l2_ext_control& request = controls.controls[index];
    const State* state = find(request.id);
    int error = 0;
    if (!state) {
      error = EINVAL;
    } else if (state->error) {
      error = state->error;
    } else if (state->control.flags & V4L2_CTRL_FLAG_READ_ONLY) {
      error = EACCES;
    } else if (!state->control.menu.empty()) {
      if (request.value < state->control.minimum || request.value > state->control.maximum) {
        error = ERANGE;
      } else if (!state->control.menu.contains(static_cast<std::uint32_t>(request.value))) {
        error = EINVAL;
      }
    }
    if (error) {
      controls.error_idx = index;
      return error;
    }
  }
  for (std::uint32_t index = 0; index < controls.count; ++index) {
    const v4l2_ext_control& request = controls.controls[index];
    State& state = controls_.at(request.id);
    writes_.push_back({request.id, request.value});
    if (isAutomatic(state)) continue;  // ignored while the automatics run
    switch (state.control.type) {
      case V4L2_CTRL_TYPE_BOOLEAN:
        state.value = request.value != 0;
        break;
      case V4L2_CTRL_TYPE_INTEGER:
        state.value = clampedAndSnapped(state.control, request.value);
        break;
      case V4L2_CTRL_TYPE_BUTTON:
        break;
      default:
        state.value = request.value;
    }
  }
  return 0;
}

int FakeV4l2Controls::ioctl(unsigned long request, void* argument) {
  int error = ENOTTY;
  if (gone_) {
    error = ENODEV;
  } else if (request == VIDIOC_QUERY_EXT_CTRL) {
    if (extendedQueries_) error = queryControl(*static_cast<v4l2_query_ext_ctrl*>(argument));
  } else if (request == VIDIOC_QUERYCTRL) {
    auto& old = *static_cast<v4l2_queryctrl*>(argument);
    v4l2_query_ext_ctrl query{};
    query.id = old.id;
    error = queryControl(query);
    if (error == 0) {
      old = {};
      old.id = query.id;
      old.type = query.type;
      old.minimum = static_cast<std::int32_t>(query.minimum);
      old.maximum = static_cast<std::int32_t>(query.maximum);
      old.step = static_cast<std::int32_t>(query.step);
      old.default_value = static_cast<std::int32_t>(query.default_value);
      old.flags = query.flags;
    }
  } else if (request == VIDIOC_QUERYMENU) {
    error = queryMenu(*static_cast<v4l2_querymenu*>(argument));
  } else if (request == VIDIOC_G_EXT_CTRLS) {
    error = getControls(*static_cast<v4l2_ext_controls*>(argument));
  } else if (request == VIDIOC_S_EXT_CTRLS) {
    error = setControls(*static_cast<v4l2_ext_controls*>(argument));
  }
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace tempello::capture::v4l2
