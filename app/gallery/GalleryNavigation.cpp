#include "app/gallery/GalleryNavigation.h"

#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/PageViewController.h"
#include "app/gallery/VideoGridModel.h"
#include "app/gallery/VideoShare.h"
#include "app/model/AppDelegate.h"
#include "platform/system/ShareDialog.h"

#include <QGraphicsPixmapItem>
#include <QMessageBox>
#include <QPropertyAnimation>

namespace tempello::gallery {

namespace {

constexpr int kSlideMilliseconds = 300;

}  // namespace

GalleryNavigation::GalleryNavigation(HVVideoAccessManager& videos, std::filesystem::path documents, QWidget* parent)
    : QStackedWidget(parent), videos_(videos), documents_(std::move(documents)) {
  gallery_ = new GalleryViewController(videos_, [this](const auto& files) { share(files); }, this);
  videos_.galleryVC.set(gallery_);
  addWidget(gallery_);
  connect(gallery_, &GalleryViewController::videoTapped, this, [this](qint64 position) { pushPager(position, true); });
  connect(gallery_, &GalleryViewController::cameraRequested, this, &GalleryNavigation::dismiss);
  connect(this, &QStackedWidget::currentChanged, this, &GalleryNavigation::frontChanged);
  frontChanged();
}

PageViewController* GalleryNavigation::pager() const { return pager_; }

void GalleryNavigation::pushPager(std::int64_t position, bool animated) {
  if (pager_) pager_->deleteLater();
  pager_ = new PageViewController(videos_, position, [this](const auto& files) { share(files); }, this);
  videos_.pagerVC.set(pager_.data());
  connect(pager_, &PageViewController::backToGalleryRequested, this, [this] { popPager(true); });
  connect(pager_, &PageViewController::backToCameraRequested, this, &GalleryNavigation::dismiss);
  connect(pager_, &PageViewController::closeRequested, this, &GalleryNavigation::dismiss);
  addWidget(pager_);
  setCurrentWidget(pager_);
  pager_->setFocus();
  if (animated) slide(pager_, QPoint(width(), 0), QPoint(0, 0), {});
}

void GalleryNavigation::popPager(bool animated) {
  if (!pager_) return;
  QPointer<PageViewController> leaving = pager_;
  pager_ = nullptr;
  const auto remove = [this, leaving] {
    if (!leaving) return;
    removeWidget(leaving);
    leaving->deleteLater();
    setCurrentWidget(gallery_);
    gallery_->setFocus();
  };
  if (!animated) {
    remove();
    return;
  }
  slide(leaving, QPoint(0, 0), QPoint(width(), 0), remove);
}

void GalleryNavigation::present() {
  show();
  raise();
  slide(this, QPoint(0, height()), QPoint(0, 0), {});
}

void GalleryNavigation::dismiss() {
  // Back to the camera, which never turns.
  AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portrait);
  slide(this, QPoint(0, 0), QPoint(0, height()), [this] { emit dismissed(); });
}

void GalleryNavigation::finishAnimations() {
  if (slide_) slide_->setCurrentTime(slide_->duration());
}

void GalleryNavigation::slide(QWidget* moving, QPoint from, QPoint to, std::function<void()> finished) {
  finishAnimations();
  auto* animation = new QPropertyAnimation(moving, "pos", this);
  animation->setDuration(kSlideMilliseconds);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(from);
  animation->setEndValue(to);
  connect(animation, &QAbstractAnimation::finished, this, [finished = std::move(finished)] {
    if (finished) finished();
  });
  slide_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool GalleryNavigation::hasItsPictures() const {
  if (!pager_) return gallery_->model()->pendingThumbnails() == 0;
  const CustomPlayerVC* page = pager_->currentPage();
  return page == nullptr || !page->poster()->pixmap().isNull() || !page->unplayableMessage().isEmpty();
}

void GalleryNavigation::frontChanged() {
  videos_.setCurrentVCDisplayed(currentWidget() == gallery_ ? VCDisplayed::gallery : VCDisplayed::pager);
}

void GalleryNavigation::share(const std::vector<std::filesystem::path>& files) {
  const auto failed = shareVideos(files, documents_, [this](const std::vector<std::filesystem::path>& copies) {
    system::ShareDialog dialog(tr("Video"), copies, system::ShareDesktop::standard(), this);
    dialog.exec();
  });
  if (failed) QMessageBox::warning(this, tr("Cannot Share"), failed->reason);
}

}  // namespace tempello::gallery
