#pragma once

#include "platform/system/Backlight.h"
#include "platform/system/ServiceBus.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tempello::system {

// The brightness of the built-in screen, 0 (darkest) to 1 (brightest).
//
// With a kernel backlight the level is read from its files and changed through
// logind, which lets the user's own session set it; when logind is not
// reachable the device file is written directly. Without a backlight (desktop
// monitors, headless rigs) the value is only remembered. Nothing here fails: a
// change the system refuses logs one console line and leaves the value as it
// was. Use from the main thread.
class ScreenBrightness {
 public:
  enum class Backend { backlight, remembered };

  static constexpr const char* kBacklightRoot = "/sys/class/backlight";

  // The screen of this machine, over the system bus.
  static ScreenBrightness& shared();

  // Picks the backend once: the first backlight device under `backlightRoot`,
  // changed through logind on `systemBus`.
  ScreenBrightness(const std::filesystem::path& backlightRoot, std::unique_ptr<ServiceBus> systemBus);

  double brightness() const;
  // Clamped to 0..1. Every call counts as a change, whether or not it took.
  void setBrightness(double value);

  int changeCount() const { return changeCount_; }
  Backend backend() const { return backlight_ ? Backend::backlight : Backend::remembered; }

 private:
  bool setThroughLogind(std::uint32_t level) const;

  std::unique_ptr<ServiceBus> systemBus_;
  std::optional<Backlight> backlight_;
  double remembered_ = 1.0;  // the last value that took, for when the device cannot be read
  int changeCount_ = 0;
};

}  // namespace tempello::system
