#pragma once

#include "platform/capture/CaptureTypes.h"

namespace tempello::capture {

// The simulated sensor's white balance: the gains that make light of a given
// colour temperature and tint look neutral, and back. Green stays at 1; red
// and blue follow the light's colour on the daylight locus, softened as a
// sensor's broad colour filters soften it (about 1.2 / 3.5 at 2500 K, 1.9 / 1.6
// at 5500 K, 2.1 / 1.25 at 9000 K). Temperatures are kept within 2000..20000 K.
WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint values);
// Gains are taken relative to green, so only their ratios matter.
TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains);

}  // namespace tempello::capture
