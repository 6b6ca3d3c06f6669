#pragma once

#include "platform/base/Files.h"

#include <stdexcept>

namespace tempello::media {

// Inside this folder failures travel as MediaError exceptions; the public
// classes and functions catch them and hand them on as values.
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file is not a movie this folder can read.
class MovieUnreadable : public MediaError {
 public:
  using MediaError::MediaError;
};

// Runs `work` with the file helpers of platform/base/Files.h, turning their
// FileError into a MediaError with its message.
template <typename Work>
auto asMediaError(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const files::FileError& error) {
    throw MediaError(error.what());
  }
}

}  // namespace tempello::media
