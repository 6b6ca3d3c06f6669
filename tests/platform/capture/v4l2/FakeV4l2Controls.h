#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tempello::capture::v4l2 {

// A camera's controls as a driver keeps them, answering the control ioctls:
// VIDIOC_QUERYCTRL and VIDIOC_QUERY_EXT_CTRL (by id, or the next one with
// V4L2_CTRL_FLAG_NEXT_CTRL), VIDIOC_QUERYMENU, VIDIOC_G_EXT_CTRLS and
// VIDIOC_S_EXT_CTRLS; any other request fails with ENOTTY.
//
// It behaves as uvcvideo does: an integer out of range is clamped and snapped
// to the step, a boolean is taken as 0 or 1, a menu index out of range fails
// with ERANGE and one the menu lacks with EINVAL. A manual control written
// while its automatic control is on is accepted and ignored: the call
// succeeds and the value the automatics chose stays.
class FakeV4l2Controls {
 public:
  struct Control {
    std::uint32_t id = 0;
    std::uint32_t type = V4L2_CTRL_TYPE_INTEGER;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 1;
    std::int64_t defaultValue = 0;
    std::uint32_t flags = 0;
    // Menus: the entries the device has by index, with an integer menu's values.
    std::map<std::uint32_t, std::int64_t> menu{};
    // A manual control governed by an automatic one: the automatics set it
    // unless the automatic control holds `manualWhen`.
    std::optional<std::uint32_t> governedBy{};
    std::int64_t manualWhen = 0;
  };

  // A write the driver accepted, with the value as the caller sent it.
  struct Write {
    std::uint32_t id = 0;
    std::int64_t value = 0;
    bool operator==(const Write&) const = default;
  };

  // Exposure auto menu MANUAL + APERTURE_PRIORITY, exposure 3..2047, gain
  // 0..255, focus auto + absolute 0..250 step 5, white balance auto +
  // temperature 2800..6500 step 10, no bias.
  static FakeV4l2Controls uvcWebcam();
  // Exposure 1..5000 without an automatic exposure control, analogue gain
  // 16..248, disabled focus controls, no white balance.
  static FakeV4l2Controls yuyvCameraWithoutFocusOrWhiteBalance();
  // Exposure auto with AUTO, ISO menu 50..1600 with its automatic switch, a
  // gain next to it, bias integer menu -2..+2 EV, one-shot focus and white
  // balance next to the continuous ones.
  static FakeV4l2Controls phoneSensor();

  // Adds a control holding its default value.
  void add(const Control& control);
  // What the device's automatics choose for a governed control.
  void setAutomaticValue(std::uint32_t id, std::int64_t value);
  // Every later read and write of the control fails with `error`.
  void failControl(std::uint32_t id, int error);
  // VIDIOC_QUERY_EXT_CTRL fails with ENOTTY, as on drivers that predate it.
  void answerOnlyOldQueries();
  // The camera was unplugged: every call fails with ENODEV.
  void disappear();

  // The current value, as VIDIOC_G_EXT_CTRLS gives it.
  std::int64_t value(std::uint32_t id) const;
  const std::vector<Write>& writes() const;

  int ioctl(unsigned long request, void* argument);

 private:
  struct State {
    Control control;
    std::int64_t value = 0;
    std::optional<std::int64_t> automaticValue{};
    int error = 0;
  };

  bool isAutomatic(const State& state) const;
  // The control with the smallest id after `after`.
  const State* controlAfter(std::uint32_t after) const;
  const State* find(std::uint32_t id) const;
  int queryControl(v4l2_query_ext_ctrl& query) const;
  int queryMenu(v4l2_querymenu& item) const;
  int getControls(v4l2_ext_controls& controls) const;
  int setControls(v4l2_ext_controls& controls);

  std::map<std::uint32_t, State> controls_;
  std::vector<Write> writes_;
  bool extendedQueries_ = true;
  bool gone_ = false;
};

}  // namespace tempello::capture::v4l2
