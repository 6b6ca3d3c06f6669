// The camera screen's way into the gallery: the last video's thumbnail, and
// the gallery presented over the camera.
#include "app/camera/ViewController.h"
#include "app/controls/HVBottomBar.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/model/AppDelegate.h"
#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"

namespace tempello {

void ViewController::refreshThumbnail() {
  gallery::HVVideoAccessManager& videos = services_.videos;
  const std::optional<gallery::UrlAssetVideo> newest = videos.totalAt(0);
  HVThumbNail* thumbnail = bottomBar_->thumbnail();
  if (!newest) {
    // Once the list is complete an empty frame says there is no video,
    // instead of promising a picture that will not come.
    if (videos.allVideosFetched()) thumbnail->showEmpty();
    return;
  }
  logLine("set photo for thumbnail called");
  const QPointer<ViewController> self(this);
  const QString shown = newest->asset.localIdentifier;
  videos.library().requestThumbnail(
      newest->asset, QSize(kThumbnailSize, kThumbnailSize), photos::ContentMode::aspectFit, [self, shown](QImage image) {
        dispatch::asyncMain([self, shown, image = std::move(image)] {
          if (!self) return;
          // A picture of a video that is no longer the newest is not shown.
          const auto newest = self->services_.videos.totalAt(0);
          if (!newest || newest->asset.localIdentifier != shown) return;
          if (image.isNull()) {
            self->bottomBar_->thumbnail()->showEmpty();
          } else {
            self->bottomBar_->thumbnail()->setImage(image);
          }
        });
      });
}

void ViewController::didTapThumbnail() {
  gallery::HVVideoAccessManager& videos = services_.videos;
  if (videos.shownCount() == 0 || galleryNavigation_) return;
  AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portraitAndLandscape);
  shouldUpdateUI_ = false;
  galleryNavigation_ = new gallery::GalleryNavigation(videos, services_.documents, this);
  galleryNavigation_->setGeometry(rect());
  galleryNavigation_->pushPager(0, false);
  connect(galleryNavigation_, &gallery::GalleryNavigation::dismissed, this, [this] {
    galleryNavigation_->deleteLater();
    galleryNavigation_ = nullptr;
    viewWillAppear();
  });
  galleryNavigation_->present();
}

void ViewController::viewWillAppear() {
  shouldUpdateUI_ = true;
  refreshThumbnail();
  services_.videos.setCurrentVCDisplayed(gallery::VCDisplayed::main);
  setFocus();
}

}  // namespace tempello
