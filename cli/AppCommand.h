#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// `tempello [--camera auto|v4l2[:DEVICE]|sim[:FILE]] [--screenshot FILE] [--open NAME] [--aids LIST]
// [--window WxH]`: the camera screen. `--help` and `--version` print and end.
int runApp(int argc, char** argv, const std::vector<std::string>& arguments);

// Every flag runApp takes.
std::vector<std::string> appFlags();

// The camera screen's options, one described on each line or two.
extern const char* const kAppOptions;
// Its synopsis and options, as `tempello --camera sim --help` prints them.
extern const std::string kAppUsage;

}  // namespace tempello::cli
