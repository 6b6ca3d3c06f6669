#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace tempello
