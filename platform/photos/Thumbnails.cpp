/*
 * Turns and scales pictures, and keeps finished thumbnails as PNG files on disk. The two free
 * functions work in memory only, and the cache does no scaling: store() writes the image it is
 * given under the size and mode named by the caller. The cache methods build their paths through
 * itemFolder(), so forget() can drop an item's entries by removing one folder. Failed writes and
 * removals end in a log line rather than an error for the caller.
 */
#include "platform/photos/Thumbnails.h"

#include "platform/base/Log.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <QTransform>

#include <cmath>

namespace tempello::photos {

namespace fs = std::filesystem;

QImage uprightFrame(const QImage& frame, double rotationDegrees) {
  // The remainder drops whole turns, so 0, 360 and -720 return the frame without resampling, while
  // 450 leaves 90 and is turned.
  if (frame.isNull() || std::remainder(rotationDegrees, 360.0) == 0) return frame;
  // On a top-left origin QTransform turns clockwise, as the movie's angle counts.
  return frame.transformed(QTransform().rotate(rotationDegrees), Qt::SmoothTransformation);
}

QImage fitToTarget(const QImage& picture, QSize target, ContentMode mode) {
  if (picture.isNull() || target.isEmpty()) return picture;
  if (mode == ContentMode::aspectFit) return picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // For a 400x300 picture and a 100x100 target the covering image is 133x100 and corner is (16,
  // 0), so about the same width is cut from both sides.
  const QImage covering = picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QPoint corner((covering.width() - target.width()) / 2, (covering.height() - target.height()) / 2);
  return covering.copy(QRect(corner, target));
}

ThumbnailCache::ThumbnailCache(fs::path folder) : folder_(std::move(folder)) {}

// Identifiers come from callers: hashed, they always make one safe folder name.
fs::path ThumbnailCache::itemFolder(const QString& localIdentifier) const {
  const QByteArray digest = QCryptographicHash::hash(localIdentifier.toUtf8(), QCryptographicHash::Sha256).toHex();
  return folder_ / digest.toStdString();
}

fs::path ThumbnailCache::entry(const QString& localIdentifier, QSize target, ContentMode mode) const {
  const char* modeName = mode == ContentMode::aspectFit ? "fit" : "fill";
  return itemFolder(localIdentifier) /
         (std::to_string(target.width()) + "x" + std::to_string(target.height()) + "-" + modeName + ".png");
}

QImage ThumbnailCache::find(const QString& localIdentifier, QSize target, ContentMode mode) const {
  const fs::path file = entry(localIdentifier, target, mode);
  std::error_code error;
  if (!fs::exists(file, error)) return {};
  return QImage(QString::fromStdString(file.string()), "PNG");
}

void ThumbnailCache::store(const QString& localIdentifier, QSize target, ContentMode mode,
                           const QImage& thumbnail) const {
  const fs::path file = entry(localIdentifier, target, mode);
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  // QSaveFile writes to a temporary file and renames it on commit, so find() does not meet a
  // half-written PNG. A folder that could not be created shows up here as a failed open.
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly) || !thumbnail.save(&out, "PNG") || !out.commit())
    logLine("photo library: cannot cache thumbnail " + file.string() + ": " + out.errorString().toStdString());
}

void ThumbnailCache::forget(const QString& localIdentifier) const {
  std::error_code error;
  // Removing a folder that does not exist is no error, so forgetting an item that was never cached
  // stays silent.
  fs::remove_all(itemFolder(localIdentifier), error);
  if (error) logLine("photo library: cannot remove cached thumbnails: " + error.message());
}

}  // namespace tempello::photos
