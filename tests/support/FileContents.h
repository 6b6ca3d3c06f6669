#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tempello::testing {

// The bytes of a file; empty when it cannot be read.
inline std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace tempello::testing
