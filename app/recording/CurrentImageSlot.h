#pragma once

#include "platform/imaging/Image.h"

#include <mutex>

namespace tempello {

// The latest camera image (or stack), written on the frame queue and read on the
// main thread. Images are handed over whole, with the number of camera frames
// they stack: a reader gets the pair stored last.
class CurrentImageSlot {
 public:
  struct Content {
    imaging::Image image;
    int framesStacked = 1;
  };

  void store(Content content) {
    std::lock_guard lock(mutex_);
    content_ = std::move(content);
  }
  Content load() const {
    std::lock_guard lock(mutex_);
    return content_;
  }

 private:
  mutable std::mutex mutex_;
  Content content_;
};

}  // namespace tempello
