#include "app/gallery/GalleryNavigation.h"

#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/PageViewController.h"
#include "app/gallery/VideoGridModel.h"
#include "app/gallery/VideoShare.h"
#include "platform/system/ShareDialog.h"

#include <QGraphicsPixmapItem>
#include <QMessageBox>

namespace tempello::gallery {

GalleryNavigation::GalleryNavigation(HVVideoAccessManager& videos, std::filesystem::path documents, QWidget* parent)
    : NavigationStack(parent), videos_(videos), documents_(std::move(documents)) {
  gallery_ = new GalleryViewController(videos_, [this](const auto& files) { share(files); }, this);
  videos_.galleryVC.set(gallery_);
  setRoot(gallery_);
  connect(gallery_, &GalleryViewController::videoTapped, this, [this](qint64 position) { pushPager(position, true); });
  connect(gallery_, &GalleryViewController::cameraRequested, this, &GalleryNavigation::dismiss);
  connect(this, &QStackedWidget::currentChanged, this, &GalleryNavigation::frontChanged);
  frontChanged();
}

PageViewController* GalleryNavigation::pager() const { return qobject_cast<PageViewController*>(pushed()); }

void GalleryNavigation::pushPager(std::int64_t position, bool animated) {
  auto* pager = new PageViewController(videos_, position, [this](const auto& files) { share(files); }, this);
  videos_.pagerVC.set(pager);
  connect(pager, &PageViewController::backToGalleryRequested, this, [this] { popPager(true); });
  connect(pager, &PageViewController::backToCameraRequested, this, &GalleryNavigation::dismiss);
  connect(pager, &PageViewController::closeRequested, this, &GalleryNavigation::dismiss);
  push(pager, animated);
}

void GalleryNavigation::popPager(bool animated) {
  if (const PageViewController* shown = pager()) {
    if (const std::optional<QString> video = shown->currentVideo()) gallery_->focusVideo(*video);
  }
  pop(animated);
}

bool GalleryNavigation::hasItsPictures() const {
  const PageViewController* shown = pager();
  if (shown == nullptr) return gallery_->model()->pendingThumbnails() == 0;
  const CustomPlayerVC* page = shown->currentPage();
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
