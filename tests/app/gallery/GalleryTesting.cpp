#include "tests/app/gallery/GalleryTesting.h"

#include "tests/platform/photos/LibraryTesting.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace tempello::gallery::testing {

namespace fs = std::filesystem;

namespace {

fs::path makeClip(int seconds) {
  const fs::path folder = fs::path(std::getenv("TEMPELLO_HOME")) / "gallery-clips";
  fs::create_directories(folder);
  const fs::path file = folder / ("clip" + std::to_string(seconds) + ".MOV");
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "color=c=orange:s=32x32:r=1", "-frames:v", QString::number(seconds), "-c:v", "libx265",
                          "-preset", "ultrafast", "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v",
                          "hvc1", QString::fromStdString(file.string())});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
  }
  return file;
}

}  // namespace

void copyClip(ClipLength length, const fs::path& file) {
  static const fs::path three = makeClip(3);
  static const fs::path sixtyOne = makeClip(61);
  fs::copy_file(length == ClipLength::threeSeconds ? three : sixtyOne, file, fs::copy_options::overwrite_existing);
}

VideoLibraryFixture::VideoLibraryFixture() = default;

VideoLibraryFixture::~VideoLibraryFixture() { close(); }

photos::LibraryLocations VideoLibraryFixture::locations() const {
  const fs::path root = root_.path().toStdString();
  return {root / "Videos", root / "data" / "library.sqlite", root / "cache" / "thumbnails",
          root / "config" / "library-access"};
}

std::unique_ptr<photos::PhotoLibrary> VideoLibraryFixture::openAuthorised() {
  // Each video a minute newer than the one stored before it.
  auto library = photos::PhotoLibrary::open(locations(), [this] {
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).addSecs(60LL * stored_);
  });
  library->setAuthorizationPrompt([] { return true; });
  EXPECT_EQ(photos::testing::requestAuthorizationAndWait(*library), photos::AuthorizationStatus::authorized);
  return library;
}

std::vector<photos::Asset> VideoLibraryFixture::store(ClipLength length, int count) {
  if (!storing_) storing_ = openAuthorised();
  const fs::path inbox = fs::path(root_.path().toStdString()) / "inbox";
  fs::create_directories(inbox);
  std::vector<photos::Asset> stored;
  for (int i = 0; i < count; ++i) {
    const fs::path file = inbox / ("clip-" + std::to_string(stored_) + ".MOV");
    copyClip(length, file);
    const std::optional<photos::Asset> asset = photos::testing::storeAndWait(*storing_, file, true);
    ++stored_;
    if (!asset) {
      ADD_FAILURE() << "the library did not store the clip";
      continue;
    }
    stored.insert(stored.begin(), *asset);
  }
  return stored;
}

fs::path VideoLibraryFixture::fileOf(const photos::Asset& asset) {
  if (!storing_) storing_ = openAuthorised();
  const std::optional<fs::path> file = photos::testing::playableFileAndWait(*storing_, asset);
  EXPECT_TRUE(file.has_value());
  return file.value_or(fs::path());
}

HVVideoAccessManager& VideoLibraryFixture::open() {
  storing_.reset();
  library_ = openAuthorised();
  manager_ = std::make_unique<HVVideoAccessManager>(*library_);
  manager_->fetchVideos({}, {});
  // The fetch starts on a worker: first wait until it has read the library.
  const auto expected = library_->fetchVideos().count();
  EXPECT_TRUE(tempello::testing::runEventsUntil(
      [&] { return manager_->allVideosFetched() && manager_->totalCount() == expected; }));
  return *manager_;
}

void VideoLibraryFixture::close() {
  storing_.reset();
  library_.reset();
  // Answers still on their way may post work for the list to the main thread.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  manager_.reset();
}

}  // namespace tempello::gallery::testing
