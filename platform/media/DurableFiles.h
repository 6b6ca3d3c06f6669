#pragma once

#include <filesystem>
#include <utility>

namespace tempello::media {

// An open file descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

struct CreatedFile {
  std::filesystem::path path;
  UniqueFd fd;  // open for writing
};

// Creates `wanted`, or if that name is taken "name-2.ext", "name-3.ext", ...,
// atomically (O_EXCL), so that two writers never share a file even in two
// processes. Throws MediaError when the folder does not take new files.
CreatedFile createFileWithFreeName(const std::filesystem::path& wanted);

// Forces a file's contents, or a folder's entries, onto the disk.
void syncFile(int fd);
void syncPath(const std::filesystem::path& path);

// Moves `replacement` over `target` in one step, durably. Throws MediaError.
void replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

std::string errnoText(int code);

}  // namespace tempello::media
