#pragma once

#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/PageViewController.h"
#include "tests/platform/photos/LibraryTesting.h"

#include <QVideoFrame>
#include <functional>
#include <memory>
#include <vector>

namespace tempello::gallery::testing {

// A library of tiny striped HEVC movies in a temporary folder, the video list
// over it, and a pager on it.
class PlayerTest : public photos::testing::LibraryTest {
 protected:
  void TearDown() override;

  // Writes a movie at the path given.
  using MovieMaker = std::function<void(const std::filesystem::path&)>;

  // Stores `count` movies (the striped one unless `makeMovie` says otherwise),
  // each dated a minute after the one before, and fetches the list (newest
  // first).
  void storeMovies(int count, const MovieMaker& makeMovie = {});
  // The pager on the video at `index`, shown in a phone-sized window; pages
  // ask nothing before deleting unless told.
  PageViewController& openPager(std::int64_t index, QSize window = {393, 852});

  // The identifier of the video at `position` of the list as it was fetched.
  QString videoAt(std::int64_t position) const { return fetched_.at(static_cast<std::size_t>(position)); }
  // The page's video is ready: its duration is known.
  static void waitUntilReady(CustomPlayerVC& page);
  // The pages that exist in the pager, with or without a player.
  std::vector<CustomPlayerVC*> pagesOf(const PageViewController& pager) const;

  // Destroyed in reverse order: the pager, then the library, then the list
  // (the library keeps a plain pointer to the list as its observer).
  std::unique_ptr<HVVideoAccessManager> manager_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<PageViewController> pager_;
  std::vector<QString> fetched_;
  std::vector<std::vector<std::filesystem::path>> shared_;
};

// The first valid frame the page's picture receives; an invalid frame when
// none comes.
QVideoFrame firstFrameOf(CustomPlayerVC& page);

}  // namespace tempello::gallery::testing
