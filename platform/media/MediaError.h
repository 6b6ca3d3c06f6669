#pragma once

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

}  // namespace tempello::media
