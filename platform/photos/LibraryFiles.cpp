#include "platform/photos/LibraryFiles.h"

#include "platform/base/Log.h"

#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace tempello::photos {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up on a crowded folder.
constexpr int kMaxNameAttempts = 10000;
constexpr std::size_t kCopyChunk = 1 << 20;

fs::path candidateName(const fs::path& name, int attempt) {
  if (attempt == 1) return name;
  return fs::path(name.stem().string() + "-" + std::to_string(attempt) + name.extension().string());
}

Failure systemFailure(const char* doing, const fs::path& file, int error) {
  return Failure{QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(doing), QString::fromStdString(file.string()),
                                                  QString::fromUtf8(std::strerror(error)))};
}

// Makes `from` known under the first free name in `folder` with `publish`
// (link or rename, both of which refuse to replace an existing name).
template <typename Publish>
Outcome<fs::path> publishUnderFreeName(const fs::path& folder, const fs::path& name, Publish publish) {
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const fs::path target = folder / candidateName(name, attempt);
    if (publish(target) == 0) return target;
    if (errno != EEXIST) return systemFailure("cannot place", target, errno);
  }
  return Failure{QStringLiteral("no free name for %1 in the library").arg(QString::fromStdString(name.string()))};
}

// A descriptor closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Copies the bytes and flushes them to the disk, so that the copy is complete
// before it gets its name; a failure names its real cause (a full disk...).
Outcome<> copyBytes(const fs::path& source, const fs::path& target) {
  const FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return systemFailure("cannot read", source, errno);
  const FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.get() < 0) return systemFailure("cannot create", target, errno);
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return systemFailure("cannot read", source, errno);
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out.get(), buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return systemFailure("cannot write", target, errno);
      written += put;
    }
  }
  if (::fsync(out.get()) != 0) return systemFailure("cannot write", target, errno);
  return success();
}

Outcome<fs::path> copyIntoFolder(const fs::path& source, const fs::path& folder) {
  const fs::path temporary =
      folder / (".incoming-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".partial");
  std::error_code ignored;
  if (auto copied = copyBytes(source, temporary); !copied.ok()) {
    fs::remove(temporary, ignored);
    return Failure{copied.error()};
  }
  auto placed = publishUnderFreeName(folder, source.filename(), [&](const fs::path& target) {
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  });
  if (!placed.ok()) fs::remove(temporary, ignored);
  return placed;
}

bool isUsableName(const fs::path& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

std::optional<fs::path> fileInFolder(const fs::path& folder, const QString& relativeName) {
  const fs::path relative = fs::path(relativeName.toStdString()).lexically_normal();
  if (relativeName.isEmpty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    return std::nullopt;
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  if (!isUsableName(relative.filename())) return std::nullopt;
  return folder / relative;
}

Outcome<PlacedFile> PlacedFile::place(const fs::path& source, const fs::path& folder, bool moveSource) {
  if (!isUsableName(source.filename()))
    return Failure{QStringLiteral("not a file name: %1").arg(QString::fromStdString(source.string()))};
  if (moveSource) {
    auto linked = publishUnderFreeName(folder, source.filename(),
                                       [&](const fs::path& target) { return ::link(source.c_str(), target.c_str()); });
    if (linked.ok()) return PlacedFile(linked.value(), source);
    // Another file system, or one without links: copy, and remove the source at commit.
  }
  auto copied = copyIntoFolder(source, folder);
  if (!copied.ok()) return Failure{copied.error()};
  return PlacedFile(copied.value(), moveSource ? std::optional(source) : std::nullopt);
}

PlacedFile::PlacedFile(fs::path placed, std::optional<fs::path> sourceToRemove)
    : placed_(std::move(placed)), sourceToRemove_(std::move(sourceToRemove)) {}

PlacedFile::PlacedFile(PlacedFile&& other) noexcept
    : placed_(std::move(other.placed_)),
      sourceToRemove_(std::move(other.sourceToRemove_)),
      pending_(std::exchange(other.pending_, false)) {}

PlacedFile::~PlacedFile() {
  if (!pending_) return;
  std::error_code error;
  fs::remove(placed_, error);
  if (error) logLine("photo library: cannot take back " + placed_.string() + ": " + error.message());
}

QString PlacedFile::fileName() const { return QString::fromStdString(placed_.filename().string()); }

void PlacedFile::commit() {
  pending_ = false;
  if (!sourceToRemove_) return;
  std::error_code error;
  fs::remove(*sourceToRemove_, error);
  if (error) logLine("photo library: stored, but cannot remove " + sourceToRemove_->string() + ": " + error.message());
}

}  // namespace tempello::photos
