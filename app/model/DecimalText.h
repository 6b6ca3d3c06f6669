#pragma once

#include <string>

namespace tempello {

// Numbers with a fractional part, as the screens show them: in the user's
// locale ("0,60" in German, "0.60" in English), the same on every screen.
// The command line sets the C locale as the default, so that what it prints
// reads back as its flags are written. Log lines do not use this: they keep
// a point whatever the locale.
std::string decimalText(double value, int places);

}  // namespace tempello
