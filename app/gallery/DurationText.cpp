#include "app/gallery/DurationText.h"

#include <algorithm>
#include <cmath>

namespace tempello::gallery {

QString durationText(double seconds) {
  // Beyond a day of footage the minutes still count on; the cap only keeps the
  // conversion defined.
  constexpr double kLongest = 1e9;
  if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("0:00");
  const auto whole = static_cast<long long>(std::min(seconds, kLongest));
  return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

}  // namespace tempello::gallery
