/*
 * Finds a kernel backlight through its text files and converts between device levels and fractions
 * of the maximum. Instances come from find(), which accepts only a maximum above zero, so
 * fraction() can divide by maximum_ without a check.
 */
#include "platform/system/Backlight.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace tempello::system {
namespace {

std::optional<std::uint32_t> readNumber(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::uint32_t value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Backlight> Backlight::find(const std::filesystem::path& root) {
  std::error_code error;
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) folders.push_back(entry.path());
  // Directory order is unspecified; sorting makes the choice repeatable when there are several
  // devices.
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    const auto maximum = readNumber(folder / "max_brightness");
    if (maximum && *maximum > 0 && readNumber(folder / "brightness")) return Backlight(folder, *maximum);
  }
  return std::nullopt;
}

Backlight::Backlight(std::filesystem::path folder, std::uint32_t maximum)
    : folder_(std::move(folder)), name_(folder_.filename().string()), maximum_(maximum) {}

std::optional<double> Backlight::fraction() const {
  const auto level = readNumber(folder_ / "brightness");
  if (!level) return std::nullopt;
  return std::min(1.0, static_cast<double>(*level) / maximum_);
}

std::uint32_t Backlight::levelFor(double fraction) const {
  // With a maximum of 255, 0.5 gives 127.5 and so level 128; 1.7 is clamped and gives 255.
  return static_cast<std::uint32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * maximum_));
}

bool Backlight::writeLevel(std::uint32_t level) const {
  std::ofstream out(folder_ / "brightness");
  out << level << '\n';
  // Flushing pushes the buffered text to the device now, so a refused write shows in the stream
  // state returned below.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace tempello::system
