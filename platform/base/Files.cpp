#include "platform/base/Files.h"

#include "platform/base/SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tempello::files {

namespace fs = std::filesystem;

namespace {

// Calls `call` again while it is interrupted by a signal.
template <typename Call>
auto retryingInterrupts(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

constexpr int kMaxNumberedNames = 10000;

// `wanted` for number 1, else "name-<number>.ext" beside it.
fs::path numberedName(const fs::path& wanted, int number) {
  if (number == 1) return wanted;
  fs::path name = wanted.stem();
  name += "-" + std::to_string(number);
  name += wanted.extension();
  return wanted.parent_path() / name;
}

// Gives `from` a free name with `publish` (link or no-replace rename).
template <typename Publish>
fs::path publishUnderFreeName(const fs::path& from, const fs::path& wanted, const char* doing, Publish publish) {
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = numberedName(wanted, number);
    if (retryingInterrupts([&] { return publish(from.c_str(), candidate.c_str()); }) == 0) return candidate;
    if (errno != EEXIST) throw FileError(errno, doing, candidate);
  }
  throw FileError(EEXIST, "find a free name like", wanted);
}

}  // namespace

FileError::FileError(int code, const std::string& doing, const fs::path& file)
    : std::runtime_error("cannot " + doing + " " + file.string() + ": " + errnoText(code)), code_(code) {}

bool FileError::diskFull() const { return code_ == ENOSPC || code_ == EDQUOT; }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

// close is not retried: on Linux the descriptor is gone even when it says EINTR.
void UniqueFd::reset() {
  if (fd_ >= 0) systemCalls().close(fd_);
  fd_ = -1;
}

std::string errnoText(int code) {
  const std::string system = std::strerror(code);
  switch (code) {
    case ENOSPC: return "the disk is full (" + system + ")";
    case EDQUOT: return "the disk quota is used up (" + system + ")";
    case EIO: return "the disk failed to store the data (" + system + ")";
    case EFBIG: return "the file has reached the largest size allowed (" + system + ")";
    default: return system;
  }
}

UniqueFd openForReading(const fs::path& file) {
  const int fd = retryingInterrupts(
      [&] { return systemCalls().open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0); });
  if (fd < 0) throw FileError(errno, "open", file);
  return UniqueFd(fd);
}

UniqueFd createExclusive(const fs::path& file) {
  const int fd = retryingInterrupts([&] {
    return systemCalls().open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  });
  if (fd < 0) throw FileError(errno, "create", file);
  return UniqueFd(fd);
}

UniqueFd openOrCreate(const fs::path& file) {
  const int fd = retryingInterrupts(
      [&] { return systemCalls().open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); });
  if (fd < 0) throw FileError(errno, "open", file);
  return UniqueFd(fd);
}

CreatedFile createWithFreeName(const fs::path& wanted) {
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path candidate = numberedName(wanted, number);
    try {
      return {candidate, createExclusive(candidate)};
    } catch (const FileError& error) {
      if (error.code() != EEXIST) throw;
    }
  }
  throw FileError(EEXIST, "find a free name like", wanted);
}

fs::path linkUnderFreeName(const fs::path& from, const fs::path& wanted) {
  return publishUnderFreeName(from, wanted, "link", systemCalls().link);
}

fs::path renameUnderFreeName(const fs::path& from, const fs::path& wanted) {
  return publishUnderFreeName(from, wanted, "rename to", systemCalls().renameNoReplace);
}

fs::path renameAside(const fs::path& file, const std::string& label) {
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const fs::path aside = file.string() + "." + label + "-" + std::to_string(number);
    const auto renamed = systemCalls().renameNoReplace;
    if (retryingInterrupts([&] { return renamed(file.c_str(), aside.c_str()); }) == 0) return aside;
    if (errno != EEXIST) throw FileError(errno, "set aside", file);
  }
  throw FileError(EEXIST, "find a free name to set aside", file);
}

void writeAll(int fd, const void* data, std::size_t size, const fs::path& file) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = retryingInterrupts([&] { return systemCalls().write(fd, bytes, size); });
    if (put < 0) throw FileError(errno, "write", file);
    if (put == 0) throw FileError(ENOSPC, "write", file);  // no progress: the device is full
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

void writeAllAt(int fd, const void* data, std::size_t size, off_t offset, const fs::path& file) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = retryingInterrupts([&] { return systemCalls().pwrite(fd, bytes, size, offset); });
    if (put < 0) throw FileError(errno, "write", file);
    if (put == 0) throw FileError(ENOSPC, "write", file);
    bytes += put;
    size -= static_cast<std::size_t>(put);
    offset += put;
  }
}

std::size_t readSome(int fd, void* data, std::size_t size, const fs::path& file) {
  const ssize_t got = retryingInterrupts([&] { return systemCalls().read(fd, data, size); });
  if (got < 0) throw FileError(errno, "read", file);
  return static_cast<std::size_t>(got);
}

std::size_t readAt(int fd, void* data, std::size_t size, off_t offset, const fs::path& file) {
  const ssize_t got = retryingInterrupts([&] { return systemCalls().pread(fd, data, size, offset); });
  if (got < 0) throw FileError(errno, "read", file);
  return static_cast<std::size_t>(got);
}

void syncFile(int fd, const fs::path& file) {
  if (retryingInterrupts([&] { return systemCalls().fsync(fd); }) != 0) throw FileError(errno, "save to disk", file);
}

void syncData(int fd, const fs::path& file) {
  if (retryingInterrupts([&] { return systemCalls().fdatasync(fd); }) != 0) throw FileError(errno, "save to disk", file);
}

void releaseRange(int fd, off_t offset, off_t length, const fs::path& file) {
  const int mode = FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE;
  if (retryingInterrupts([&] { return systemCalls().fallocate(fd, mode, offset, length); }) != 0)
    throw FileError(errno, "free space in", file);
}

void syncFolder(const fs::path& folder) {
  const fs::path path = folder.empty() ? fs::path(".") : folder;
  const int fd = retryingInterrupts(
      [&] { return systemCalls().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (fd < 0) throw FileError(errno, "open the folder", path);
  const UniqueFd owned(fd);
  syncFile(owned.get(), path);
}

void replaceFile(const fs::path& replacement, const fs::path& target) {
  {
    const UniqueFd fd = openForReading(replacement);
    syncFile(fd.get(), replacement);
  }
  if (retryingInterrupts([&] { return systemCalls().rename(replacement.c_str(), target.c_str()); }) != 0)
    throw FileError(errno, "replace", target);
  syncFolder(target.parent_path());
}

void removeName(const fs::path& file) {
  if (retryingInterrupts([&] { return systemCalls().unlink(file.c_str()); }) != 0 && errno != ENOENT)
    throw FileError(errno, "remove", file);
}

bool isSymbolicLink(const fs::path& path) {
  struct stat status {};
  if (retryingInterrupts([&] { return systemCalls().lstat(path.c_str(), &status); }) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(errno, "look at", path);
  }
  return S_ISLNK(status.st_mode);
}

std::uint64_t freeSpace(const fs::path& folder) {
  struct statvfs status {};
  if (retryingInterrupts([&] { return systemCalls().statvfs(folder.c_str(), &status); }) != 0)
    throw FileError(errno, "measure the free space of", folder);
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace tempello::files
