#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace tempello::files {

// Files written safely, through the system calls of SystemCalls.h.
//
// Error policy: every function here either does all it says or throws
// FileError, which carries errno and a message naming the file and what was
// being done ("cannot create /a/b.MOV: the disk is full"). Interrupted calls
// (EINTR) are retried and short writes continued; they never surface.
//
// Files are created exclusively and never through a symbolic link: a name that
// is taken, by a file or by a link planted there, is not written through.

class FileError : public std::runtime_error {
 public:
  FileError(int code, const std::string& doing, const std::filesystem::path& file);
  // The errno of the failed call.
  int code() const { return code_; }
  bool diskFull() const;

 private:
  int code_;
};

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
  UniqueFd fd;
};

// What a failed call with this errno means for the user: "the disk is full
// (No space left on device)", or the system's text.
std::string errnoText(int code);

// Opens an existing file for reading; a symbolic link is refused (ELOOP).
UniqueFd openForReading(const std::filesystem::path& file);

// Creates a new, empty file (mode 0644) open for reading and writing; fails
// with EEXIST when the name is taken, also when it is a symbolic link.
UniqueFd createExclusive(const std::filesystem::path& file);

// Opens a file for writing without truncating it, creating it (mode 0644) when
// missing; a symbolic link is refused (ELOOP).
UniqueFd openOrCreate(const std::filesystem::path& file);

// Creates `wanted`, or if that name is taken "name-2.ext", "name-3.ext", ...,
// exclusively, so that two writers, even in two processes, never share a file.
CreatedFile createWithFreeName(const std::filesystem::path& wanted);

// Gives the file `from` the name `wanted`, or the first free numbered name
// beside it, without ever replacing a name: by a hard link (the old name stays)
// or by a rename. Answers the name given.
std::filesystem::path linkUnderFreeName(const std::filesystem::path& from, const std::filesystem::path& wanted);
std::filesystem::path renameUnderFreeName(const std::filesystem::path& from, const std::filesystem::path& wanted);

// Renames `file` to "<file>.<label>-1", or "-2", ... when that is taken;
// answers the new name.
std::filesystem::path renameAside(const std::filesystem::path& file, const std::string& label);

// Writes all of `size` bytes at the file position, or at `offset`.
void writeAll(int fd, const void* data, std::size_t size, const std::filesystem::path& file);
void writeAllAt(int fd, const void* data, std::size_t size, off_t offset, const std::filesystem::path& file);
// Reads up to `size` bytes; 0 at the end of the file.
std::size_t readSome(int fd, void* data, std::size_t size, const std::filesystem::path& file);
std::size_t readAt(int fd, void* data, std::size_t size, off_t offset, const std::filesystem::path& file);

// Forces a file's contents, or a folder's entries, onto the disk.
void syncFile(int fd, const std::filesystem::path& file);
void syncFolder(const std::filesystem::path& folder);
// Forces a file's bytes (not its times) onto the disk.
void syncData(int fd, const std::filesystem::path& file);

// Frees the disk space of `length` bytes at `offset`; they read as zeros
// after, and the file keeps its size.
void releaseRange(int fd, off_t offset, off_t length, const std::filesystem::path& file);

// Moves `replacement` over `target` (both in one folder) in one step, durably:
// the replacement's bytes and the folder's entry reach the disk.
void replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

// Removes a name (a symbolic link itself, never its target); a name already
// gone is no error.
void removeName(const std::filesystem::path& file);

// Whether `path` is a symbolic link (not followed); false when it is missing.
bool isSymbolicLink(const std::filesystem::path& path);

// Bytes an unprivileged process may still write on the folder's file system.
std::uint64_t freeSpace(const std::filesystem::path& folder);

}  // namespace tempello::files
