/*
 * Checks how a result someone still holds is compared with the current one. Letters stand for
 * assets, so each case spells out both lists and the expected difference in a few characters. The
 * diff goes through diffFetchResults directly, and once through SnapshotChange, which holds the
 * new result and is given the old one.
 */
#include "platform/photos/ChangeDiff.h"

#include "tests/platform/photos/LibraryTesting.h"

#include <gtest/gtest.h>

namespace tempello::photos {
namespace {

using testing::identifiersOf;

// A result named by letters, newest first; a capital letter is a favourite.
FetchResult resultOf(const std::string& letters) {
  std::vector<Asset> assets;
  for (char letter : letters) {
    Asset asset;
    // The identifier ignores case, so b and B are one asset in two states: same identifier,
    // different favourite flag.
    asset.localIdentifier = QString(QChar(letter).toLower());
    asset.isFavorite = QChar(letter).isUpper();
    assets.push_back(asset);
  }
  return FetchResult(std::move(assets));
}

std::vector<QString> idsOf(const std::string& letters) { return identifiersOf(resultOf(letters)); }

struct DiffCase {
  const char* name;
  std::string kept;
  std::string current;
  std::string inserted;
  std::vector<int> insertedIndexes;
  std::string removed;
  // No value means nothing was removed, whereas no insertions give an empty list. Removed
  // positions count in the kept result, inserted ones in the current.
  std::optional<std::vector<int>> removedIndexes;
  std::string changed;
};

class PhotosChangeDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(PhotosChangeDiff, DescribesHowTheKeptResultBecameTheCurrentOne) {
  const DiffCase& c = GetParam();
  const auto details = diffFetchResults(resultOf(c.kept), resultOf(c.current));
  ASSERT_TRUE(details);
  EXPECT_TRUE(details->hasIncrementalChanges);
  EXPECT_EQ(identifiersOf(details->insertedObjects), idsOf(c.inserted));
  EXPECT_EQ(details->insertedIndexes, c.insertedIndexes);
  EXPECT_EQ(identifiersOf(details->removedObjects), idsOf(c.removed));
  EXPECT_EQ(details->removedIndexes, c.removedIndexes);
  EXPECT_EQ(identifiersOf(details->changedObjects), idsOf(c.changed));
  EXPECT_EQ(identifiersOf(details->fetchResultAfterChanges), idsOf(c.current));
}

// In SeveralChangesBehind d sat at 1 in cde, while a and b are at 0 and 1 in abce; c moves from 0
// to 2 without counting as changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotosChangeDiff,
    ::testing::Values(
        DiffCase{"FirstVideo", "", "a", "a", {0}, "", std::nullopt, ""},
        DiffCase{"NewestOnTop", "bc", "abc", "a", {0}, "", std::nullopt, ""},
        DiffCase{"RemovedFromTheMiddle", "abcde", "ace", "", {}, "bd", std::vector{1, 3}, ""},
        DiffCase{"AllRemoved", "abc", "", "", {}, "abc", std::vector{0, 1, 2}, ""},
        DiffCase{"SeveralChangesBehind", "cde", "abce", "ab", {0, 1}, "d", std::vector{1}, ""},
        DiffCase{"FavouriteSet", "abc", "aBc", "", {}, "", std::nullopt, "b"},
        DiffCase{"FavouriteClearedWhileOthersCame", "Bc", "abc", "a", {0}, "", std::nullopt, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhotosChangeDiffNone, WhenTheKeptResultIsCurrent) {
  // Equal results give no details at all, not empty ones.
  EXPECT_FALSE(diffFetchResults(resultOf(""), resultOf("")));
  EXPECT_FALSE(diffFetchResults(resultOf("aBc"), resultOf("aBc")));
}

TEST(PhotosSnapshotChange, AnswersWithTheFieldsAfterTheChange) {
  const SnapshotChange change(resultOf("aB"));
  const auto details = change.changeDetailsFor(resultOf("b"));
  ASSERT_TRUE(details);
  ASSERT_EQ(details->changedObjects.size(), 1u);
  EXPECT_TRUE(details->changedObjects[0].isFavorite);
  // b is at 1 now that a is above it.
  EXPECT_TRUE(details->fetchResultAfterChanges.objectAtIndex(1).isFavorite);
}

}  // namespace
}  // namespace tempello::photos
