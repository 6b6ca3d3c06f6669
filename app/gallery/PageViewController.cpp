#include "app/gallery/PageViewController.h"

#include "app/gallery/PlayerTopBar.h"
#include "app/model/AppDelegate.h"

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tempello::gallery {

namespace {

// How far a press must move before it is a swipe rather than a tap.
constexpr qreal kSwipeSlop = 8;

}  // namespace

PageViewController::PageViewController(HVVideoAccessManager& manager, std::int64_t indexPassed, ShareHook share,
                                       QWidget* parent)
    : QGraphicsView(parent),
      manager_(manager),
      indexPassed_(indexPassed),
      share_(std::move(share)),
      pageContainer_(new QGraphicsWidget),
      topBar_(new PlayerTopBar) {
  setScene(new QGraphicsScene(this));
  setBackgroundBrush(Qt::black);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(&AppDelegate::shared(), &AppDelegate::restrictOrientationChanged, this, &PageViewController::layOut);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::StrongFocus);
  scene()->addItem(pageContainer_);
  scene()->addItem(topBar_);
  topBar_->setZValue(1);
  connect(topBar_, &PlayerTopBar::galleryTapped, this, &PageViewController::popGallery);
  connect(topBar_, &PlayerTopBar::cameraTapped, this, &PageViewController::popCamera);

  slide_.setDuration(kSlideMs);
  slide_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    offset_ = value.toReal();
    placePages();
  });
  connect(&slide_, &QVariantAnimation::finished, this, [this] {
    if (auto finished = std::exchange(slideFinished_, {})) finished();
  });

  current_ = makePage(indexPassed_);
  if (current_ != nullptr) current_->preparePlayer();
  layOut();
}

PageViewController::~PageViewController() {
  slide_.disconnect(this);
  slide_.stop();
}

CustomPlayerVC* PageViewController::makePage(std::int64_t position) {
  const std::optional<UrlAssetVideo> entry = manager_.totalAt(position);
  if (!entry) return nullptr;
  auto* page = new CustomPlayerVC(manager_, position, this, entry->url, pageContainer_);
  if (confirm_) page->setDeletionConfirmation(confirm_);
  page->setShare(share_);
  page->resize(viewport()->size());
  return page;
}

void PageViewController::setDeletionConfirmation(CustomPlayerVC::ConfirmDeletion confirm) {
  confirm_ = std::move(confirm);
  for (CustomPlayerVC* page : {current_, pending_}) {
    if (page != nullptr) page->setDeletionConfirmation(confirm_);
  }
}

void PageViewController::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  layOut();
}

void PageViewController::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  manager_.setCurrentVCDisplayed(VCDisplayed::pager);
  manager_.pagerVC.set(this);
  showFavouriteStateOfCurrent();
  layOut();
}

void PageViewController::layOut() {
  const QSizeF size = viewport()->size();
  scene()->setSceneRect(QRectF(QPointF(0, 0), size));
  // A landscape layout gets a taller bar, as a turned phone does.
  const qreal barHeight = size.height() / (AppDelegate::shared().landscapeLayout(size.toSize()) ? 7 : 10);
  topBar_->layOut(QSizeF(size.width(), barHeight));
  placePages();
}

void PageViewController::placePages() {
  const QSizeF size = viewport()->size();
  if (current_ != nullptr) current_->setGeometry(QRectF(QPointF(offset_, 0), size));
  if (pending_ != nullptr) {
    const qreal side = pendingIsForward_ ? size.width() : -size.width();
    pending_->setGeometry(QRectF(QPointF(offset_ + side, 0), size));
  }
}

void PageViewController::showFavouriteStateOfCurrent() {
  if (current_ == nullptr) return;
  if (const auto entry = manager_.totalAt(current_->currentIndex())) current_->showFavouriteState(entry->asset);
}

void PageViewController::startPending(std::int64_t position, bool forward) {
  if (pending_ != nullptr && pending_->currentIndex() == position && pendingIsForward_ == forward) return;
  dropPending();
  if (previous_ != nullptr && previous_->currentIndex() == position) {
    pending_ = std::exchange(previous_, nullptr);
    pending_->setVisible(true);
  } else {
    pending_ = makePage(position);
  }
  if (pending_ == nullptr) return;
  pendingIsForward_ = forward;
  if (current_ != nullptr) current_->togglePlayback(true);
  pending_->preparePlayer();
  placePages();
}

void PageViewController::dropPending() { delete std::exchange(pending_, nullptr); }

void PageViewController::dropPrevious() { delete std::exchange(previous_, nullptr); }

void PageViewController::animateTo(qreal offset, bool complete, std::function<void()> finished) {
  slideFinished_ = [this, complete, finished = std::move(finished)] {
    if (complete) {
      completeTransition();
    } else {
      dropPending();
    }
    offset_ = 0;
    placePages();
    if (finished) finished();
  };
  slide_.stop();
  slide_.setStartValue(offset_);
  slide_.setEndValue(offset);
  slide_.start();
}

void PageViewController::completeTransition() {
  dropPrevious();
  previous_ = std::exchange(current_, std::exchange(pending_, nullptr));
  if (previous_ != nullptr) {
    previous_->resetProgress();
    previous_->tearDownPlayer();
    previous_->setVisible(false);
  }
  showFavouriteStateOfCurrent();
}

void PageViewController::pan(PanState state, qreal translationX) {
  const qreal width = viewport()->width();
  switch (state) {
    case PanState::began:
      finishAnimations();
      dragging_ = current_ != nullptr;
      offset_ = 0;
      break;
    case PanState::changed: {
      if (!dragging_) return;
      const qreal next = offset_ + translationX;
      const bool forward = next < 0;
      const std::int64_t neighbour = current_->currentIndex() + (forward ? 1 : -1);
      if (next == 0 || neighbour < 0 || neighbour >= manager_.totalCount()) {
        // No page that way: the current one stays put.
        offset_ = 0;
      } else {
        startPending(neighbour, forward);
        offset_ = std::clamp(next, -width, width);
      }
      placePages();
      break;
    }
    case PanState::ended:
      if (!dragging_) return;
      dragging_ = false;
      if (pending_ != nullptr && std::abs(offset_) >= width * kCompleteFraction) {
        animateTo(pendingIsForward_ ? -width : width, true, {});
      } else {
        animateTo(0, false, {});
      }
      break;
    case PanState::cancelled:
    case PanState::failed:
      if (!dragging_) return;
      dragging_ = false;
      animateTo(0, false, {});
      break;
    case PanState::possible:
      break;
  }
}

void PageViewController::showNewer() {
  if (current_ == nullptr || current_->currentIndex() <= 0) return;
  slideToPage(current_->currentIndex() - 1, false, {});
}

void PageViewController::showOlder() {
  if (current_ == nullptr || current_->currentIndex() + 1 >= manager_.totalCount()) return;
  slideToPage(current_->currentIndex() + 1, true, {});
}

void PageViewController::popGallery() { emit backToGalleryRequested(); }

void PageViewController::popCamera() { emit backToCameraRequested(); }

void PageViewController::finishAnimations() {
  if (slide_.state() == QAbstractAnimation::Running) slide_.setCurrentTime(slide_.totalDuration());
  for (CustomPlayerVC* page : {current_, pending_}) {
    if (page != nullptr) page->finishAnimations();
  }
}

std::optional<QString> PageViewController::currentVideo() const {
  if (current_ == nullptr) return std::nullopt;
  return current_->localIdentifier();
}

void PageViewController::moveCurrentPage(std::int64_t position) {
  if (current_ == nullptr) return;
  dropPrevious();  // its position is no longer known
  const std::int64_t delta = position - current_->currentIndex();
  current_->setCurrentIndex(position);
  if (pending_ != nullptr) pending_->setCurrentIndex(pending_->currentIndex() + delta);
}

void PageViewController::slideToPage(std::int64_t position, bool forward, std::function<void()> finished) {
  finishAnimations();
  dragging_ = false;
  tracking_ = false;
  dropPending();
  startPending(position, forward);
  if (pending_ == nullptr) {
    if (finished) finished();
    return;
  }
  animateTo(forward ? -viewport()->width() : viewport()->width(), true, std::move(finished));
}

void PageViewController::closeForEmptyLibrary() {
  finishAnimations();
  dragging_ = false;
  tracking_ = false;
  dropPending();
  dropPrevious();
  delete std::exchange(current_, nullptr);
  emit closeRequested();
}

void PageViewController::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      showNewer();
      break;
    case Qt::Key_Right:
      showOlder();
      break;
    case Qt::Key_Space:
      if (current_ != nullptr) current_->togglePlayback();
      break;
    case Qt::Key_Delete:
      if (current_ != nullptr) current_->deletePhoto();
      break;
    case Qt::Key_Escape:
      popGallery();
      break;
    default:
      QGraphicsView::keyPressEvent(event);
      return;
  }
  event->accept();
}

void PageViewController::mousePressEvent(QMouseEvent* event) {
  // Buttons, the bars and the slider take their presses; the rest is the
  // picture, where a press becomes a tap or a swipe.
  QGraphicsView::mousePressEvent(event);
  if (event->isAccepted() || event->button() != Qt::LeftButton || current_ == nullptr) return;
  tracking_ = true;
  dragging_ = false;
  pressPosition_ = lastPosition_ = event->position();
  event->accept();
}

void PageViewController::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) {
    QGraphicsView::mouseMoveEvent(event);
    return;
  }
  const QPointF position = event->position();
  if (!dragging_ && std::abs(position.x() - pressPosition_.x()) > kSwipeSlop) {
    pan(PanState::began, 0);
    pan(PanState::changed, position.x() - pressPosition_.x());
  } else if (dragging_) {
    pan(PanState::changed, position.x() - lastPosition_.x());
  }
  lastPosition_ = position;
}

void PageViewController::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  tracking_ = false;
  if (dragging_) {
    pan(PanState::ended, 0);
  } else if (current_ != nullptr) {
    current_->playerViewTap();
  }
}

}  // namespace tempello::gallery
