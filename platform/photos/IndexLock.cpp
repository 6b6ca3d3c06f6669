/*
 * Polls for an exclusive flock on a lock file until it is granted or the time limit passes. The
 * lock belongs to the open descriptor, which moves into the returned object and so carries the
 * lock with it.
 */
#include "platform/photos/IndexLock.h"

#include "platform/base/Log.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <thread>

namespace tempello::photos {

namespace {

constexpr std::chrono::milliseconds kQuietWait{1000};
// flock cannot wait with a time limit: the lock is tried again this often.
constexpr std::chrono::milliseconds kRetryInterval{50};

}  // namespace

Outcome<IndexLock> IndexLock::take(const std::filesystem::path& lockFile, std::chrono::milliseconds waitLimit) {
  files::UniqueFd fd;
  try {
    fd = files::openOrCreate(lockFile);
  } catch (const files::FileError& error) {
    return Failure{QString::fromStdString(error.what())};
  }
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  // A limit of 0 still makes one attempt, since the time is looked at only after a refusal.
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // A signal says nothing about who holds the lock, so this tries again at once.
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK)
      return Failure{QStringLiteral("cannot lock the index: ") + QString::fromUtf8(std::strerror(errno))};
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= waitLimit)
      return Failure{QStringLiteral("gave up after %1 s waiting for another Tempello process using the video "
                                    "library (it holds %2)")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count())
                         .arg(QString::fromStdString(lockFile.string()))};
    // With a limit of 500 ms this line never appears: the wait ends before the quiet second does.
    if (!said && waited >= kQuietWait) {
      logLine("Waiting for another Tempello process using the video library…");
      said = true;
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  return IndexLock(std::move(fd));
}

}  // namespace tempello::photos
