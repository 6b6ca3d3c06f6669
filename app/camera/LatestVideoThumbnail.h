#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <functional>
#include <memory>

namespace tempello {

// The picture of the newest video in the library, for the camera screen's
// thumbnail: fetched at start and again after every change to the library.
class LatestVideoThumbnail {
 public:
  // `show` gets each picture on the main thread; a null image when the library
  // holds no video.
  LatestVideoThumbnail(photos::PhotoLibrary& library, std::function<void(QImage)> show);
  ~LatestVideoThumbnail();
  LatestVideoThumbnail(const LatestVideoThumbnail&) = delete;
  LatestVideoThumbnail& operator=(const LatestVideoThumbnail&) = delete;

  // Fetches the newest video and its picture again.
  void refresh();

  // Edge of the requested picture, in pixels; it is fitted into the square.
  static constexpr int kTargetSize = 200;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tempello
