#pragma once

#include "app/shell/InterruptSignal.h"

namespace tempello::cli {

// The command line ends on Ctrl-C and SIGTERM as the window does: one handling
// for both.
using shell::InterruptSignal;

}  // namespace tempello::cli
