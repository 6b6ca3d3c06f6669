#include "platform/media/DurableFiles.h"

#include "platform/media/MediaError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tempello::media {

namespace fs = std::filesystem;

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string errnoText(int code) { return std::strerror(code); }

namespace {

fs::path withSuffix(const fs::path& wanted, int number) {
  if (number == 1) return wanted;
  fs::path name = wanted.stem();
  name += "-" + std::to_string(number);
  name += wanted.extension();
  return wanted.parent_path() / name;
}

}  // namespace

CreatedFile createFileWithFreeName(const fs::path& wanted) {
  for (int number = 1;; ++number) {
    const fs::path candidate = withSuffix(wanted, number);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return {candidate, UniqueFd(fd)};
    if (errno != EEXIST) throw MediaError("cannot create " + candidate.string() + ": " + errnoText(errno));
  }
}

void syncFile(int fd) {
  if (::fsync(fd) != 0) throw MediaError("cannot save to disk: " + errnoText(errno));
}

void syncPath(const fs::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw MediaError("cannot open " + path.string() + ": " + errnoText(errno));
  syncFile(fd.get());
}

void replaceFile(const fs::path& replacement, const fs::path& target) {
  syncPath(replacement);
  if (::rename(replacement.c_str(), target.c_str()) != 0) {
    throw MediaError("cannot replace " + target.string() + ": " + errnoText(errno));
  }
  syncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path());
}

}  // namespace tempello::media
