#pragma once

#include "app/gallery/HVVideoAccessManager.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

namespace tempello::gallery {

// The rows of the gallery grid: the video list's shown part, read through
// HVVideoAccessManager::shownAt on the main thread. The row count is the
// model's own and changes only through reloadData, deleteItems and
// insertItems, which the video list calls as its shown part changes, so the
// view never sees a row count that its change signals did not announce.
//
// Thumbnails are asked for when a row's picture is first read (that is, when a
// cell is painted), at most once while the answer is pending, and kept in a
// bounded cache keyed by the video, so memory follows the cells on screen and
// not the length of the list. An answer arriving after its row came to show
// another video is dropped. Main thread only.
class VideoGridModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    // The thumbnail as a QPixmap; absent while it is being made.
    ThumbnailRole = Qt::DecorationRole,
    // The duration label's text.
    DurationRole = Qt::DisplayRole,
    // True when the movie's first frame cannot be decoded.
    UndecodableRole = Qt::UserRole,
    // The video's local identifier.
    IdentifierRole,
  };

  // Asks for an asset's thumbnail; the answer (a null image when the movie
  // cannot be decoded) may come on any thread.
  using ThumbnailSource = std::function<void(const photos::Asset&, std::function<void(QImage)>)>;

  // Thumbnails are asked at this size in device pixels, filling it.
  static constexpr int kThumbnailPixels = 250;
  // Thumbnails kept: four screens' worth of the densest grid, about 30 MB
  // (250 KB each), whatever the length of the list.
  static constexpr int kCachedThumbnails = 120;

  explicit VideoGridModel(HVVideoAccessManager& manager, QObject* parent = nullptr);

  // Replaces the library as the thumbnail source (tests that time answers).
  void setThumbnailSource(ThumbnailSource source) { thumbnailSource_ = std::move(source); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The video list's changes (see GalleryScreen).
  void reloadData();
  void deleteItems(const std::vector<int>& itemsDescending);
  void insertItems(const std::vector<int>& itemsAscending);

  // Thumbnails waiting for an answer.
  int pendingThumbnails() const { return static_cast<int>(pending_.size()); }

 private:
  struct Thumbnail {
    QPixmap picture;  // null when the movie cannot be decoded
  };

  const Thumbnail* thumbnailFor(int row, const photos::Asset& asset) const;
  void takeThumbnail(int row, const QString& identifier, const QImage& image);

  HVVideoAccessManager& manager_;
  int rows_ = 0;
  ThumbnailSource thumbnailSource_;
  // Filled from const data(): the cache and the pending set are bookkeeping,
  // not the model's contents.
  mutable QCache<QString, Thumbnail> thumbnails_{kCachedThumbnails};
  mutable QSet<QString> pending_;
};

}  // namespace tempello::gallery
