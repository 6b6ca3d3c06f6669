#include "cli/CommandLine.h"

#include "cli/AccountCommand.h"
#include "cli/AppCommand.h"
#include "cli/CamerasCommand.h"
#include "cli/CaptureOptions.h"
#include "cli/LibraryCommand.h"

namespace tempello::cli {

std::vector<CommandFlags> commandLine() {
  std::vector<CommandFlags> commands{{"", appFlags()}, {"capture", captureFlags()}};
  for (auto& [name, flags] : libraryCommandFlags()) commands.push_back({"library " + name, flags});
  for (const char* permissions : {"permissions", "permissions grant", "permissions revoke"}) {
    commands.push_back({permissions, {"--help", "-h"}});
  }
  commands.push_back({"cameras", camerasFlags()});
  for (const char* action : {"sign-in", "delete"}) commands.push_back({std::string("account ") + action, accountFlags(action)});
  return commands;
}

std::vector<std::string> commandWords() { return {"capture", "library", "permissions", "cameras", "account"}; }

}  // namespace tempello::cli
