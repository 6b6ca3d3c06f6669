#include "app/gallery/VideoGridModel.h"

#include "app/gallery/DurationText.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QPointer>

namespace tempello::gallery {

VideoGridModel::VideoGridModel(HVVideoAccessManager& manager, QObject* parent)
    : QAbstractListModel(parent), manager_(manager), rows_(static_cast<int>(manager.shownCount())) {
  thumbnailSource_ = [&library = manager_.library()](const photos::Asset& asset, std::function<void(QImage)> answer) {
    library.requestThumbnail(asset, QSize(kThumbnailPixels, kThumbnailPixels), photos::ContentMode::aspectFill,
                             std::move(answer));
  };
}

int VideoGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant VideoGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const std::optional<UrlAssetVideo> video = manager_.shownAt(index.row());
  if (!video) return {};
  switch (role) {
    case DurationRole:
      return durationText(video->asset.duration);
    case IdentifierRole:
      return video->asset.localIdentifier;
    case ThumbnailRole:
      if (const Thumbnail* thumbnail = thumbnailFor(index.row(), video->asset); thumbnail && !thumbnail->picture.isNull())
        return thumbnail->picture;
      return {};
    case UndecodableRole: {
      const Thumbnail* thumbnail = thumbnailFor(index.row(), video->asset);
      return thumbnail != nullptr && thumbnail->picture.isNull();
    }
    default:
      return {};
  }
}

const VideoGridModel::Thumbnail* VideoGridModel::thumbnailFor(int row, const photos::Asset& asset) const {
  if (const Thumbnail* kept = thumbnails_.object(asset.localIdentifier)) return kept;
  if (pending_.contains(asset.localIdentifier)) return nullptr;
  pending_.insert(asset.localIdentifier);
  // data() is const, but the answer fills the cache and announces its row.
  // It comes on a worker thread; the model may be gone when the main thread
  // takes it.
  QPointer<VideoGridModel> self(const_cast<VideoGridModel*>(this));
  thumbnailSource_(asset, [self, row, id = asset.localIdentifier](QImage image) {
    dispatch::asyncMain([self, row, id, image = std::move(image)] {
      if (self) self->takeThumbnail(row, id, image);
    });
  });
  return nullptr;
}

void VideoGridModel::takeThumbnail(int row, const QString& identifier, const QImage& image) {
  pending_.remove(identifier);
  const std::optional<UrlAssetVideo> now = row < rows_ ? manager_.shownAt(row) : std::nullopt;
  // The row was given to another video meanwhile: it asks for its own.
  if (!now || now->asset.localIdentifier != identifier) return;
  thumbnails_.insert(identifier, new Thumbnail{image.isNull() ? QPixmap() : QPixmap::fromImage(image)});
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {ThumbnailRole, UndecodableRole});
}

void VideoGridModel::reloadData() {
  beginResetModel();
  rows_ = static_cast<int>(manager_.shownCount());
  endResetModel();
}

void VideoGridModel::deleteItems(const std::vector<int>& itemsDescending) {
  // Each run of neighbouring items goes in one step, the last run first, so
  // the positions still to remove keep their meaning.
  for (std::size_t i = 0; i < itemsDescending.size();) {
    const int last = itemsDescending[i];
    int first = last;
    while (++i < itemsDescending.size() && itemsDescending[i] == first - 1) --first;
    if (first < 0 || last >= rows_) continue;
    beginRemoveRows({}, first, last);
    rows_ -= last - first + 1;
    endRemoveRows();
  }
}

void VideoGridModel::insertItems(const std::vector<int>& itemsAscending) {
  for (std::size_t i = 0; i < itemsAscending.size();) {
    const int first = itemsAscending[i];
    int last = first;
    while (++i < itemsAscending.size() && itemsAscending[i] == last + 1) ++last;
    if (first < 0 || first > rows_) continue;
    beginInsertRows({}, first, last);
    rows_ += last - first + 1;
    endInsertRows();
  }
}

}  // namespace tempello::gallery
