#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--screenshot FILE] [--window WxH]`: the camera screen.
int runApp(int argc, char** argv, const std::vector<std::string>& arguments);

extern const char* const kAppUsage;

}  // namespace tempello::cli
