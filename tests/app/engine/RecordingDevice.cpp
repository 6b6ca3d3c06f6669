#include "tests/app/engine/RecordingDevice.h"

#include <algorithm>

namespace tempello::testing {

namespace {

template <typename Mode>
void remove(std::vector<Mode>& modes, const std::set<std::string>& unsupported, const std::string& kind) {
  std::erase_if(modes, [&](Mode mode) { return unsupported.contains(kind + std::to_string(static_cast<int>(mode))); });
}

// The names of the settings that differ, as RecordingBackend::calls shows them.
std::string changes(const capture::DeviceSettings& from, const capture::DeviceSettings& to) {
  std::vector<std::string> names;
  auto add = [&](bool changed, std::string name) {
    if (changed) names.push_back(std::move(name));
  };
  add(from.format != to.format, "format");
  add(from.exposureMode != to.exposureMode, "exposureMode " + std::to_string(static_cast<int>(to.exposureMode)));
  add(from.iso != to.iso, "iso");
  add(from.exposureDuration != to.exposureDuration, "duration");
  add(from.exposureTargetBias != to.exposureTargetBias, "bias " + std::to_string(to.exposureTargetBias));
  add(from.exposurePointOfInterest != to.exposurePointOfInterest, "exposurePoint");
  add(from.focusMode != to.focusMode, "focusMode " + std::to_string(static_cast<int>(to.focusMode)));
  add(from.lensPosition != to.lensPosition, "lensPosition");
  add(from.focusPointOfInterest != to.focusPointOfInterest, "focusPoint");
  add(from.whiteBalanceMode != to.whiteBalanceMode, "wbMode " + std::to_string(static_cast<int>(to.whiteBalanceMode)));
  add(from.whiteBalanceGains != to.whiteBalanceGains, "gains");
  if (names.empty()) return "no change";
  std::string joined = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) joined += " + " + names[i];
  return joined;
}

}  // namespace

const capture::DeviceCapabilities& RecordingBackend::capabilities() const {
  shown_ = sensor_.capabilities();
  remove(shown_.exposureModes, unsupported, "exposure ");
  remove(shown_.focusModes, unsupported, "focus ");
  remove(shown_.whiteBalanceModes, unsupported, "wb ");
  shown_.exposurePointOfInterest = !unsupported.contains("exposure point");
  shown_.focusPointOfInterest = !unsupported.contains("focus point");
  if (claimedMaxGain) shown_.maxWhiteBalanceGain = *claimedMaxGain;
  return shown_;
}

capture::DeviceSettings RecordingBackend::settings() const {
  capture::DeviceSettings settings = sensor_.settings();
  if (reportedGains) settings.whiteBalanceGains = *reportedGains;
  return settings;
}

capture::DeviceStatus RecordingBackend::apply(const capture::DeviceSettings& wanted) {
  std::string changed = changes(sensor_.settings(), wanted);
  return note(std::move(changed), sensor_.apply(wanted));
}

}  // namespace tempello::testing
