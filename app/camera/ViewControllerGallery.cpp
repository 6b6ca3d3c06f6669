// The camera screen's ways into the gallery and the settings, presented over
// the camera, and the last video's thumbnail.
#include "app/camera/ViewController.h"
#include "app/controls/HVBottomBar.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/model/AppDelegate.h"
#include "app/settings/SettingsNavigation.h"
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
  if (videos.shownCount() == 0 || presented_) return;
  auto* navigation = new gallery::GalleryNavigation(videos, services_.documents, presentationHost());
  navigation->pushPager(0, false);
  present(navigation);
}

void ViewController::didTapSettings() {
  if (presented_) return;
  present(new settings::SettingsNavigation(desktopOpener_, services_.defaults, services_.account, presentationHost()));
}

QWidget* ViewController::presentationHost() {
  // Over the camera in the window that holds it: widgets inside a graphics
  // view lose the colours they set for themselves.
  return parentWidget() != nullptr ? parentWidget() : this;
}

QRect ViewController::presentedArea() const { return parentWidget() != nullptr ? QWidget::geometry() : rect(); }

void ViewController::present(NavigationStack* stack) {
  // The gallery, the player and the settings may turn; the camera never does.
  AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portraitAndLandscape);
  shouldUpdateUI_ = false;
  presented_ = stack;
  stack->setGeometry(presentedArea());
  connect(stack, &NavigationStack::dismissed, this, [this] {
    presented_->deleteLater();
    presented_ = nullptr;
    AppDelegate::shared().setRestrictOrientation(InterfaceOrientationMask::portrait);
    viewWillAppear();
  });
  stack->present();
}

gallery::GalleryNavigation* ViewController::galleryNavigation() const {
  return qobject_cast<gallery::GalleryNavigation*>(presented_.data());
}

settings::SettingsNavigation* ViewController::settingsNavigation() const {
  return qobject_cast<settings::SettingsNavigation*>(presented_.data());
}

void ViewController::viewWillAppear() {
  shouldUpdateUI_ = true;
  refreshThumbnail();
  services_.videos.setCurrentVCDisplayed(gallery::VCDisplayed::main);
  setFocus();
}

}  // namespace tempello
