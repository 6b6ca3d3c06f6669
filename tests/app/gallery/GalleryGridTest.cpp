#include "app/gallery/BottomBar.h"
#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/PageViewController.h"
#include "app/gallery/TopBar.h"
#include "app/gallery/VideoCollectionCell.h"
#include "app/gallery/VideoGridModel.h"
#include "app/model/AppDelegate.h"
#include "tests/app/gallery/GalleryTesting.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>

namespace tempello::gallery {
namespace {

namespace fs = std::filesystem;
using testing::ClipLength;
using tempello::testing::runEventsUntil;

const QColor kMint(74, 248, 189);

// Pixels of `area` within `distance` (the sum over the channels) of `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int distance = 60) {
  int near = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) < distance)
        ++near;
    }
  }
  return near;
}

class GalleryGridTest : public ::testing::Test {
 protected:
  // The camera allows landscape while it presents the gallery.
  GalleryGridTest() { AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portraitAndLandscape); }
  ~GalleryGridTest() override { AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portrait); }

  // Opens the video list and a gallery over it, linked to the list, in a
  // window of this size, shown. `beforeShow` runs before the first paint.
  GalleryViewController& openGallery(QSize window = {390, 844},
                                     const std::function<void(GalleryViewController&)>& beforeShow = {}) {
    HVVideoAccessManager& manager = videos_.open();
    gallery_ = std::make_unique<GalleryViewController>(
        manager, [this](std::vector<fs::path> files) { shared_.push_back(std::move(files)); });
    manager.galleryVC.set(gallery_.get());
    gallery_->resize(window);
    if (beforeShow) beforeShow(*gallery_);
    gallery_->show();
    QCoreApplication::processEvents();
    return *gallery_;
  }

  QListView& grid() const { return *gallery_->collectionView(); }
  int rows() const { return gallery_->model()->rowCount(); }
  QModelIndex item(int row) const { return gallery_->model()->index(row); }
  QString identifierAt(int row) const { return item(row).data(VideoGridModel::IdentifierRole).toString(); }
  // The cell's square in the gallery's coordinates.
  QRect cellInGallery(int row) const {
    const QRect cell = grid().visualRect(item(row));
    return {grid().viewport()->mapTo(gallery_.get(), cell.topLeft()),
            QSize(gallery_->cell()->side(), gallery_->cell()->side())};
  }
  void tapCell(int row) {
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(item(row)).center());
  }
  void tapSelect() { QTest::mouseClick(gallery_->topBar()->selectLabel(), Qt::LeftButton); }
  QString selectText() const { return gallery_->topBar()->selectLabel()->text(); }
  bool bottomBarShown() const {
    gallery_->finishAnimations();
    return gallery_->bottomBar()->geometry().bottom() == gallery_->height() - 1;
  }
  std::vector<int> picked() const {
    std::vector<int> rows;
    for (const QModelIndex& index : grid().selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  int checkmarksShown() const {
    const QImage picture = gallery_->grab().toImage();
    int shown = 0;
    for (int row = 0; row < rows(); ++row) {
      // A picked cell is drawn at 80 % opacity, its mint checkmark too.
      if (pixelsNear(picture, VideoCollectionCell::checkmarkRect(cellInGallery(row)), kMint, 120) > 40) ++shown;
    }
    return shown;
  }
  std::vector<QString> libraryIdentifiers() {
    std::vector<QString> ids;
    const photos::FetchResult videos = videos_.library().fetchVideos();
    for (const photos::Asset& asset : videos.objects()) ids.push_back(asset.localIdentifier);
    return ids;
  }
  std::vector<QString> gridIdentifiers() const {
    std::vector<QString> ids;
    for (int row = 0; row < rows(); ++row) ids.push_back(identifierAt(row));
    return ids;
  }

  testing::VideoLibraryFixture videos_;
  std::vector<std::vector<fs::path>> shared_;
  // Declared after the library: the gallery goes first.
  std::unique_ptr<GalleryViewController> gallery_;
};

// --- layout -----------------------------------------------------------------

struct LayoutCase {
  QSize window;
  int columns;
  int side;
  int topBarHeight;
};

class GalleryLayoutTest : public GalleryGridTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GalleryLayoutTest, ColumnsOfSquareCellsOneApartUnderTheTopBar) {
  const LayoutCase& expected = GetParam();
  videos_.store(ClipLength::threeSeconds, 9);
  openGallery(expected.window);

  EXPECT_EQ(gallery_->columns(), expected.columns);
  EXPECT_EQ(gallery_->cell()->side(), expected.side);
  EXPECT_EQ(gallery_->topBar()->geometry(), QRect(0, 0, expected.window.width(), expected.topBarHeight));
  EXPECT_EQ(grid().geometry().top(), expected.topBarHeight);
  const int pitch = expected.side + 1;
  for (int column = 0; column < expected.columns; ++column) {
    EXPECT_EQ(grid().visualRect(item(column)).topLeft(), QPoint(column * pitch, 0)) << "cell " << column;
  }
  // The next cell starts the second line.
  EXPECT_EQ(grid().visualRect(item(expected.columns)).topLeft(), QPoint(0, pitch));
  // The bottom bar waits below the window.
  EXPECT_GE(gallery_->bottomBar()->geometry().top(), gallery_->height());
}

INSTANTIATE_TEST_SUITE_P(Windows, GalleryLayoutTest,
                         ::testing::Values(LayoutCase{{390, 844}, 3, 129, 84},    // phone, portrait
                                           LayoutCase{{844, 390}, 7, 119, 55},    // phone, landscape
                                           LayoutCase{{768, 1024}, 3, 255, 102},  // tablet, portrait
                                           LayoutCase{{1280, 800}, 7, 181, 114}));

TEST_F(GalleryGridTest, TurningTheWindowRelaysTheGrid) {
  videos_.store(ClipLength::threeSeconds, 8);
  openGallery({390, 844});
  gallery_->resize(844, 390);
  QCoreApplication::processEvents();
  EXPECT_EQ(gallery_->columns(), 7);
  EXPECT_EQ(gallery_->topBar()->height(), 390 / 7);
  EXPECT_EQ(grid().visualRect(item(6)).topLeft(), QPoint(6 * 120, 0));

  // Portrait only: a landscape-shaped window keeps the portrait layout.
  AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portrait);
  QCoreApplication::processEvents();
  EXPECT_EQ(gallery_->columns(), 3);
  EXPECT_EQ(gallery_->topBar()->height(), 390 / 10);
}

// --- cells ------------------------------------------------------------------

TEST_F(GalleryGridTest, CellsShowTheirVideosDurations) {
  videos_.store(ClipLength::sixtyOneSeconds, 1);
  videos_.store(ClipLength::threeSeconds, 1);
  openGallery();
  ASSERT_EQ(rows(), 2);
  // Newest first.
  EXPECT_EQ(item(0).data(VideoGridModel::DurationRole).toString(), "0:03");
  EXPECT_EQ(item(1).data(VideoGridModel::DurationRole).toString(), "1:01");
}

TEST_F(GalleryGridTest, CellsShowTheirThumbnailsOnceMade) {
  videos_.store(ClipLength::threeSeconds, 2);
  openGallery();
  gallery_->grab();
  ASSERT_TRUE(runEventsUntil([&] {
    return !item(0).data(VideoGridModel::ThumbnailRole).isNull() && !item(1).data(VideoGridModel::ThumbnailRole).isNull();
  }));
  // The clip is orange all over, and so is the middle of its cell.
  const QImage picture = gallery_->grab().toImage();
  const QRect cell = cellInGallery(1);
  EXPECT_GT(pixelsNear(picture, QRect(cell.center(), QSize(10, 10)), QColor(255, 165, 0)), 90);
}

TEST_F(GalleryGridTest, AnUndecodableMovieShowsAPlaceholderAndStays) {
  const std::vector<photos::Asset> stored = videos_.store(ClipLength::threeSeconds, 2);
  const fs::path spoiled = videos_.fileOf(stored[0]);
  fs::resize_file(spoiled, 64);
  openGallery();
  gallery_->grab();
  ASSERT_TRUE(runEventsUntil([&] { return item(0).data(VideoGridModel::UndecodableRole).toBool(); }));
  EXPECT_TRUE(item(0).data(VideoGridModel::ThumbnailRole).isNull());
  ASSERT_TRUE(runEventsUntil([&] { return !item(1).data(VideoGridModel::ThumbnailRole).isNull(); }));
  EXPECT_FALSE(item(1).data(VideoGridModel::UndecodableRole).toBool());
  // Painting the placeholder is no trouble, and the video is neither hidden nor removed.
  EXPECT_FALSE(gallery_->grab().isNull());
  EXPECT_EQ(rows(), 2);
  EXPECT_TRUE(fs::exists(spoiled));
  EXPECT_EQ(libraryIdentifiers().size(), 2u);
}

TEST_F(GalleryGridTest, AThumbnailForARowThatNowShowsAnotherVideoIsDropped) {
  // Each video's thumbnail is a colour of its own; answers wait for the test.
  std::vector<std::pair<QString, std::function<void(QImage)>>> held;
  const std::vector<photos::Asset> stored = videos_.store(ClipLength::threeSeconds, 3);
  const std::map<QString, QColor> colours{{stored[0].localIdentifier, Qt::red},
                                          {stored[1].localIdentifier, Qt::blue},
                                          {stored[2].localIdentifier, Qt::green}};
  openGallery({390, 844}, [&](GalleryViewController& gallery) {
    gallery.model()->setThumbnailSource([&](const photos::Asset& asset, std::function<void(QImage)> answer) {
      held.emplace_back(asset.localIdentifier, std::move(answer));
    });
  });
  gallery_->grab();
  gallery_->grab();
  // One request per video in view, however often it is painted.
  ASSERT_EQ(held.size(), 3u);
  const auto answerHeld = [&] {
    auto answering = std::move(held);
    held.clear();
    for (auto& [id, answer] : answering) {
      QImage picture(250, 250, QImage::Format_RGB32);
      picture.fill(colours.at(id));
      answer(picture);
    }
    QCoreApplication::processEvents();
  };
  const auto colourOfRow0 = [&] {
    const QPixmap picture = item(0).data(VideoGridModel::ThumbnailRole).value<QPixmap>();
    return picture.isNull() ? QColor() : picture.toImage().pixelColor(125, 125);
  };

  // The newest video goes; its row now shows the next one.
  const auto removed = std::make_shared<std::promise<bool>>();
  videos_.library().deleteAssets({stored[0]}, [removed](bool success, const QString&) { removed->set_value(success); });
  ASSERT_TRUE(removed->get_future().get());
  ASSERT_TRUE(runEventsUntil([&] { return rows() == 2; }));
  ASSERT_EQ(identifierAt(0), stored[1].localIdentifier);

  answerHeld();
  EXPECT_NE(colourOfRow0(), QColor(Qt::red));
  // Whatever was dropped is asked for again as it is painted, and each row
  // ends with its own video's picture.
  for (int round = 0; round < 3 && colourOfRow0() != QColor(Qt::blue); ++round) {
    gallery_->grab();
    answerHeld();
  }
  EXPECT_EQ(colourOfRow0(), QColor(Qt::blue));
}

TEST_F(GalleryGridTest, DurationsSitOnADarkCapsuleWhateverThePicture) {
  videos_.store(ClipLength::sixtyOneSeconds, 1);
  videos_.store(ClipLength::threeSeconds, 1);
  // The brightest picture there is, as white as the text.
  openGallery({390, 844}, [](GalleryViewController& gallery) {
    gallery.model()->setThumbnailSource([](const photos::Asset&, std::function<void(QImage)> answer) {
      QImage white(250, 250, QImage::Format_RGB32);
      white.fill(Qt::white);
      answer(white);
    });
  });
  gallery_->grab();
  QCoreApplication::processEvents();
  const QImage picture = gallery_->grab().toImage();
  for (const int row : {0, 1}) {
    const QString duration = item(row).data(VideoGridModel::DurationRole).toString();
    SCOPED_TRACE(duration.toStdString());
    const QRect capsule = VideoCollectionCell::durationRect(cellInGallery(row), duration);
    int dark = 0;
    for (int y = capsule.top(); y <= capsule.bottom(); ++y) {
      for (int x = capsule.left(); x <= capsule.right(); ++x) dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    }
    // Around the white digits the capsule is dark; beside it the picture shows.
    EXPECT_GT(dark, capsule.width() * capsule.height() / 2);
    EXPECT_EQ(pixelsNear(picture, QRect(capsule.topLeft() - QPoint(12, 0), QSize(8, capsule.height())), Qt::white),
              8 * capsule.height());
  }
}

// --- selection mode ---------------------------------------------------------

TEST_F(GalleryGridTest, SelectPicksCellsAndCancelClearsThem) {
  videos_.store(ClipLength::threeSeconds, 5);
  openGallery();
  QSignalSpy opened(gallery_.get(), &GalleryViewController::videoTapped);
  EXPECT_EQ(gallery_->isSelecting(), std::nullopt);
  EXPECT_EQ(selectText(), "Select");
  EXPECT_FALSE(bottomBarShown());

  tapSelect();
  EXPECT_EQ(gallery_->isSelecting(), true);
  EXPECT_EQ(selectText(), "Cancel");
  EXPECT_TRUE(bottomBarShown());
  EXPECT_EQ(checkmarksShown(), 0);

  tapCell(1);
  tapCell(3);
  tapCell(4);
  tapCell(4);  // a second tap unpicks
  EXPECT_EQ(picked(), (std::vector<int>{1, 3}));
  EXPECT_EQ(checkmarksShown(), 2);
  EXPECT_EQ(opened.count(), 0);

  tapSelect();
  EXPECT_EQ(gallery_->isSelecting(), false);
  EXPECT_EQ(selectText(), "Select");
  EXPECT_FALSE(bottomBarShown());
  EXPECT_TRUE(picked().empty());
  EXPECT_EQ(checkmarksShown(), 0);

  // Out of selection mode a tap opens the video again.
  tapCell(2);
  EXPECT_EQ(opened.count(), 1);
}

TEST_F(GalleryGridTest, TheKeyboardsCellHasAWhiteRingUnlikeAPick) {
  videos_.store(ClipLength::threeSeconds, 3);
  openGallery();
  ASSERT_TRUE(QTest::qWaitForWindowActive(gallery_.get()));
  grid().setFocus();
  tapSelect();
  tapCell(0);
  QTest::keyClick(&grid(), Qt::Key_Right);  // the keyboard on to an unpicked cell
  ASSERT_TRUE(runEventsUntil([&] { return gallery_->model()->pendingThumbnails() == 0; }));
  const QImage picture = gallery_->grab().toImage();
  const auto ringPixels = [&](int row) {
    const QRect cell = cellInGallery(row);
    return pixelsNear(picture, QRect(cell.topLeft(), QSize(cell.width(), 2)), Qt::white) +
           pixelsNear(picture, QRect(cell.bottomLeft() - QPoint(0, 1), QSize(cell.width(), 2)), Qt::white);
  };
  const int side = gallery_->cell()->side();
  EXPECT_EQ(picked(), std::vector<int>{0});
  EXPECT_GT(pixelsNear(picture, VideoCollectionCell::checkmarkRect(cellInGallery(0)), kMint, 120), 40);
  EXPECT_EQ(ringPixels(0), 0);
  EXPECT_GT(ringPixels(1), 2 * 2 * side * 9 / 10);
  EXPECT_EQ(pixelsNear(picture, cellInGallery(1), kMint, 120), 0) << "nothing of a pick's mint";
}

TEST_F(GalleryGridTest, TapOpensTheVideoAndLeavingTheScreenEndsSelectionMode) {
  videos_.store(ClipLength::threeSeconds, 4);
  openGallery();
  QSignalSpy opened(gallery_.get(), &GalleryViewController::videoTapped);
  QSignalSpy camera(gallery_.get(), &GalleryViewController::cameraRequested);

  tapCell(2);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toLongLong(), 2);
  EXPECT_EQ(gallery_->lastIndex(), 2);
  EXPECT_TRUE(picked().empty());

  tapSelect();
  gallery_->hide();  // the player comes to the front
  EXPECT_EQ(gallery_->isSelecting(), std::nullopt);
  gallery_->show();
  EXPECT_EQ(videos_.manager().currentVCDisplayed(), VCDisplayed::gallery);
  tapCell(1);
  EXPECT_EQ(opened.count(), 2);
  tapSelect();
  EXPECT_EQ(gallery_->isSelecting(), true);

  QTest::mouseClick(gallery_->topBar()->toCameraButton(), Qt::LeftButton);
  EXPECT_EQ(camera.count(), 1);
}

TEST_F(GalleryGridTest, KeysMoveOpenPickAndLeave) {
  videos_.store(ClipLength::threeSeconds, 6);
  openGallery();
  QSignalSpy opened(gallery_.get(), &GalleryViewController::videoTapped);
  QSignalSpy camera(gallery_.get(), &GalleryViewController::cameraRequested);
  int asked = 0;
  gallery_->confirm = [&](int count) {
    asked = count;
    return false;
  };
  grid().setCurrentIndex(item(0));
  QTest::keyClick(&grid(), Qt::Key_Right);
  QTest::keyClick(&grid(), Qt::Key_Down);
  EXPECT_EQ(grid().currentIndex().row(), 4);
  QTest::keyClick(&grid(), Qt::Key_Return);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toLongLong(), 4);

  tapSelect();
  QTest::keyClick(&grid(), Qt::Key_Enter);
  QTest::keyClick(&grid(), Qt::Key_Left);
  QTest::keyClick(&grid(), Qt::Key_Return);
  EXPECT_EQ(picked(), (std::vector<int>{3, 4}));
  QTest::keyClick(&grid(), Qt::Key_Delete);
  EXPECT_EQ(asked, 2);
  QTest::keyClick(&grid(), Qt::Key_Escape);
  EXPECT_EQ(gallery_->isSelecting(), false);
  EXPECT_TRUE(picked().empty());
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(grid().currentIndex().row(), 3) << "the keyboard keeps its place";
  EXPECT_EQ(camera.count(), 0);
  // Out of selection mode Escape leaves the gallery, as the camera button does.
  QTest::keyClick(&grid(), Qt::Key_Escape);
  EXPECT_EQ(camera.count(), 1);
}

// The grid and the player as the camera presents them.
class GalleryNavigationTest : public ::testing::Test {
 protected:
  ~GalleryNavigationTest() override { window_.reset(); }

  // The gallery over `count` videos in an active window, the grid in front.
  GalleryNavigation& open(int count) {
    videos_.store(ClipLength::threeSeconds, count);
    HVVideoAccessManager& manager = videos_.open();
    window_ = std::make_unique<QWidget>();
    window_->resize(390, 844);
    navigation_ = new GalleryNavigation(manager, fs::path(documents_.path().toStdString()), window_.get());
    navigation_->resize(window_->size());
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *navigation_;
  }
  QListView& grid() const { return *navigation_->gallery()->collectionView(); }
  // Types the key where the keyboard focus is, and lets the slides end.
  void type(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
    if (PageViewController* pager = navigation_->pager()) pager->finishAnimations();
    navigation_->finishAnimations();
    QCoreApplication::processEvents();
  }

  testing::VideoLibraryFixture videos_;
  QTemporaryDir documents_;
  // Declared after the library: the window and the gallery go first.
  std::unique_ptr<QWidget> window_;
  GalleryNavigation* navigation_ = nullptr;
};

TEST_F(GalleryNavigationTest, FocusComesBackToTheCellOfTheVideoShownAndEscapeStepsBack) {
  GalleryNavigation& navigation = open(4);
  QSignalSpy dismissed(&navigation, &GalleryNavigation::dismissed);
  EXPECT_EQ(QApplication::focusWidget(), &grid());
  grid().setCurrentIndex(grid().model()->index(1, 0));
  type(Qt::Key_Return);
  ASSERT_NE(navigation.pager(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), navigation.pager());
  type(Qt::Key_Right);  // the next older video
  ASSERT_EQ(navigation.pager()->currentPage()->currentIndex(), 2);

  type(Qt::Key_Escape);
  EXPECT_EQ(navigation.pager(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), &grid());
  EXPECT_EQ(grid().currentIndex().row(), 2);
  EXPECT_EQ(dismissed.count(), 0);

  type(Qt::Key_Escape);
  EXPECT_EQ(dismissed.count(), 1) << "back to the camera";
}

// --- trash ------------------------------------------------------------------

struct TrashCase {
  const char* name;
  std::vector<int> picks;
  bool confirmed;
  int askedFor;  // the count the question names; 0: not asked
  bool deletes;
};

class GalleryTrashTest : public GalleryGridTest, public ::testing::WithParamInterface<TrashCase> {};

TEST_P(GalleryTrashTest, DeletesThePickedOnlyWhenConfirmed) {
  const TrashCase& trash = GetParam();
  videos_.store(ClipLength::threeSeconds, 5);
  openGallery();
  int asked = 0;
  gallery_->confirm = [&](int count) {
    asked = count;
    return trash.confirmed;
  };
  const std::vector<QString> before = gridIdentifiers();
  std::vector<QString> kept = before;
  for (auto row = trash.picks.rbegin(); row != trash.picks.rend(); ++row) kept.erase(kept.begin() + *row);

  tapSelect();
  for (const int row : trash.picks) tapCell(row);
  QTest::mouseClick(gallery_->bottomBar()->trashButton(), Qt::LeftButton);
  EXPECT_EQ(asked, trash.askedFor);

  if (trash.deletes) {
    // Selection mode ends when the library has answered; the grid loses the
    // videos when its notice comes back.
    ASSERT_TRUE(runEventsUntil([&] { return gallery_->isSelecting() == false && rows() == 3; }));
    EXPECT_EQ(libraryIdentifiers(), kept);
    EXPECT_EQ(gridIdentifiers(), kept);
  } else {
    // Give a deletion, had one been asked for, the time to show.
    runEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(libraryIdentifiers(), before);
    EXPECT_EQ(gridIdentifiers(), before);
    EXPECT_EQ(gallery_->isSelecting(), trash.picks.empty() ? std::optional(false) : std::optional(true));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Picks, GalleryTrashTest,
    ::testing::Values(TrashCase{"NothingPicked", {}, true, 0, false}, TrashCase{"Cancelled", {0, 2}, false, 2, false},
                      TrashCase{"Confirmed", {0, 2}, true, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- share ------------------------------------------------------------------

TEST_F(GalleryGridTest, ShareHandsThePickedFilesInGridOrder) {
  videos_.store(ClipLength::threeSeconds, 5);
  openGallery();
  tapSelect();
  QTest::mouseClick(gallery_->bottomBar()->shareButton(), Qt::LeftButton);
  EXPECT_TRUE(shared_.empty());

  tapCell(3);
  tapCell(1);
  QTest::mouseClick(gallery_->bottomBar()->shareButton(), Qt::LeftButton);
  ASSERT_EQ(shared_.size(), 1u);
  EXPECT_EQ(shared_[0], (std::vector<fs::path>{videos_.manager().shownAt(1)->url, videos_.manager().shownAt(3)->url}));
  for (const fs::path& file : shared_[0]) EXPECT_TRUE(fs::exists(file)) << file;
}

// --- paging and the empty grid -----------------------------------------------

TEST_F(GalleryGridTest, ScrollingToTheEndBringsTheNextPages) {
  videos_.store(ClipLength::threeSeconds, 120);
  openGallery();
  EXPECT_EQ(rows(), 51);
  // The cells in view lie before the first page's trigger.
  runEventsUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(rows(), 51);

  grid().scrollToBottom();
  ASSERT_TRUE(runEventsUntil([&] { return rows() == 101; }));
  EXPECT_EQ(videos_.manager().indexToStartLoadingNewAssets(), HVVideoAccessManager::kFirstTrigger + 50);
  grid().scrollToBottom();
  ASSERT_TRUE(runEventsUntil([&] { return rows() == 120; }));
  EXPECT_GT(videos_.manager().indexToStartLoadingNewAssets(), HVVideoAccessManager::kEndOfListMark);
  EXPECT_EQ(gridIdentifiers(), libraryIdentifiers());
}

TEST_F(GalleryGridTest, AnEmptyListShowsAMessage) {
  openGallery();
  EXPECT_EQ(rows(), 0);
  ASSERT_TRUE(gallery_->emptyState()->isVisible());
  EXPECT_EQ(gallery_->emptyState()->findChild<QLabel*>("emptyTitle")->text(), "No videos yet");
  EXPECT_EQ(gallery_->emptyState()->findChild<QLabel*>("emptyHint")->text(), "Videos you record appear here.");
}

TEST_F(GalleryGridTest, DeletingEveryVideoShowsTheMessage) {
  const std::vector<photos::Asset> stored = videos_.store(ClipLength::threeSeconds, 2);
  openGallery();
  EXPECT_FALSE(gallery_->emptyState()->isVisible());
  const auto removed = std::make_shared<std::promise<bool>>();
  videos_.library().deleteAssets(stored, [removed](bool success, const QString&) { removed->set_value(success); });
  ASSERT_TRUE(removed->get_future().get());
  ASSERT_TRUE(runEventsUntil([&] { return rows() == 0; }));
  EXPECT_TRUE(gallery_->emptyState()->isVisible());
}

}  // namespace
}  // namespace tempello::gallery
