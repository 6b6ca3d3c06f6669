#pragma once

#include "platform/media/FfmpegHandles.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tempello::media {

// libavformat's input or output over a file this process opened: reads and
// writes go through the file helpers of platform/base/Files.h (and so their
// seam) at a position of their own, so that a reader and a writer can share
// one file (the second pass of "faststart" reads the file being written).
struct FileAt {
  int fd;
  std::filesystem::path name;
  std::int64_t position = 0;
  std::string* failure;  // the first file error, in words

  // Keeps the first failure's words; answers libavformat's error code.
  int fail(int code, const std::string& words);
};

// An I/O context over `file` with a buffer of `bufferBytes`, for reading or
// for writing; none when the memory cannot be had. `file` must outlive it.
AVIOContext* ioOver(FileAt& file, bool writable, int bufferBytes = 1 << 16);
// Frees a context made by ioOver() and its buffer; none is no error.
void freeIo(AVIOContext* io);

}  // namespace tempello::media
