#include "app/gallery/CustomPlayerVC.h"

#include "app/kit/Fonts.h"
#include "app/gallery/DurationText.h"
#include "app/gallery/PageViewController.h"
#include "app/gallery/PlayerButton.h"
#include "app/gallery/PlayerSlider.h"
#include "app/gallery/PlayerTopBar.h"
#include "app/gallery/SliderFavouriteBar.h"
#include "app/gallery/VideoCollectionCell.h"
#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/system/SelectionFeedback.h"

#include <QAudioOutput>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsVideoItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QGraphicsView>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace tempello::gallery {

namespace {

constexpr qreal kBarBottomInset = 30;
// Controls that cannot act are drawn faint.
constexpr qreal kDisabledOpacity = 0.35;
constexpr qreal kDragAreaHeight = 80;

// The transparent area over the slider that turns a drag into pan steps. A
// press alone is no pan: it begins with the first move.
class SliderDragArea : public QGraphicsWidget {
 public:
  using Pan = std::function<void(PanState, qreal translationX)>;
  SliderDragArea(Pan pan, QGraphicsItem* parent) : QGraphicsWidget(parent), pan_(std::move(pan)) {
    setAcceptedMouseButtons(Qt::LeftButton);
  }

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    panning_ = false;
    event->accept();
  }
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
    if (!panning_) {
      panning_ = true;
      pan_(PanState::began, 0);
    }
    pan_(PanState::changed, event->scenePos().x() - event->lastScenePos().x());
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {
    if (!panning_) return;
    panning_ = false;
    pan_(PanState::ended, 0);
  }
  void ungrabMouseEvent(QEvent* event) override {
    if (panning_) {
      panning_ = false;
      pan_(PanState::cancelled, 0);
    }
    QGraphicsWidget::ungrabMouseEvent(event);
  }

 private:
  Pan pan_;
  bool panning_ = false;
};

QWidget* viewOf(const QGraphicsItem* item) {
  const QGraphicsScene* scene = item->scene();
  return scene != nullptr && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

bool askToDelete(QWidget* parent) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Question);
  box.setText(CustomPlayerVC::tr("Delete this video?"));
  QPushButton* deleteButton = box.addButton(CustomPlayerVC::tr("Delete"), QMessageBox::DestructiveRole);
  box.setDefaultButton(box.addButton(QMessageBox::Cancel));
  box.exec();
  return box.clickedButton() == deleteButton;
}

}  // namespace

CustomPlayerVC::CustomPlayerVC(HVVideoAccessManager& manager, std::int64_t currentIndex, PageViewController* pagerVC,
                               std::filesystem::path url, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      manager_(manager),
      currentIndex_(currentIndex),
      pagerVC_(pagerVC),
      url_(std::move(url)),
      playerView_(new QGraphicsVideoItem(this)),
      poster_(new QGraphicsPixmapItem(this)),
      controlBar_(new SliderFavouriteBar([this](std::optional<bool> pauseOnly) { togglePlayback(pauseOnly); }, this)),
      gestureViewSlider_(new SliderDragArea([this](PanState state, qreal dx) { sliderPan(state, dx); }, this)),
      messageView_(new QGraphicsTextItem(this)) {
  setAutoFillBackground(false);
  setFlag(ItemClipsChildrenToShape);
  playerView_->setAspectRatioMode(Qt::KeepAspectRatio);
  messageView_->setDefaultTextColor(Qt::white);
  messageView_->setFont(systemFont(17, QFont::Normal));
  messageView_->setVisible(false);

  // Until the player shows a frame (a paused player shows none), the page
  // shows the video's first frame as the library decodes it.
  poster_->setTransformationMode(Qt::SmoothTransformation);
  connect(playerView_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    if (frame.isValid()) poster_->setVisible(false);
  });

  const std::optional<UrlAssetVideo> entry = manager_.totalAt(currentIndex_);
  if (entry) {
    requestPoster(entry->asset);
    localIdentifier_ = entry->asset.localIdentifier;
    controlBar_->setRightTime(durationText(entry->asset.duration));
    controlBar_->showFavourite(entry->asset.isFavorite);
  }
  controlBar_->setLeftTime(QStringLiteral("0:00"));
  connect(controlBar_->trashButton(), &TapTarget::tapped, this, &CustomPlayerVC::deletePhoto);
  connect(controlBar_->heartButton(), &TapTarget::tapped, this, &CustomPlayerVC::likePhoto);
  connect(controlBar_->shareButton(), &TapTarget::tapped, this, &CustomPlayerVC::sharePhoto);

  timeObserver_.setInterval(kTickMs);
  connect(&timeObserver_, &QTimer::timeout, this, &CustomPlayerVC::tick);
  fade_.setDuration(kFadeMs);
  confirm_ = [this] { return askToDelete(viewOf(this)); };
}

CustomPlayerVC::~CustomPlayerVC() { tearDownPlayer(); }

void CustomPlayerVC::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QGraphicsWidget::resizeEvent(event);
  layOut();
}

void CustomPlayerVC::requestPoster(const photos::Asset& asset) {
  const QPointer<CustomPlayerVC> self(this);
  manager_.library().requestThumbnail(asset, QSize(kPosterEdge, kPosterEdge), photos::ContentMode::aspectFit,
                                      [self](QImage image) {
                                        dispatch::asyncMain([self, image = std::move(image)] {
                                          if (!self) return;
                                          // The grid says "Cannot play" on the same answer.
                                          if (image.isNull()) {
                                            self->showUnplayable();
                                            return;
                                          }
                                          self->poster_->setPixmap(QPixmap::fromImage(image));
                                          self->layOut();
                                        });
                                      });
}

void CustomPlayerVC::layOut() {
  const QSizeF page = size();
  playerView_->setPos(0, 0);
  playerView_->setSize(page);
  if (const QSizeF picture = poster_->pixmap().size(); !picture.isEmpty()) {
    // Fitted and centred, as the player fits the video.
    const qreal scale = std::min(page.width() / picture.width(), page.height() / picture.height());
    poster_->setTransform(QTransform::fromScale(scale, scale));
    poster_->setPos((page.width() - picture.width() * scale) / 2, (page.height() - picture.height() * scale) / 2);
  }
  const qreal barWidth = std::min(page.width(), page.height()) / 1.2;
  controlBar_->layOut(barWidth);
  controlBar_->setPos((page.width() - barWidth) / 2, page.height() - kBarBottomInset - SliderFavouriteBar::kHeight);
  const QRectF slider = controlBar_->sliderRestingFrame().translated(controlBar_->pos());
  gestureViewSlider_->setGeometry(
      QRectF(slider.left(), slider.center().y() - kDragAreaHeight / 2, slider.width(), kDragAreaHeight));
  messageView_->setTextWidth(page.width() * 0.8);
  messageView_->setPos((page.width() - messageView_->textWidth()) / 2,
                       (page.height() - messageView_->boundingRect().height()) / 2);
}

void CustomPlayerVC::preparePlayer() {
  if (player_ != nullptr) return;
  player_ = new QMediaPlayer(this);
  audioOutput_ = new QAudioOutput(this);
  player_->setAudioOutput(audioOutput_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    switch (status) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferedMedia:
        playerBecameReady();
        break;
      case QMediaPlayer::EndOfMedia:
        videoDidEnded();
        break;
      case QMediaPlayer::InvalidMedia:
        showUnplayable(player_->errorString());
        break;
      default:
        break;
    }
  });
  connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 milliseconds) {
    if (duration_) duration_ = static_cast<double>(milliseconds) / 1000.0;
  });
  connect(player_, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error, const QString& reason) { showUnplayable(reason); });
  player_->setVideoOutput(playerView_);
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(url_.string())));
}

void CustomPlayerVC::playerBecameReady() {
  if (duration_ || unplayable_) return;
  // A movie cut short keeps its header but no frame the player can find: it
  // loads without a picture or a length, and playing it would show nothing.
  if (player_->duration() <= 0 || !player_->hasVideo()) {
    showUnplayable();
    return;
  }
  duration_ = static_cast<double>(player_->duration()) / 1000.0;
  timeObserver_.start();
}

void CustomPlayerVC::tearDownPlayer() {
  timeObserver_.stop();
  if (player_ == nullptr) return;
  pause();
  player_->disconnect(this);
  player_->setVideoOutput(nullptr);
  delete player_;
  player_ = nullptr;
  delete audioOutput_;
  audioOutput_ = nullptr;
  duration_.reset();
}

void CustomPlayerVC::showUnplayable(const QString& reason) {
  // The player may report one fault several ways; the first says it.
  if (unplayable_) return;
  unplayable_ = true;
  const QString why = reason.isEmpty() ? tr("The movie file is incomplete or damaged.") : reason;
  logLine("cannot play " + url_.string() + ": " + why.toStdString());
  timeObserver_.stop();
  pause();
  duration_.reset();
  // The message takes the picture's place; playing and scrubbing have
  // nothing to work on, while favourite, share and delete still do.
  poster_->setVisible(false);
  playerView_->setVisible(false);
  for (QGraphicsWidget* control : {static_cast<QGraphicsWidget*>(controlBar_->playButton()),
                                   static_cast<QGraphicsWidget*>(controlBar_->playerSlider())}) {
    control->setEnabled(false);
    control->setOpacity(kDisabledOpacity);
  }
  gestureViewSlider_->setEnabled(false);
  messageView_->setHtml(QStringLiteral("<p style=\"font-size:20px; font-weight:600\">%1</p><p>%2</p>"
                                       "<p style=\"color:#aaaaaa\">%3</p>")
                            .arg(VideoCollectionCell::cannotPlayText().toHtmlEscaped(), why.toHtmlEscaped(),
                                 tr("It stays in the library: you can still share it or delete it.").toHtmlEscaped()));
  messageView_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  messageView_->setVisible(true);
  layOut();
}

QString CustomPlayerVC::unplayableMessage() const {
  return messageView_->isVisible() ? messageView_->toPlainText() : QString();
}

void CustomPlayerVC::play() {
  controlBar_->showPlaying(true);
  isPlaying_ = true;
  if (player_ != nullptr) player_->play();
}

void CustomPlayerVC::pause() {
  controlBar_->showPlaying(false);
  isPlaying_ = false;
  // A player at the end has stopped there already; pausing it would take it
  // back to the start.
  if (player_ != nullptr && player_->mediaStatus() != QMediaPlayer::EndOfMedia) player_->pause();
}

void CustomPlayerVC::togglePlayback(std::optional<bool> pauseOnly) {
  if (pauseOnly.value_or(false)) {
    pause();
    return;
  }
  if (unplayable_) return;
  if (shouldRestartFromBeginning_) {
    seekTo(0);
    controlBar_->playerSlider()->setElapsedWidth(0);
    shouldRestartFromBeginning_ = false;
  }
  if (isPlaying_) {
    pause();
  } else {
    play();
  }
}

void CustomPlayerVC::videoDidEnded() {
  pause();
  shouldRestartFromBeginning_ = true;
  tick();
}

void CustomPlayerVC::seekTo(double seconds) {
  // To the hundredth of a second, exactly there.
  if (player_ != nullptr) player_->setPosition(static_cast<qint64>(std::llround(seconds * 100)) * 10);
}

void CustomPlayerVC::tick() {
  if (player_ == nullptr || !duration_) return;
  // A page at the end shows the whole length: the last position the player
  // reports lies short of it.
  const double seconds =
      shouldRestartFromBeginning_ ? *duration_ : static_cast<double>(player_->position()) / 1000.0;
  if (!isPanning_) moveSlider(seconds);
  controlBar_->setLeftTime(durationText(seconds));
}

void CustomPlayerVC::moveSlider(double seconds) {
  const double d = duration_.value_or(0);
  if (!(d > 0)) return;
  PlayerSlider* slider = controlBar_->playerSlider();
  slider->setElapsedWidth(seconds / d * slider->trackWidth());
}

void CustomPlayerVC::sliderPan(PanState state, qreal translationX) {
  PlayerSlider* slider = controlBar_->playerSlider();
  switch (state) {
    case PanState::began:
      isPanning_ = true;
      shouldRestartFromBeginning_ = false;
      pause();
      controlBar_->setSliderHeight(SliderFavouriteBar::kSliderDraggedHeight, true);
      break;
    case PanState::changed: {
      slider->setElapsedWidth(slider->elapsedWidth() + translationX);
      if (duration_ && slider->trackWidth() > 0) seekTo(slider->elapsedWidth() / slider->trackWidth() * *duration_);
      break;
    }
    case PanState::ended:
      isPanning_ = false;
      controlBar_->setSliderHeight(SliderFavouriteBar::kSliderRestingHeight, true);
      if (slider->trackWidth() > 0 && slider->elapsedWidth() == slider->trackWidth()) {
        shouldRestartFromBeginning_ = true;
      }
      break;
    case PanState::cancelled:
    case PanState::failed:
      isPanning_ = false;
      controlBar_->setSliderHeight(SliderFavouriteBar::kSliderRestingHeight, true);
      break;
    case PanState::possible:
      isPanning_ = false;
      break;
  }
}

std::vector<QGraphicsObject*> CustomPlayerVC::itemsToFadeOut() const {
  std::vector<QGraphicsObject*> items{controlBar_, gestureViewSlider_};
  if (pagerVC_) items.push_back(pagerVC_->topBar());
  return items;
}

void CustomPlayerVC::playerViewTap() {
  finishAnimations();
  const bool show = !visiblePlayerControl_;
  std::vector<std::pair<QPointer<QGraphicsObject>, qreal>> items;
  for (QGraphicsObject* item : itemsToFadeOut()) items.emplace_back(item, item->opacity());
  fade_.disconnect(this);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [items, show](const QVariant& value) {
    const qreal progress = value.toReal();
    for (const auto& [item, from] : items) {
      if (item) item->setOpacity(from + ((show ? 1.0 : 0.0) - from) * progress);
    }
  });
  connect(&fade_, &QVariantAnimation::finished, this, [this, show] { visiblePlayerControl_ = show; });
  fade_.start();
}

void CustomPlayerVC::finishAnimations() {
  if (fade_.state() == QAbstractAnimation::Running) fade_.setCurrentTime(fade_.totalDuration());
  controlBar_->finishAnimations();
}

void CustomPlayerVC::likePhoto() {
  const QPointer<CustomPlayerVC> self(this);
  manager_.toggleFavourite(currentIndex_, [self](std::optional<photos::Asset> asset) {
    if (!self) return;
    if (asset) self->showFavouriteState(*asset);
    system::SelectionFeedback::shared().selectionChanged();
  });
}

void CustomPlayerVC::showFavouriteState(const photos::Asset& asset) { controlBar_->showFavourite(asset.isFavorite); }

void CustomPlayerVC::deletePhoto() {
  if (!confirm_ || !confirm_()) return;
  // The library's change notice brings the removal back, and with it the
  // pager's move to a neighbour; a failure is logged by the list.
  manager_.deleteVideos({currentIndex_}, DeletionCaller::playerPage, {});
}

void CustomPlayerVC::sharePhoto() {
  // A file that cannot be read is not offered.
  if (!share_ || !std::ifstream(url_, std::ios::binary).good()) return;
  share_({url_});
}

void CustomPlayerVC::resetProgress() {
  controlBar_->playerSlider()->setElapsedWidth(0);
  controlBar_->setLeftTime(QStringLiteral("0:00"));
  shouldRestartFromBeginning_ = false;
}

}  // namespace tempello::gallery
