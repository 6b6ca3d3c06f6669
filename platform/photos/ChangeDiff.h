#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <optional>

namespace tempello::photos {

// How `kept` became `current`, both newest first. An item keeps its place among
// the others for its whole life, so the difference is made of insertions,
// removals and changed fields only (no moves). None when both list the same
// items with the same fields. Removed indexes are absent when nothing was removed.
std::optional<ChangeDetails> diffFetchResults(const FetchResult& kept, const FetchResult& current);

// A change notice that carries the library's videos as they are after the
// change, and answers for any kept result by comparing it with them.
class SnapshotChange final : public Change {
 public:
  explicit SnapshotChange(FetchResult current) : current_(std::move(current)) {}
  std::optional<ChangeDetails> changeDetailsFor(const FetchResult& kept) const override;

 private:
  FetchResult current_;
};

}  // namespace tempello::photos
