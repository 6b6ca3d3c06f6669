#include "tests/app/gallery/GalleryTesting.h"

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

// Only ends a hung test; it measures nothing.
constexpr std::chrono::seconds kHangLimit{30};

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

template <typename T, typename Start>
T awaitAnswer(Start start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto answer = promise->get_future();
  start([promise](T value) { promise->set_value(std::move(value)); });
  if (answer.wait_for(kHangLimit) != std::future_status::ready) {
    ADD_FAILURE() << "no answer from the library";
    return T{};
  }
  return answer.get();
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
  const auto status =
      awaitAnswer<photos::AuthorizationStatus>([&](auto answer) { library->requestAuthorization(answer); });
  EXPECT_EQ(status, photos::AuthorizationStatus::authorized);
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
    using Answer = std::optional<photos::Asset>;
    const Answer asset = awaitAnswer<Answer>([&](auto answer) {
      storing_->storeVideo(file, true, [answer](Answer asset, const QString&) { answer(std::move(asset)); });
    });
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
  using Answer = std::optional<fs::path>;
  const Answer file = awaitAnswer<Answer>([&](auto answer) { storing_->requestPlayableFile(asset, answer); });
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
