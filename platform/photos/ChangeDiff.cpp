/*
 * Compares two fetch results by item identifier. Hash tables from identifier to position spare a
 * search of one list for each item of the other. One pass over the kept list finds removals and
 * changed fields, then one over the current list finds insertions.
 */
#include "platform/photos/ChangeDiff.h"

#include <QHash>

namespace tempello::photos {

namespace {

// The identifier is left out because the caller pairs items by it; a difference in a field not
// compared here goes unreported.
bool sameFields(const Asset& a, const Asset& b) {
  return a.mediaType == b.mediaType && a.creationDate == b.creationDate && a.duration == b.duration &&
         a.isFavorite == b.isFavorite;
}

QHash<QString, int> positionsById(const FetchResult& result) {
  QHash<QString, int> positions;
  positions.reserve(result.count());
  for (int i = 0; i < result.count(); ++i) positions.insert(result.objectAtIndex(i).localIdentifier, i);
  return positions;
}

}  // namespace

std::optional<ChangeDetails> diffFetchResults(const FetchResult& kept, const FetchResult& current) {
  const QHash<QString, int> currentPositions = positionsById(current);
  const QHash<QString, int> keptPositions = positionsById(kept);

  ChangeDetails details;
  // Positions in kept, while insertedIndexes are positions in current: from [C, B, A] to [D, C,
  // A], removed is 1 and inserted is 0.
  std::vector<int> removedIndexes;
  for (int i = 0; i < kept.count(); ++i) {
    const Asset& before = kept.objectAtIndex(i);
    const auto now = currentPositions.constFind(before.localIdentifier);
    if (now == currentPositions.constEnd()) {
      removedIndexes.push_back(i);
      details.removedObjects.push_back(before);
    } else if (const Asset& after = current.objectAtIndex(now.value()); !sameFields(before, after)) {
      details.changedObjects.push_back(after);
    }
  }
  for (int i = 0; i < current.count(); ++i) {
    const Asset& asset = current.objectAtIndex(i);
    if (keptPositions.contains(asset.localIdentifier)) continue;
    details.insertedIndexes.push_back(i);
    details.insertedObjects.push_back(asset);
  }

  if (removedIndexes.empty() && details.insertedObjects.empty() && details.changedObjects.empty())
    return std::nullopt;
  if (!removedIndexes.empty()) details.removedIndexes = std::move(removedIndexes);
  details.fetchResultAfterChanges = current;
  return details;
}

std::optional<ChangeDetails> SnapshotChange::changeDetailsFor(const FetchResult& kept) const {
  return diffFetchResults(kept, current_);
}

}  // namespace tempello::photos
