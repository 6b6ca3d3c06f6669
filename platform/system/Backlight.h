#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tempello::system {

// One backlight device of the kernel: a folder holding the `brightness` and
// `max_brightness` files, as under /sys/class/backlight.
class Backlight {
 public:
  // The first device under `root` by name that reports a positive maximum; none
  // when the folder is missing or holds no such device.
  static std::optional<Backlight> find(const std::filesystem::path& root);

  const std::string& name() const { return name_; }
  std::uint32_t maximum() const { return maximum_; }

  // The current level as a fraction of the maximum; none when it cannot be read.
  std::optional<double> fraction() const;
  // The device level for `fraction` (0..1), rounded to the nearest step.
  std::uint32_t levelFor(double fraction) const;
  // Writes the level to the device file; false when the file refuses it
  // (usually because only the system may write there).
  bool writeLevel(std::uint32_t level) const;

 private:
  Backlight(std::filesystem::path folder, std::uint32_t maximum);

  std::filesystem::path folder_;
  std::string name_;
  std::uint32_t maximum_;
};

}  // namespace tempello::system
