#pragma once

#include "platform/imaging/Image.h"

#include <mutex>

namespace tempello {

// The latest camera image (or stack), written on the frame queue and read on the
// main thread. Images are handed over whole: a reader gets the one stored last.
class CurrentImageSlot {
 public:
  void store(imaging::Image image) {
    std::lock_guard lock(mutex_);
    image_ = std::move(image);
  }
  imaging::Image load() const {
    std::lock_guard lock(mutex_);
    return image_;
  }

 private:
  mutable std::mutex mutex_;
  imaging::Image image_;
};

}  // namespace tempello
