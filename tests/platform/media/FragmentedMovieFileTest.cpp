/*
 * Checks the wording of write failures twice: in the exception a movie file throws when its
 * descriptor takes no data, and in the errno texts on their own.
 */
#include "platform/media/FragmentedMovieFile.h"

#include "platform/media/HevcEncoder.h"
#include "platform/media/MediaError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace tempello::media {
namespace {

// /dev/full takes no byte: every write fails with ENOSPC, as on a full disk.
TEST(MediaFragmentedMovieFile, AFullDiskIsNamedInTheError) {
  const HevcEncoder encoder(64, 96, 30, tuningOf(EncoderQuality::fast));
  files::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full);
  try {
    // The constructor writes the header itself, so the error has to surface here, before a frame
    // is added.
    FragmentedMovieFile file(std::move(full), encoder, 0, std::chrono::system_clock::now());
    FAIL() << "the header was written to a full disk";
  } catch (const MediaError& error) {
    EXPECT_STREQ(error.what(), "cannot write the movie header: the disk is full (No space left on device)");
  }
}

TEST(MediaFragmentedMovieFile, WriteErrorsSayWhatHappened) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{ENOSPC, "the disk is full (No space left on device)"},
               {EDQUOT, "the disk quota is used up (Disk quota exceeded)"},
               {EIO, "the disk failed to store the data (Input/output error)"},
               {EFBIG, "the file has reached the largest size allowed (File too large)"},
               {EACCES, "Permission denied"}};
  // The first four codes get a plain explanation with the system's text in brackets; EACCES has no
  // explanation of its own and comes out as the system's text alone.
  for (const auto& c : cases) EXPECT_EQ(files::errnoText(c.code), c.text);
}

}  // namespace
}  // namespace tempello::media
