/*
 * Builds failed results and looks items up in the held list; a search without a match gives
 * nullopt, not an error.
 */
#include "platform/photos/PhotoLibrary.h"

#include <algorithm>

namespace tempello::photos {

FetchResult FetchResult::failed(QString error) {
  FetchResult result;
  // An empty text is replaced, so a failed result does not end up with an empty error.
  result.error_ = error.isEmpty() ? QStringLiteral("the video library cannot be read") : std::move(error);
  return result;
}

std::optional<Asset> FetchResult::firstObject() const {
  if (assets_.empty()) return std::nullopt;
  return assets_.front();
}

std::optional<int> FetchResult::indexOf(const QString& localIdentifier) const {
  const auto found = std::find_if(assets_.begin(), assets_.end(),
                                  [&](const Asset& asset) { return asset.localIdentifier == localIdentifier; });
  if (found == assets_.end()) return std::nullopt;
  return static_cast<int>(found - assets_.begin());
}

}  // namespace tempello::photos
