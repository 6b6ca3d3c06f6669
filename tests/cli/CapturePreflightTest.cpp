// Whether a capture can start, decided before the camera opens.
#include "cli/CapturePreflight.h"
#include "platform/base/SystemCalls.h"
#include "platform/photos/PhotoLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace tempello::cli {
namespace {

namespace fs = std::filesystem;

class CapturePreflightTest : public ::testing::Test {
 protected:
  CapturePreflightTest() {
    fs::create_directories(documents());
    library = photos::PhotoLibrary::open({root() / "Videos", root() / "index.sqlite", root() / "thumbnails",
                                          root() / "authorization"});
  }
  fs::path root() const { return dir.path().toStdString(); }
  fs::path documents() const { return root() / "Documents"; }

  // The disk of every folder reports `freeBytes` free.
  static files::SystemCalls withFreeSpace(std::uint64_t freeBytes) {
    files::SystemCalls calls = files::SystemCalls::native();
    calls.statvfs = [freeBytes](const char*, struct statvfs* status) {
      *status = {};
      status->f_frsize = 4096;
      status->f_bavail = freeBytes / 4096;
      return 0;
    };
    return calls;
  }

  QTemporaryDir dir;
  std::unique_ptr<photos::PhotoLibrary> library;
};

TEST_F(CapturePreflightTest, APlanTheDiskCannotHoldIsRefusedWithBothFigures) {
  CaptureOptions options;
  options.plan.nframes = 600;
  const std::uint64_t needed = neededSpace(options);
  // 600 frames of 3024 x 4032: over a gigabyte, twice the movie.
  EXPECT_GT(needed, std::uint64_t{1} << 30);
  {
    files::ScopedSystemCalls seam(withFreeSpace(needed / 2));
    const auto why = whyCaptureCannotStart(options, documents(), *library);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("Not enough free space"), std::string::npos) << *why;
    EXPECT_NE(why->find(std::to_string((needed + 500'000) / 1'000'000) + " MB"), std::string::npos) << *why;
    EXPECT_NE(why->find(std::to_string((needed / 2 / 4096 * 4096 + 500'000) / 1'000'000) + " MB are free"),
              std::string::npos)
        << *why;
  }
  files::ScopedSystemCalls seam(withFreeSpace(needed + 1'000'000));
  EXPECT_FALSE(whyCaptureCannotStart(options, documents(), *library));
  // A faster level or fewer frames need less.
  options.quality = media::EncoderQuality::fast;
  EXPECT_LT(neededSpace(options), needed);
}

TEST_F(CapturePreflightTest, AFolderThatTakesNoFileIsRefusedWithItsReason) {
  const fs::path notAFolder = root() / "file";
  std::ofstream(notAFolder) << "x";
  const auto why = whyCaptureCannotStart(CaptureOptions{}, notAFolder, *library);
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("Movies cannot be written in " + notAFolder.string()), std::string::npos) << *why;

  files::SystemCalls full = files::SystemCalls::native();
  full.open = [](const char*, int, mode_t) {
    errno = ENOSPC;
    return -1;
  };
  files::ScopedSystemCalls seam(full);
  const auto whyFull = whyCaptureCannotStart(CaptureOptions{}, documents(), *library);
  ASSERT_TRUE(whyFull);
  EXPECT_NE(whyFull->find("the disk is full"), std::string::npos) << *whyFull;
}

}  // namespace
}  // namespace tempello::cli
