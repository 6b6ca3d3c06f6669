/*
 * Lets libavformat read and write an already open file through callbacks that get their FileAt as
 * the opaque pointer. The callbacks use and advance the FileAt's own position, so two contexts
 * over one descriptor do not move each other. File exceptions stop at this C boundary: fail()
 * keeps the first one's words and gives libavformat an error code.
 */
#include "platform/media/FileIo.h"

#include "platform/base/Files.h"

#include <cerrno>
#include <sys/stat.h>

namespace tempello::media {

int FileAt::fail(int code, const std::string& words) {
  if (failure->empty()) *failure = words;
  return AVERROR(code);
}

namespace {

int writeAt(void* opaque, std::uint8_t* data, int size) {
  auto& file = *static_cast<FileAt*>(opaque);
  try {
    files::writeAllAt(file.fd, data, static_cast<std::size_t>(size), file.position, file.name);
  } catch (const files::FileError& error) {
    return file.fail(error.code(), error.what());
  }
  file.position += size;
  return size;
}

int readAt(void* opaque, std::uint8_t* data, int size) {
  auto& file = *static_cast<FileAt*>(opaque);
  try {
    const std::size_t got = files::readAt(file.fd, data, static_cast<std::size_t>(size), file.position, file.name);
    // libavformat expects AVERROR_EOF at the end of a file, not a count of 0.
    if (got == 0) return AVERROR_EOF;
    file.position += static_cast<std::int64_t>(got);
    return static_cast<int>(got);
  } catch (const files::FileError& error) {
    return file.fail(error.code(), error.what());
  }
}

std::int64_t seekAt(void* opaque, std::int64_t offset, int whence) {
  auto& file = *static_cast<FileAt*>(opaque);
  struct stat status {};
  // AVSEEK_FORCE is a flag that may be or-ed into `whence`, so it is masked off before comparing.
  // Only these two cases need the file's size.
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE || (whence & ~AVSEEK_FORCE) == SEEK_END) {
    if (::fstat(file.fd, &status) != 0) return AVERROR(errno);
  }
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return status.st_size;
    case SEEK_SET: file.position = offset; break;
    case SEEK_CUR: file.position += offset; break;
    case SEEK_END: file.position = status.st_size + offset; break;
    default: return AVERROR(EINVAL);
  }
  return file.position;
}

}  // namespace

AVIOContext* ioOver(FileAt& file, bool writable, int bufferBytes) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(static_cast<std::size_t>(bufferBytes)));
  if (!buffer) return nullptr;
  AVIOContext* io = avio_alloc_context(buffer, bufferBytes, writable ? 1 : 0, &file, writable ? nullptr : readAt,
                                       writable ? writeAt : nullptr, seekAt);
  if (!io) av_free(buffer);
  return io;
}

void freeIo(AVIOContext* io) {
  if (!io) return;
  // Freed through the context because libavformat may have replaced the buffer ioOver() gave it;
  // avio_context_free() leaves the buffer alone.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

}  // namespace tempello::media
