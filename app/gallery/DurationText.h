#pragma once

#include <QString>

namespace tempello::gallery {

// A video's length as the gallery and the player show it: whole minutes and
// seconds, "%d:%02d" (61.4 s is "1:01", 3600 s is "60:00"). A length that is
// not a finite, non-negative number shows "0:00".
QString durationText(double seconds);

}  // namespace tempello::gallery
