#pragma once

#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/ScreenLinks.h"

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QListView;
class QModelIndex;
class QPropertyAnimation;

namespace tempello::gallery {

class BottomBar;
class TopBar;
class VideoCollectionCell;
class VideoGridModel;

// The gallery: the video list's shown part as a grid of square thumbnails with
// their durations (3 columns in a portrait-shaped window, 7 in a landscape
// one), a top bar with "Select" and the camera button, and in selection mode a
// bottom bar to delete or share the picked videos. A tap on a cell outside
// selection mode asks for the player (videoTapped). Keys: arrows move, Return
// opens (or picks, in selection mode), Delete deletes the picked videos, and
// Escape leaves selection mode or, outside it, the gallery (cameraRequested).
//
// The grid shows exactly the video list's shown part and changes only when the
// list tells it (GalleryScreen); cells coming into view ask the list for its
// next page. Whoever makes the screen links it as the list's `galleryVC`.
//
// Errors: nothing fails here; a video whose movie cannot be decoded shows a
// "Cannot play" cell, and a failed deletion only ends selection mode as a
// successful one does. Main thread only.
class GalleryViewController final : public QWidget, public GalleryScreen {
  Q_OBJECT

 public:
  // Hands the picked videos' files, in grid order, to the share dialog.
  using ShareHook = std::function<void(std::vector<std::filesystem::path>)>;

  GalleryViewController(HVVideoAccessManager& manager, ShareHook share, QWidget* parent = nullptr);
  ~GalleryViewController() override;

  // Asked before videos are deleted, with how many; true deletes them. By
  // default a question with Delete and Cancel.
  std::function<bool(int count)> confirm;

  // Selection mode: none until "Select" is first tapped after the screen
  // appeared, then true or false.
  std::optional<bool> isSelecting() const { return isSelecting_; }
  // The position of the last video opened from the grid.
  std::optional<std::int64_t> lastIndex() const { return lastIndex_; }

  // The screen is about to come to the front (also on every show): the list
  // then tells this screen of its changes, and the grid shows the list again.
  void viewWillAppear();
  // The screen is about to leave the front (also on every hide): selection
  // mode becomes none, leaving the bars as they are.
  void viewWillDisappear();

  // The keyboard's current cell becomes the video's (the last cell when the
  // video lies beyond the shown part); it is scrolled into view as the
  // screen appears. The player, closing, hands back the video it showed.
  void focusVideo(const QString& localIdentifier);

  // Ends the bars' running animations at their final state.
  void finishAnimations();

  // 3 in a portrait-shaped window, 7 in a landscape one.
  int columns() const;

  TopBar* topBar() const { return topBar_; }
  BottomBar* bottomBar() const { return bottomBar_; }
  QListView* collectionView() const { return collectionView_; }
  VideoGridModel* model() const { return model_; }
  VideoCollectionCell* cell() const { return cell_; }
  // Shown instead of the grid when there are no videos.
  QWidget* emptyState() const { return emptyState_; }

  // GalleryScreen: the video list's changes.
  void reloadData() override;
  void deleteItems(const std::vector<int>& items, std::function<void()> finished) override;
  void insertItems(const std::vector<int>& items, std::function<void()> finished) override;

 signals:
  // A video was tapped outside selection mode: open the player there.
  void videoTapped(qint64 position);
  // The top bar's camera button: back to the camera.
  void cameraRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectTapped();
  void trashTapped();
  void shareTapped();
  void cellTapped(const QModelIndex& index);
  void setSelecting(std::optional<bool> selecting);
  void showBottomBar(bool shown, bool animated);
  int bottomBarY(bool shown) const;
  std::vector<std::int64_t> pickedItems() const;
  void layoutParts();
  void updateEmptyState();
  // Makes the video's cell the current one again after the rows changed.
  void restoreCurrentVideo(const QString& localIdentifier);
  // After scrolling, resizing or a change of rows, once per turn of the event
  // loop: the last cell in view asks for the next page.
  void scheduleVisibleCheck();
  void loadPageForVisibleCells();
  int lastVisibleRow() const;

  HVVideoAccessManager& manager_;
  ShareHook share_;
  std::optional<bool> isSelecting_;
  std::optional<std::int64_t> lastIndex_;
  // The video of the keyboard's current cell: rows move as the list changes.
  QString currentVideo_;
  bool bottomBarShown_ = false;
  bool visibleCheckScheduled_ = false;

  TopBar* topBar_;
  BottomBar* bottomBar_;
  QListView* collectionView_;
  VideoGridModel* model_;
  VideoCollectionCell* cell_;
  QWidget* emptyState_;
  QPropertyAnimation* bottomBarAnimation_;
};

}  // namespace tempello::gallery
