#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello cameras`: lists the real (V4L2) cameras with their formats and
// controls, the devices that are there but cannot be used and why, and the
// simulated camera. Returns the exit status: 0 listed (also when no real
// camera is found); 2 bad arguments.
int runCameras(const std::vector<std::string>& arguments);

// The flags it takes.
std::vector<std::string> camerasFlags();

extern const char* const kCamerasUsage;

}  // namespace tempello::cli
