#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tempello {
namespace {

namespace fs = std::filesystem;

TEST(Paths, EveryWrittenFolderLivesBelowTempelloHome) {
  const fs::path home = std::getenv("TEMPELLO_HOME");
  for (const fs::path& folder : {paths::documents(), paths::videoLibrary(), paths::config(), paths::data(), paths::cache()}) {
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(fs::is_directory(folder));
    const auto relative = folder.lexically_relative(home);
    EXPECT_FALSE(relative.empty());
    EXPECT_NE(*relative.begin(), "..");
  }
  EXPECT_NE(paths::documents(), paths::videoLibrary());
}

// Sets an environment variable for one scope, as it was afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The packager's folders follow XDG_CONFIG_DIRS; below TEMPELLO_HOME nothing
// outside it counts.
TEST(Paths, TheSystemConfigurationFoldersFollowXdgConfigDirsOutsideTempelloHome) {
  struct Case {
    const char* dirs;
    std::vector<fs::path> folders;
  };
  const Case cases[] = {{nullptr, {"/etc/xdg/tempello"}},
                        {"", {"/etc/xdg/tempello"}},
                        {"/opt/vendor/etc:/etc/xdg", {"/opt/vendor/etc/tempello", "/etc/xdg/tempello"}},
                        {"relative/dir::/etc/xdg/", {"/etc/xdg/tempello"}}};
  const std::string home = std::getenv("TEMPELLO_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirs ? c.dirs : "(not set)");
    ScopedVariable dirs("XDG_CONFIG_DIRS", c.dirs);
    EXPECT_TRUE(paths::systemConfig().empty());
    ScopedVariable noHome("TEMPELLO_HOME", nullptr);
    std::vector<fs::path> found;
    for (const fs::path& folder : paths::systemConfig()) found.push_back(folder.lexically_normal());
    EXPECT_EQ(found, c.folders);
  }
  EXPECT_EQ(std::getenv("TEMPELLO_HOME"), home);
}

}  // namespace
}  // namespace tempello
