#pragma once

// The orientation the motion sensors report is the platform's; the application
// names it from here too.
#include "platform/motion/DeviceOrientation.h"
