#include "app/engine/FormatChoice.h"

#include <algorithm>

namespace tempello {

std::optional<capture::CaptureFormat> formatFor(const std::vector<capture::CaptureFormat>& formats, bool is4k) {
  if (formats.empty()) return std::nullopt;
  if (!is4k) return formats.back();
  const auto uhd = std::find_if(formats.begin(), formats.end(), [](const capture::CaptureFormat& format) {
    return format.dimensions == capture::Dimensions{3840, 2160};
  });
  if (uhd == formats.end()) return std::nullopt;
  return *uhd;
}

}  // namespace tempello
