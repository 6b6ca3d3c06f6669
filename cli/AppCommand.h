#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello [--camera sim|sim:FILE] [--screenshot FILE] [--window WxH]`: the camera screen.
int runApp(int argc, char** argv, const std::vector<std::string>& arguments);

extern const char* const kAppUsage;

}  // namespace tempello::cli
