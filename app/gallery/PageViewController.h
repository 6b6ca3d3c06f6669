#pragma once

#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/ScreenLinks.h"

#include <QGraphicsView>
#include <QPointF>
#include <QVariantAnimation>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tempello::gallery {

class PlayerTopBar;

// The player pager: the videos of the whole list one at a time, full screen,
// under a top bar that leads back to the grid or the camera. Position 0 is the
// newest video; going towards older ones is going forward.
//
// A horizontal drag slides the neighbour in (left: the older one, right: the
// newer one); released past a quarter of the width it completes, otherwise it
// springs back. The keys: Left the newer video, Right the older one, Space play
// or pause, Delete delete (after confirmation), Escape back to the grid.
//
// Only the page on screen and the one sliding in have players: the page that
// goes out pauses, and once the slide has completed it is reset and its player
// let go; it is kept, without a player, for a swipe straight back, until the
// next slide or a change of the list.
// After its video was deleted the video list slides the pager on
// (PagerScreen). Everything runs on the main thread.
class PageViewController : public QGraphicsView, public PagerScreen {
  Q_OBJECT

 public:
  using ShareHook = std::function<void(std::vector<std::filesystem::path>)>;

  static constexpr int kSlideMs = 250;
  // The part of the width a released drag must have covered to complete.
  static constexpr double kCompleteFraction = 0.25;

  // Opens on the video at `indexPassed` and prepares its player. `share` gets
  // a page's file when the user shares it.
  PageViewController(HVVideoAccessManager& manager, std::int64_t indexPassed, ShareHook share,
                     QWidget* parent = nullptr);
  ~PageViewController() override;

  std::int64_t indexPassed() const { return indexPassed_; }

  // A new page for the video at `position`; none outside the list.
  CustomPlayerVC* makePage(std::int64_t position);
  CustomPlayerVC* currentPage() const { return current_; }
  // The page sliding in, if any.
  CustomPlayerVC* pendingPage() const { return pending_; }
  // The page left by the last completed slide, kept without a player.
  CustomPlayerVC* previousPage() const { return previous_; }
  PlayerTopBar* topBar() const { return topBar_; }

  // One step of a horizontal drag; `translationX` is the move since the
  // previous step.
  void pan(PanState state, qreal translationX);
  void showNewer();
  void showOlder();
  void popGallery();
  void popCamera();

  // How pages ask before deleting (a message box by default).
  void setDeletionConfirmation(CustomPlayerVC::ConfirmDeletion confirm);
  // Plays running slides and page animations to their end.
  void finishAnimations();

  // PagerScreen
  std::optional<QString> currentVideo() const override;
  void moveCurrentPage(std::int64_t position) override;
  void slideToPage(std::int64_t position, bool forward, std::function<void()> finished) override;
  void closeForEmptyLibrary() override;

 signals:
  void backToGalleryRequested();
  void backToCameraRequested();
  // No video is left to show.
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void layOut();
  void placePages();
  // The page for `position` slides in from the older side (`forward`) or the
  // newer one, the current page pausing.
  void startPending(std::int64_t position, bool forward);
  void dropPending();
  void dropPrevious();
  // Moves the pages to `offset`; then the pending page becomes current when
  // `complete`, or is let go.
  void animateTo(qreal offset, bool complete, std::function<void()> finished);
  void completeTransition();
  void showFavouriteStateOfCurrent();

  HVVideoAccessManager& manager_;
  std::int64_t indexPassed_;
  ShareHook share_;
  CustomPlayerVC::ConfirmDeletion confirm_;
  QGraphicsWidget* pageContainer_;
  PlayerTopBar* topBar_;
  CustomPlayerVC* current_ = nullptr;
  CustomPlayerVC* pending_ = nullptr;
  CustomPlayerVC* previous_ = nullptr;
  bool pendingIsForward_ = false;
  qreal offset_ = 0;  // the current page's horizontal position
  QVariantAnimation slide_;
  std::function<void()> slideFinished_;
  // A mouse drag on the pictures.
  bool tracking_ = false;
  bool dragging_ = false;
  QPointF pressPosition_;
  QPointF lastPosition_;
};

}  // namespace tempello::gallery
