#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include <sys/resource.h>

namespace tempello::photos::testing {

// Only ends a hung test; it measures nothing.
constexpr std::chrono::seconds kHangLimit{30};

// Starts an asynchronous call, handing it a callback, and waits for its answer.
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

struct Completed {
  bool success = false;
  QString error;
};

// The library's calls, waited for.
std::optional<Asset> storeAndWait(PhotoLibrary& library, const std::filesystem::path& file, bool moveFile,
                                  QString* error = nullptr);
Completed toggleFavoriteAndWait(PhotoLibrary& library, const Asset& asset);
Completed deleteAndWait(PhotoLibrary& library, const std::vector<Asset>& assets);
AuthorizationStatus requestAuthorizationAndWait(PhotoLibrary& library);
std::optional<std::filesystem::path> playableFileAndWait(PhotoLibrary& library, const Asset& asset);
QImage thumbnailAndWait(PhotoLibrary& library, const Asset& asset, QSize target, ContentMode mode);

// Keeps a fetch result as the gallery does and records the details of each
// notice that touches it. A following observer moves its kept result on to the
// result after the changes; a lagging one keeps the first for good. Declare it
// before the library: a library may notify until it is gone.
class KeepingObserver final : public ChangeObserver {
 public:
  enum class Mode { following, lagging };
  explicit KeepingObserver(Mode mode) : mode_(mode) {}

  // Keeps the library's videos as they are now and registers for its notices.
  void observe(PhotoLibrary& library);

  void photoLibraryDidChange(const Change& change) override;
  // The details of the n-th notice (from 1) that touched the kept result.
  ChangeDetails waitForChange(int n);
  // The details of the first notice whose result after the changes lists the
  // same items as `result`: notices of earlier changes may still be on their way.
  ChangeDetails waitForChangeTo(const FetchResult& result);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  FetchResult kept_;
  const Mode mode_;
  std::vector<ChangeDetails> changes_;
};

// A library in a folder of its own, and a place for movies waiting to be stored.
class LibraryTest : public ::testing::Test {
 protected:
  LibraryLocations locations() const;
  // A library object over this test's locations; authorised unless said otherwise.
  std::unique_ptr<PhotoLibrary> openLibrary(std::function<QDateTime()> now = {}, bool authorize = true) const;
  // A copy of the striped test movie in the inbox, under that name.
  std::filesystem::path movieInInbox(const std::string& name = "stripes.MOV") const;
  // The names in the library folder, hidden ones included, sorted.
  std::vector<std::string> libraryFolderNames() const;
  std::filesystem::path inbox() const;

  QTemporaryDir root_;
};

// While it lives, files of this process cannot grow past `bytes`, as on a
// full disk: writing past it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};

// The bytes of a file; empty when it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

std::vector<QString> identifiersOf(const FetchResult& result);
std::vector<QString> identifiersOf(const std::vector<Asset>& assets);

}  // namespace tempello::photos::testing
