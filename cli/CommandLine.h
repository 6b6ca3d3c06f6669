#pragma once

#include <string>
#include <vector>

namespace tempello::cli {

// One command of the program, as its parser knows it: the words that name it
// after `tempello` (none for the camera screen, "library list", ...) and
// every flag it takes.
struct CommandFlags {
  std::string command;
  std::vector<std::string> flags;
};

// Every command and its flags, taken from the commands' own parsers: the help
// texts, the manual page and the shell completion are checked against it.
std::vector<CommandFlags> commandLine();

// The words that start a command: capture, library, permissions, cameras, account.
std::vector<std::string> commandWords();

}  // namespace tempello::cli
