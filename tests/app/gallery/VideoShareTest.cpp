#include "app/gallery/VideoShare.h"

#include "platform/base/SystemCalls.h"
#include "tests/support/FileContents.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace tempello {
namespace {

namespace fs = std::filesystem;

using tempello::testing::contentsOf;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class VideoShare : public ::testing::Test {
 protected:
  void SetUp() override { freshFolders(); }
  void freshFolders() {
    fs::remove_all(documents());
    fs::remove_all(library());
    fs::create_directories(documents());
    fs::create_directories(library());
    for (int i = 0; i < 3; ++i) {
      // Two copy chunks each, different for each video.
      std::ofstream(source(i), std::ios::binary) << std::string((1 << 20) + 100 * (i + 1), static_cast<char>('a' + i));
    }
  }
  fs::path documents() const { return fs::path(root_.path().toStdString()) / "Documents"; }
  fs::path library() const { return fs::path(root_.path().toStdString()) / "Videos"; }
  fs::path source(int i) const { return library() / ("HV_" + std::to_string(i) + ".MOV"); }

  QTemporaryDir root_;
};

TEST_F(VideoShare, TemporaryNamesCountFromTheSecond) {
  const char* names[] = {"tmpVideo.mov", "tmpVideo-2.mov", "tmpVideo-3.mov", "tmpVideo-10.mov"};
  const std::size_t positions[] = {0, 1, 2, 9};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shareFileName(positions[i]), fs::path(names[i]));
}

// The dialog gets exact copies, in order, and they are gone once it returns;
// a copy an interrupted share left behind is replaced.
TEST_F(VideoShare, PresentsExactCopiesAndRemovesThemAfterwards) {
  std::ofstream(documents() / "tmpVideo.mov") << "left by a share that was killed";
  std::ofstream(documents() / "HV_backup.MOV") << "a backup";
  std::vector<fs::path> presented;
  const auto failure = shareVideos({source(0), source(1), source(2)}, documents(), [&](const auto& files) {
    presented = files;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(contentsOf(files.at(static_cast<std::size_t>(i))), contentsOf(source(i)));
    EXPECT_EQ(namesIn(documents()),
              (std::vector<std::string>{"HV_backup.MOV", "tmpVideo-2.mov", "tmpVideo-3.mov", "tmpVideo.mov"}));
  });
  EXPECT_FALSE(failure) << failure->reason.toStdString();
  EXPECT_EQ(presented, (std::vector<fs::path>{documents() / "tmpVideo.mov", documents() / "tmpVideo-2.mov",
                                               documents() / "tmpVideo-3.mov"}));
  EXPECT_EQ(namesIn(documents()), std::vector<std::string>{"HV_backup.MOV"});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(source(i)));
}

// One video that cannot be read, or a disk that fills up, shares nothing and
// leaves no copy.
TEST_F(VideoShare, AFailureSharesNothingAndLeavesNoCopy) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    int writesBeforeDiskFull;  // -1: it never fills
    int failing;           // the source the failure is blamed on
    const char* says;
  };
  const Case cases[] = {
      {"the second video is gone", [&] { fs::remove(source(1)); }, -1, 1, "No such file"},
      {"the second video is a folder",
       [&] {
         fs::remove(source(1));
         fs::create_directory(source(1));
       },
       -1, 1, "Is a directory"},
      {"the disk fills up on the third video", [] {}, 4, 2, "the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshFolders();
    c.spoil();
    files::SystemCalls calls = files::SystemCalls::native();
    int writes = 0;
    const auto nativeWrite = calls.write;
    calls.write = [&](int fd, const void* buffer, size_t size) -> ssize_t {
      if (writes++ == c.writesBeforeDiskFull) {
        errno = ENOSPC;
        return -1;
      }
      return nativeWrite(fd, buffer, size);
    };
    files::ScopedSystemCalls seam(calls);
    bool presented = false;
    const auto failure = shareVideos({source(0), source(1), source(2)}, documents(),
                                     [&](const auto&) { presented = true; });
    EXPECT_FALSE(presented);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->file, source(c.failing));
    EXPECT_TRUE(failure->reason.contains(c.says)) << failure->reason.toStdString();
    EXPECT_TRUE(namesIn(documents()).empty());
  }
}

TEST_F(VideoShare, NothingToShareIsAFailure) {
  bool presented = false;
  const auto failure = shareVideos({}, documents(), [&](const auto&) { presented = true; });
  EXPECT_FALSE(presented);
  EXPECT_TRUE(failure);
}

}  // namespace
}  // namespace tempello
