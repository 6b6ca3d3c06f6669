#include "platform/base/Paths.h"

#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tempello::paths {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> homeOverride() {
  const char* home = std::getenv("TEMPELLO_HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(home);
}

fs::path standard(QStandardPaths::StandardLocation location) {
  return fs::path(QStandardPaths::writableLocation(location).toStdString());
}

fs::path ensured(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

fs::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/tmp") / fallbackBelowHome;
}

}  // namespace

fs::path documents() {
  if (auto home = homeOverride()) return ensured(*home / "Documents");
  return ensured(xdgFolder("XDG_DATA_HOME", ".local/share") / "tempello" / "Documents");
}

fs::path videoLibrary() {
  if (auto home = homeOverride()) return ensured(*home / "Videos" / "Tempello");
  return ensured(standard(QStandardPaths::MoviesLocation) / "Tempello");
}

fs::path config() {
  if (auto home = homeOverride()) return ensured(*home / "config");
  return ensured(xdgFolder("XDG_CONFIG_HOME", ".config") / "tempello");
}

fs::path data() {
  if (auto home = homeOverride()) return ensured(*home / "data");
  return ensured(xdgFolder("XDG_DATA_HOME", ".local/share") / "tempello");
}

fs::path cache() {
  if (auto home = homeOverride()) return ensured(*home / "cache");
  return ensured(xdgFolder("XDG_CACHE_HOME", ".cache") / "tempello");
}

std::vector<fs::path> systemConfig() {
  if (homeOverride()) return {};
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
  std::vector<fs::path> folders;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    // The XDG base directory rules ignore relative entries.
    if (end > start && list[start] == '/') folders.push_back(fs::path(list.substr(start, end - start)) / "tempello");
    start = end + 1;
  }
  return folders;
}

}  // namespace tempello::paths
