#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <filesystem>

namespace tempello::photos {

// The frame turned the way players show the movie; `rotationDegrees` is
// clockwise as the viewer sees it (media::MovieInfo::rotationDegrees).
QImage uprightFrame(const QImage& frame, double rotationDegrees);

// The picture at the target size. Aspect fit keeps the whole picture inside the
// size; aspect fill covers the size exactly and crops what sticks out, keeping
// the centre. An empty target keeps the picture's own size.
QImage fitToTarget(const QImage& picture, QSize target, ContentMode mode);

// Thumbnails kept on disk, one folder per item, so an item's entries go together.
class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::filesystem::path folder);

  // A null image when nothing is cached for that item, size and mode.
  QImage find(const QString& localIdentifier, QSize target, ContentMode mode) const;
  void store(const QString& localIdentifier, QSize target, ContentMode mode, const QImage& thumbnail) const;
  void forget(const QString& localIdentifier) const;

 private:
  std::filesystem::path itemFolder(const QString& localIdentifier) const;
  std::filesystem::path entry(const QString& localIdentifier, QSize target, ContentMode mode) const;

  std::filesystem::path folder_;
};

}  // namespace tempello::photos
