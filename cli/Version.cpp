#include "cli/Version.h"

#include "app/settings/AppVersion.h"

namespace tempello::cli {

// The settings' footer shows the same version.
std::string versionLine() { return "tempello " + settings::AppVersion::current().text().toStdString(); }

}  // namespace tempello::cli
