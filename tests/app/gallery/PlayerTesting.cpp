#include "tests/app/gallery/PlayerTesting.h"

#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QTimeZone>
#include <QVideoSink>

namespace tempello::gallery::testing {

using tempello::testing::runEventsUntil;

void PlayerTest::TearDown() {
  pager_.reset();
  library_.reset();
  // The list hands its work on the library's notices to the main queue: that
  // work runs while the list still exists.
  QCoreApplication::sendPostedEvents();
  manager_.reset();
}

void PlayerTest::storeMovies(int count, const MovieMaker& makeMovie) {
  auto minutes = std::make_shared<int>(0);
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  library_ = openLibrary([minutes, start] { return start.addSecs(60 * (*minutes)++); });
  for (int i = 0; i < count; ++i) {
    const std::string name = "movie" + std::to_string(i) + ".MOV";
    std::filesystem::path file = inbox() / name;
    if (makeMovie) {
      makeMovie(file);
    } else {
      file = movieInInbox(name);
    }
    const auto stored = photos::testing::storeAndWait(*library_, file, true);
    ASSERT_TRUE(stored.has_value());
    fetched_.insert(fetched_.begin(), stored->localIdentifier);
  }
  manager_ = std::make_unique<HVVideoAccessManager>(*library_);
  manager_->fetchVideos({}, {});
  ASSERT_TRUE(runEventsUntil([&] { return manager_->allVideosFetched() && manager_->totalCount() == count; }));
  for (int i = 0; i < count; ++i) ASSERT_EQ(manager_->totalAt(i)->asset.localIdentifier, videoAt(i));
}

PageViewController& PlayerTest::openPager(std::int64_t index, QSize window) {
  pager_ = std::make_unique<PageViewController>(
      *manager_, index, [this](std::vector<std::filesystem::path> files) { shared_.push_back(std::move(files)); });
  pager_->setDeletionConfirmation([] { return true; });
  pager_->resize(window);
  pager_->show();
  return *pager_;
}

void PlayerTest::waitUntilReady(CustomPlayerVC& page) {
  ASSERT_TRUE(runEventsUntil([&] { return page.duration().value_or(0) > 0; }))
      << page.unplayableMessage().toStdString();
}

std::vector<CustomPlayerVC*> PlayerTest::pagesOf(const PageViewController& pager) const {
  std::vector<CustomPlayerVC*> pages;
  for (QGraphicsItem* item : pager.scene()->items()) {
    if (auto* page = dynamic_cast<CustomPlayerVC*>(item)) pages.push_back(page);
  }
  return pages;
}

QVideoFrame firstFrameOf(CustomPlayerVC& page) {
  QVideoFrame first;
  QObject receiver;  // ends the connection with this call
  QObject::connect(page.playerView()->videoSink(), &QVideoSink::videoFrameChanged, &receiver,
                   [&first](const QVideoFrame& frame) {
                     if (!first.isValid() && frame.isValid()) first = frame;
                   });
  runEventsUntil([&] { return first.isValid(); });
  return first;
}

}  // namespace tempello::gallery::testing
