// The player pager and its pages over a real library of tiny HEVC movies,
// played by Qt Multimedia.
#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/PageViewController.h"
#include "app/gallery/PlayerButton.h"
#include "app/gallery/PlayerSlider.h"
#include "app/gallery/PlayerTopBar.h"
#include "app/gallery/SliderFavouriteBar.h"
#include "app/model/AppDelegate.h"
#include "platform/system/SelectionFeedback.h"
#include "tests/app/gallery/GalleryTesting.h"
#include "tests/app/gallery/PlayerTesting.h"
#include "tests/platform/photos/TestMovies.h"
#include "tests/support/EventLoop.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

namespace tempello::gallery::testing {
namespace {

using tempello::testing::runEventsUntil;

QPoint onScreen(const PageViewController& pager, QPointF scenePoint) { return pager.mapFromScene(scenePoint); }

TEST_F(PlayerTest, HevcMoviePlaysItsFirstFramesThroughQtMultimedia) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  page.togglePlayback();
  const QVideoFrame frame = firstFrameOf(page);
  ASSERT_TRUE(frame.isValid());
  EXPECT_EQ(frame.size(), QSize(96, 32));
  // Red, green and blue thirds from left to right.
  const QImage picture = frame.toImage();
  EXPECT_GT(picture.pixelColor(16, 16).red(), 200);
  EXPECT_GT(picture.pixelColor(48, 16).green(), 200);
  EXPECT_GT(picture.pixelColor(80, 16).blue(), 200);
  waitUntilReady(page);
  EXPECT_NEAR(*page.duration(), 0.2, 0.05);  // six frames at 30 fps
  EXPECT_EQ(page.playerView()->aspectRatioMode(), Qt::KeepAspectRatio);
}

TEST_F(PlayerTest, PageShowsTheVideoLengthAndItsBarSitsAboveTheBottom) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  const CustomPlayerVC& page = *pager.currentPage();
  const SliderFavouriteBar& bar = *page.controlBar();
  EXPECT_EQ(bar.leftTime(), "0:00");
  EXPECT_EQ(bar.rightTime(), "0:00");  // 0.2 s
  EXPECT_DOUBLE_EQ(bar.size().width(), 393 / 1.2);
  EXPECT_DOUBLE_EQ(bar.size().height(), 120);
  EXPECT_DOUBLE_EQ(bar.geometry().bottom(), 852 - 30);
  EXPECT_DOUBLE_EQ(bar.geometry().center().x(), 393 / 2.0);
  EXPECT_DOUBLE_EQ(page.gestureViewSlider()->size().height(), 80);
  EXPECT_DOUBLE_EQ(page.gestureViewSlider()->geometry().center().y(),
                   bar.mapToParent(bar.playerSlider()->geometry().center()).y());
  EXPECT_FALSE(page.isPlaying()) << "a page never starts by itself";
}

struct KeyCase {
  const char* name;
  std::int64_t openAt;
  std::vector<Qt::Key> keys;
  std::int64_t shownAfter;
};

class PagerKeysTest : public PlayerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PagerKeysTest, ArrowKeysStopAtTheNewestAndTheOldest) {
  storeMovies(3);
  PageViewController& pager = openPager(GetParam().openAt);
  EXPECT_EQ(pager.makePage(-1), nullptr);
  EXPECT_EQ(pager.makePage(3), nullptr);
  for (const Qt::Key key : GetParam().keys) {
    QTest::keyClick(&pager, key);
    pager.finishAnimations();
  }
  ASSERT_NE(pager.currentPage(), nullptr);
  EXPECT_EQ(pager.currentPage()->currentIndex(), GetParam().shownAfter);
  EXPECT_EQ(pager.currentVideo(), videoAt(GetParam().shownAfter));
  EXPECT_EQ(pager.pendingPage(), nullptr);
  int withPlayer = 0;
  for (const CustomPlayerVC* page : pagesOf(pager)) withPlayer += page->hasPlayer() ? 1 : 0;
  EXPECT_EQ(withPlayer, 1) << "only the page on screen keeps a player";
  EXPECT_LE(pagesOf(pager).size(), 2u);
  EXPECT_TRUE(pager.currentPage()->hasPlayer());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PagerKeysTest,
    ::testing::Values(KeyCase{"NewestHasNoNewer", 0, {Qt::Key_Left}, 0},
                      KeyCase{"RightGoesOlder", 0, {Qt::Key_Right}, 1},
                      KeyCase{"OldestHasNoOlder", 2, {Qt::Key_Right}, 2},
                      KeyCase{"LeftGoesNewer", 2, {Qt::Key_Left}, 1},
                      KeyCase{"ThroughToTheOldest", 0, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 2},
                      KeyCase{"ThereAndBack", 1, {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, AbandonedSwipeLeavesThePagePausedWithItsPlayer) {
  storeMovies(2);
  PageViewController& pager = openPager(0);
  CustomPlayerVC* page = pager.currentPage();
  page->togglePlayback();
  ASSERT_TRUE(page->isPlaying());
  pager.pan(PanState::began, 0);
  pager.pan(PanState::changed, -393 * 0.1);
  ASSERT_NE(pager.pendingPage(), nullptr);
  EXPECT_EQ(pager.pendingPage()->currentIndex(), 1);
  EXPECT_TRUE(pager.pendingPage()->hasPlayer());
  EXPECT_FALSE(page->isPlaying()) << "the page going out pauses";
  pager.pan(PanState::ended, 0);
  pager.finishAnimations();
  EXPECT_EQ(pager.currentPage(), page);
  EXPECT_EQ(pager.pendingPage(), nullptr);
  EXPECT_TRUE(page->hasPlayer());
  EXPECT_FALSE(page->isPlaying());
  EXPECT_DOUBLE_EQ(page->geometry().x(), 0);
}

TEST_F(PlayerTest, SwipingTowardsANeighbourThatIsNotThereMovesNothing) {
  storeMovies(2);
  PageViewController& pager = openPager(0);
  pager.pan(PanState::began, 0);
  pager.pan(PanState::changed, 200);  // towards a newer video: there is none
  EXPECT_EQ(pager.pendingPage(), nullptr);
  EXPECT_DOUBLE_EQ(pager.currentPage()->geometry().x(), 0);
  pager.pan(PanState::ended, 0);
  pager.finishAnimations();
  EXPECT_EQ(pager.currentPage()->currentIndex(), 0);
}

TEST_F(PlayerTest, CompletedSwipeResetsAndReleasesThePageLeft) {
  storeMovies(2);
  PageViewController& pager = openPager(0);
  CustomPlayerVC* first = pager.currentPage();
  waitUntilReady(*first);
  first->sliderPan(PanState::began, 0);
  first->sliderPan(PanState::changed, 1000);
  first->sliderPan(PanState::ended, 0);
  first->controlBar()->setLeftTime("0:07");  // as a tick would have shown
  ASSERT_TRUE(first->shouldRestartFromBeginning());

  // A real drag on the picture, past a quarter of the width.
  const QPoint start = onScreen(pager, {300, 400});
  QTest::mousePress(pager.viewport(), Qt::LeftButton, {}, start);
  for (int x = 280; x >= 100; x -= 20) {
    QMouseEvent move(QEvent::MouseMove, QPointF(onScreen(pager, {double(x), 400})),
                     pager.viewport()->mapToGlobal(QPointF(onScreen(pager, {double(x), 400}))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pager.viewport(), &move);
  }
  QTest::mouseRelease(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, {100, 400}));
  pager.finishAnimations();

  ASSERT_EQ(pager.currentPage()->currentIndex(), 1);
  EXPECT_EQ(pager.currentVideo(), videoAt(1));
  EXPECT_TRUE(pager.currentPage()->hasPlayer());
  // The page left is reset and has no player, kept for a swipe back.
  ASSERT_EQ(pager.previousPage(), first);
  EXPECT_FALSE(first->hasPlayer());
  EXPECT_FALSE(first->isVisible());
  EXPECT_DOUBLE_EQ(first->controlBar()->playerSlider()->elapsedWidth(), 0);
  EXPECT_EQ(first->controlBar()->leftTime(), "0:00");
  EXPECT_FALSE(first->shouldRestartFromBeginning());

  QTest::keyClick(&pager, Qt::Key_Left);
  pager.finishAnimations();
  EXPECT_EQ(pager.currentPage(), first);
  EXPECT_TRUE(first->hasPlayer());
  EXPECT_EQ(pagesOf(pager).size(), 2u);
}

struct EndCase {
  const char* name;
  bool scrub;  // drag the slider to the far right, else play to the end
};

class RestartTest : public PlayerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RestartTest, NextPlayStartsFromTheBeginning) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  waitUntilReady(page);
  PlayerSlider& slider = *page.controlBar()->playerSlider();
  if (GetParam().scrub) {
    page.sliderPan(PanState::began, 0);
    EXPECT_TRUE(page.isPanning());
    page.finishAnimations();
    EXPECT_DOUBLE_EQ(page.controlBar()->sliderHeight(), 20);
    EXPECT_DOUBLE_EQ(slider.cornerRadius(), 10);
    page.sliderPan(PanState::changed, slider.trackWidth() / 2);
    ASSERT_TRUE(runEventsUntil([&] { return page.player()->position() >= 90; }));
    EXPECT_LE(page.player()->position(), 110) << "seeks to half the duration";
    page.sliderPan(PanState::changed, slider.trackWidth());
    page.sliderPan(PanState::ended, 0);
    EXPECT_FALSE(page.isPanning());
    page.finishAnimations();
    EXPECT_DOUBLE_EQ(page.controlBar()->sliderHeight(), 10);
    EXPECT_DOUBLE_EQ(slider.cornerRadius(), 5);
  } else {
    page.togglePlayback();
    ASSERT_TRUE(runEventsUntil([&] { return page.shouldRestartFromBeginning(); }));
    EXPECT_FALSE(page.isPlaying());
    page.tick();
  }
  EXPECT_DOUBLE_EQ(slider.elapsedWidth(), slider.trackWidth());
  EXPECT_TRUE(page.shouldRestartFromBeginning());
  ASSERT_TRUE(runEventsUntil([&] { return page.player()->position() >= 190; }));

  page.togglePlayback();
  EXPECT_TRUE(page.isPlaying());
  EXPECT_FALSE(page.shouldRestartFromBeginning());
  EXPECT_DOUBLE_EQ(slider.elapsedWidth(), 0);
  EXPECT_EQ(page.controlBar()->playButton()->symbol(), "pause.fill");
  ASSERT_TRUE(runEventsUntil([&] { return page.player()->position() < 190; })) << "playback went back to 0";
}

INSTANTIATE_TEST_SUITE_P(Ends, RestartTest,
                         ::testing::Values(EndCase{"ScrubbedToTheFarRight", true},
                                           EndCase{"PlayedToTheEnd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, ScrubbingWithoutADurationMovesNoPlayback) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  page.tearDownPlayer();
  page.sliderPan(PanState::began, 0);
  page.sliderPan(PanState::changed, 50);
  page.tick();
  EXPECT_DOUBLE_EQ(page.controlBar()->playerSlider()->elapsedWidth(), 50) << "the drag itself shows";
  EXPECT_EQ(page.controlBar()->leftTime(), "0:00");
  page.sliderPan(PanState::cancelled, 0);
  EXPECT_FALSE(page.isPanning());
  EXPECT_FALSE(page.shouldRestartFromBeginning());
}

TEST_F(PlayerTest, FavouriteTwiceGoesMintThenGrey) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  const PlayerButton& heart = *page.controlBar()->heartButton();
  ASSERT_EQ(heart.symbol(), "heart");
  const int ticks = system::SelectionFeedback::shared().count();

  page.likePhoto();
  ASSERT_TRUE(runEventsUntil([&] { return heart.symbol() == "heart.fill"; }));
  EXPECT_EQ(heart.tint(), QColor(74, 248, 189));
  EXPECT_TRUE(library_->fetchAsset(videoAt(0))->isFavorite);
  EXPECT_EQ(system::SelectionFeedback::shared().count(), ticks + 1);

  page.likePhoto();
  ASSERT_TRUE(runEventsUntil([&] { return heart.symbol() == "heart"; }));
  EXPECT_EQ(heart.tint(), SliderFavouriteBar::kLightGrey);
  EXPECT_FALSE(library_->fetchAsset(videoAt(0))->isFavorite);
  EXPECT_EQ(system::SelectionFeedback::shared().count(), ticks + 2);
}

TEST_F(PlayerTest, TapsOnThePictureFadeTheControlsAndTheTopBarOutAndIn) {
  storeMovies(1);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  const std::vector<QGraphicsObject*> faded{page.controlBar(), page.gestureViewSlider(), pager.topBar()};
  for (const bool visibleAfter : {false, true}) {
    QTest::mouseClick(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, {196, 400}));
    EXPECT_EQ(page.visiblePlayerControl(), !visibleAfter) << "changes when the fade has ended";
    page.finishAnimations();
    EXPECT_EQ(page.visiblePlayerControl(), visibleAfter);
    for (const QGraphicsObject* item : faded) EXPECT_DOUBLE_EQ(item->opacity(), visibleAfter ? 1.0 : 0.0);
  }
}

struct DeleteCase {
  const char* name;
  int videos;
  std::int64_t shown;
  std::int64_t shownAfter;  // position in the list before the deletion; -1: the pager closes
};

class DeleteFromPagerTest : public PlayerTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteFromPagerTest, DeletingTheShownVideoMovesToANeighbour) {
  const DeleteCase& c = GetParam();
  storeMovies(c.videos);
  PageViewController& pager = openPager(c.shown);
  QSignalSpy closed(&pager, &PageViewController::closeRequested);
  const std::filesystem::path file = pager.currentPage()->url();
  QTest::keyClick(&pager, Qt::Key_Delete);
  ASSERT_TRUE(runEventsUntil([&] { return manager_->totalCount() == c.videos - 1; }));
  EXPECT_FALSE(std::filesystem::exists(file));
  if (c.shownAfter < 0) {
    ASSERT_TRUE(runEventsUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(pager.currentPage(), nullptr);
    return;
  }
  ASSERT_TRUE(runEventsUntil([&] { return pager.currentVideo() == videoAt(c.shownAfter); }));
  pager.finishAnimations();
  // Videos older than the deleted one moved up by one.
  EXPECT_EQ(pager.currentPage()->currentIndex(), c.shownAfter > c.shown ? c.shownAfter - 1 : c.shownAfter);
  EXPECT_TRUE(pager.currentPage()->hasPlayer());
  EXPECT_FALSE(pager.currentPage()->isPlaying());
  EXPECT_EQ(closed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeleteFromPagerTest,
                         ::testing::Values(DeleteCase{"MiddleGoesToTheNextOlder", 3, 1, 2},
                                           DeleteCase{"NewestGoesToTheNextOlder", 3, 0, 1},
                                           DeleteCase{"OldestGoesBackToTheNewOldest", 3, 2, 1},
                                           DeleteCase{"OnlyVideoClosesThePager", 1, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, CancelledDeletionDeletesNothing) {
  storeMovies(2);
  PageViewController& pager = openPager(0);
  int asked = 0;
  pager.setDeletionConfirmation([&asked] {
    ++asked;
    return false;
  });
  const std::filesystem::path file = pager.currentPage()->url();
  pager.currentPage()->deletePhoto();
  EXPECT_EQ(asked, 1);
  // Changes run in the order they are asked: once this one is done, a
  // deletion asked before would be too.
  ASSERT_TRUE(photos::testing::toggleFavoriteAndWait(*library_, manager_->totalAt(1)->asset).success);
  EXPECT_EQ(library_->fetchVideos().count(), 2);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(pager.currentVideo(), videoAt(0));
}

TEST_F(PlayerTest, ShareHandsThePagesFileToTheShareHook) {
  storeMovies(2);
  PageViewController& pager = openPager(1);
  pager.currentPage()->sharePhoto();
  ASSERT_EQ(shared_.size(), 1u);
  EXPECT_EQ(shared_[0], std::vector<std::filesystem::path>{manager_->totalAt(1)->url});
}

struct BrokenCase {
  const char* name;
  // Spoils the stored movie.
  std::function<void(const std::filesystem::path&)> spoil;
  photos::testing::TestMovie movie = photos::testing::TestMovie::stripes;
};

void cutToHalf(const std::filesystem::path& file) {
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

class BrokenMovieTest : public PlayerTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMovieTest, SaysCannotPlayInPlaceOfThePictureWithPlayingDisabled) {
  storeMovies(1, [](const std::filesystem::path& file) { photos::testing::copyTestMovie(GetParam().movie, file); });
  const std::filesystem::path file = manager_->totalAt(0)->url;
  GetParam().spoil(file);
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  ASSERT_TRUE(runEventsUntil([&] { return !page.unplayableMessage().isEmpty(); }));
  // What the grid's cell says, then why and what can still be done.
  const QStringList lines = page.unplayableMessage().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << page.unplayableMessage().toStdString();
  EXPECT_EQ(lines[0], "Cannot play");
  EXPECT_EQ(lines[2], "It stays in the library: you can still share it or delete it.");
  EXPECT_FALSE(page.poster()->isVisible());
  EXPECT_FALSE(page.playerView()->isVisible());
  EXPECT_FALSE(page.duration().has_value());

  const SliderFavouriteBar& bar = *page.controlBar();
  EXPECT_FALSE(bar.playButton()->isEnabled());
  EXPECT_FALSE(bar.playerSlider()->isEnabled());
  EXPECT_FALSE(page.gestureViewSlider()->isEnabled());
  for (const PlayerButton* button : {bar.trashButton(), bar.heartButton(), bar.shareButton()}) {
    EXPECT_TRUE(button->isEnabled()) << button->symbol().toStdString();
  }
  // Neither the key, nor the button, nor a drag on the slider plays or seeks.
  QTest::keyClick(&pager, Qt::Key_Space);
  QTest::mouseClick(pager.viewport(), Qt::LeftButton, {},
                    onScreen(pager, bar.mapToScene(bar.playButton()->frame().center())));
  const QPointF sliderMiddle = bar.mapToScene(bar.playerSlider()->geometry().center());
  QTest::mousePress(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, sliderMiddle));
  QTest::mouseMove(pager.viewport(), onScreen(pager, sliderMiddle + QPointF(60, 0)));
  QTest::mouseRelease(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, sliderMiddle + QPointF(60, 0)));
  EXPECT_FALSE(page.isPlaying());
  EXPECT_FALSE(page.isPanning());
  EXPECT_EQ(bar.playButton()->symbol(), "play.fill");
  EXPECT_DOUBLE_EQ(bar.playerSlider()->elapsedWidth(), 0);
  EXPECT_TRUE(page.visiblePlayerControl()) << "taps on the disabled controls are no taps on the picture";
  page.tick();
  EXPECT_EQ(bar.leftTime(), "0:00");

  // The video is neither hidden nor removed.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(library_->fetchVideos().count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, BrokenMovieTest,
    ::testing::Values(
        BrokenCase{"NotAMovie",
                   [](const std::filesystem::path& file) {
                     std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a movie at all";
                   }},
        // Cut short, its index (written last) is gone.
        BrokenCase{"HalfAMovieIndexedAtTheEnd", cutToHalf},
        // Cut short, its index is there but half its frames are not.
        BrokenCase{"HalfAMovieIndexedFirst", cutToHalf, photos::testing::TestMovie::patternIndexFirst}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, PlayingToTheEndShowsTheWholeLength) {
  // Three frames a second apart: the last starts two seconds before the end.
  storeMovies(1, [](const std::filesystem::path& file) { copyClip(ClipLength::threeSeconds, file); });
  PageViewController& pager = openPager(0);
  CustomPlayerVC& page = *pager.currentPage();
  waitUntilReady(page);
  const SliderFavouriteBar& bar = *page.controlBar();
  ASSERT_EQ(bar.rightTime(), "0:03");
  // As the page takes the end, after its own handler.
  std::optional<std::pair<qreal, QString>> atTheEnd;
  QObject::connect(page.player(), &QMediaPlayer::mediaStatusChanged, &page, [&](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) atTheEnd.emplace(bar.playerSlider()->elapsedWidth(), bar.leftTime());
  });
  page.togglePlayback();
  ASSERT_TRUE(runEventsUntil([&] { return atTheEnd.has_value(); }));
  const qreal track = bar.playerSlider()->trackWidth();
  ASSERT_GT(track, 0);
  EXPECT_DOUBLE_EQ(atTheEnd->first, track);
  EXPECT_EQ(atTheEnd->second, "0:03");
  // The ticks that follow keep it there.
  for (int i = 0; i < 3; ++i) {
    runEventsUntil([] { return false; }, std::chrono::milliseconds(CustomPlayerVC::kTickMs * 2));
    page.tick();
    EXPECT_DOUBLE_EQ(bar.playerSlider()->elapsedWidth(), track);
    EXPECT_EQ(bar.leftTime(), "0:03");
  }
  EXPECT_FALSE(page.isPlaying());
}

struct WindowCase {
  const char* name;
  QSize window;
  double barHeight;
};

class TopBarTest : public PlayerTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  // The camera allows landscape while it presents the player.
  TopBarTest() { AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portraitAndLandscape); }
  ~TopBarTest() override { AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portrait); }
};

TEST_P(TopBarTest, BarLeadsBackWithTapAreasBeyondItsButtons) {
  storeMovies(1);
  PageViewController& pager = openPager(0, GetParam().window);
  const PlayerTopBar& bar = *pager.topBar();
  EXPECT_DOUBLE_EQ(bar.size().height(), GetParam().barHeight);
  EXPECT_DOUBLE_EQ(bar.size().width(), GetParam().window.width());
  QSignalSpy gallery(&pager, &PageViewController::backToGalleryRequested);
  QSignalSpy camera(&pager, &PageViewController::backToCameraRequested);
  // 8 points outside each drawn button, inside its tap area.
  const QRectF arrow = bar.arrowToPhotos()->frame();
  QTest::mouseClick(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, {arrow.left() - 8, arrow.center().y()}));
  const QRectF label = bar.photosLabel()->frame();
  QTest::mouseClick(pager.viewport(), Qt::LeftButton, {}, onScreen(pager, {label.right() + 8, label.center().y()}));
  const QRectF cameraFrame = bar.cameraButton()->frame();
  QTest::mouseClick(pager.viewport(), Qt::LeftButton, {},
                    onScreen(pager, {cameraFrame.right() + 8, cameraFrame.center().y()}));
  EXPECT_EQ(gallery.count(), 2);
  EXPECT_EQ(camera.count(), 1);
  QTest::keyClick(&pager, Qt::Key_Escape);
  EXPECT_EQ(gallery.count(), 3);
  EXPECT_TRUE(pager.currentPage()->visiblePlayerControl()) << "taps on the bar are no taps on the picture";
}

INSTANTIATE_TEST_SUITE_P(Windows, TopBarTest,
                         ::testing::Values(WindowCase{"Portrait", {393, 852}, 85.2},
                                           WindowCase{"Landscape", {852, 393}, 393 / 7.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tempello::gallery::testing
