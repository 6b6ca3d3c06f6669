#pragma once

#include "app/gallery/HVVideoAccessManager.h"

#include <QGraphicsWidget>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QAudioOutput;
class QGraphicsPixmapItem;
class QGraphicsTextItem;
class QGraphicsVideoItem;
class QMediaPlayer;

namespace tempello::gallery {

class PageViewController;
class SliderFavouriteBar;

// The phases of a drag, as a pan gesture reports them.
enum class PanState { possible, began, changed, ended, cancelled, failed };

// One page of the player pager: plays one video of the list full screen, the
// picture fitted, under a floating control bar (play/pause, a slider to scrub,
// the elapsed and total time, delete, favourite, share). A tap on the picture
// fades the controls and the pager's top bar out and in. The page never starts
// playback by itself.
//
// Errors: a video that cannot be played (the player reports an error, or it
// loads without a picture or a length, or its first frame cannot be decoded)
// shows "Cannot play" and why in place of the picture, with play and the
// slider disabled; favourite, share and delete still work, and the file is
// never touched. Everything runs on the main thread.
class CustomPlayerVC : public QGraphicsWidget {
  Q_OBJECT

 public:
  // Asks the user whether to delete the video; true to delete.
  using ConfirmDeletion = std::function<bool()>;
  using ShareFiles = std::function<void(std::vector<std::filesystem::path>)>;

  static constexpr int kTickMs = 10;
  static constexpr int kFadeMs = 200;
  // Edge of the box the poster picture is decoded into, in pixels.
  static constexpr int kPosterEdge = 1024;

  // `pagerVC` may be null (a page on its own); its top bar fades with the controls.
  CustomPlayerVC(HVVideoAccessManager& manager, std::int64_t currentIndex, PageViewController* pagerVC,
                 std::filesystem::path url, QGraphicsItem* parent = nullptr);
  ~CustomPlayerVC() override;

  std::int64_t currentIndex() const { return currentIndex_; }
  // The video moved to another position of the list.
  void setCurrentIndex(std::int64_t position) { currentIndex_ = position; }
  const std::filesystem::path& url() const { return url_; }
  // The library's identifier of the page's video.
  const QString& localIdentifier() const { return localIdentifier_; }

  // Defaults: a message box, and no sharing.
  void setDeletionConfirmation(ConfirmDeletion confirm) { confirm_ = std::move(confirm); }
  void setShare(ShareFiles share) { share_ = std::move(share); }

  // Makes the player for the page's file and shows its picture; no playback.
  void preparePlayer();
  // Stops the ticks, pauses and lets the player go.
  void tearDownPlayer();
  bool hasPlayer() const { return player_ != nullptr; }

  // With true, pause only. Otherwise play or pause, from the start when a
  // restart is pending.
  void togglePlayback(std::optional<bool> pauseOnly = std::nullopt);
  void videoDidEnded();
  // One step of a drag on the slider; `translationX` is the horizontal move
  // since the previous step.
  void sliderPan(PanState state, qreal translationX);
  void playerViewTap();
  void likePhoto();
  void deletePhoto();
  void sharePhoto();
  void showFavouriteState(const photos::Asset& asset);
  // Back to a fresh page's progress: slider empty, "0:00", no restart pending.
  void resetProgress();

  // One periodic time observation (the timer calls it every 10 ms once the
  // video is ready): moves the slider and the elapsed time.
  void tick();
  // Plays the running fades and slider animations to their end.
  void finishAnimations();

  bool isPlaying() const { return isPlaying_; }
  bool isPanning() const { return isPanning_; }
  bool shouldRestartFromBeginning() const { return shouldRestartFromBeginning_; }
  bool visiblePlayerControl() const { return visiblePlayerControl_; }
  // Seconds; none until the video is ready.
  std::optional<double> duration() const { return duration_; }

  SliderFavouriteBar* controlBar() const { return controlBar_; }
  QGraphicsWidget* gestureViewSlider() const { return gestureViewSlider_; }
  QGraphicsVideoItem* playerView() const { return playerView_; }
  // The first frame shown until the player shows one.
  QGraphicsPixmapItem* poster() const { return poster_; }
  QMediaPlayer* player() const { return player_; }
  // Why the video cannot be played, as the page shows it; empty while it can.
  QString unplayableMessage() const;

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void requestPoster(const photos::Asset& asset);
  void layOut();
  void play();
  void pause();
  void playerBecameReady();
  // Says why, or without a reason that the file is incomplete or damaged.
  void showUnplayable(const QString& reason = {});
  void moveSlider(double seconds);
  void seekTo(double seconds);
  std::vector<QGraphicsObject*> itemsToFadeOut() const;

  HVVideoAccessManager& manager_;
  std::int64_t currentIndex_;
  QPointer<PageViewController> pagerVC_;
  std::filesystem::path url_;
  QString localIdentifier_;
  ConfirmDeletion confirm_;
  ShareFiles share_;

  bool isPlaying_ = false;
  std::optional<double> duration_;
  bool visiblePlayerControl_ = true;
  bool isPanning_ = false;
  bool shouldRestartFromBeginning_ = false;
  bool unplayable_ = false;

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audioOutput_ = nullptr;
  QTimer timeObserver_;
  QGraphicsVideoItem* playerView_;
  QGraphicsPixmapItem* poster_;
  SliderFavouriteBar* controlBar_;
  QGraphicsWidget* gestureViewSlider_;
  QGraphicsTextItem* messageView_;
  QVariantAnimation fade_;
};

}  // namespace tempello::gallery
