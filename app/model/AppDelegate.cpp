#include "app/model/AppDelegate.h"

namespace tempello {

AppDelegate& AppDelegate::shared() {
  static AppDelegate delegate;
  return delegate;
}

void AppDelegate::setRestrictOrientation(int mask) {
  if (mask == restrictOrientation_) return;
  restrictOrientation_ = mask;
  emit restrictOrientationChanged(mask);
}

bool AppDelegate::landscapeLayout(QSize window) const {
  return (restrictOrientation_ & (landscapeLeft | landscapeRight)) != 0 && window.width() > window.height();
}

}  // namespace tempello
