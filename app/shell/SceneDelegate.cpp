#include "app/shell/SceneDelegate.h"

#include "app/camera/ViewController.h"
#include "app/shell/InterruptSignal.h"
#include "app/shell/WindowActivation.h"
#include "platform/base/Log.h"

#include <QCloseEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace tempello {

namespace {

constexpr int kCoverMilliseconds = 300;

}  // namespace

SceneDelegate::SceneDelegate(bool cameraFirst, MakeCamera makeCamera, MakePermissionPage makePermissionPage)
    : makeCamera_(std::move(makeCamera)) {
  setWindowTitle(tr("Tempello"));
  if (cameraFirst) {
    presentCamera(false);
  } else {
    root_ = makePermissionPage(this, [this] { presentCamera(true); });
  }
}

SceneDelegate::~SceneDelegate() = default;

ViewController* SceneDelegate::camera() const { return camera_; }

void SceneDelegate::presentCamera(bool animated) {
  if (camera_) return;
  camera_ = makeCamera_(this);
  camera_->setGeometry(rect());
  camera_->show();
  camera_->raise();
  camera_->setFocus();
  if (!animated) return;
  // The camera covers the permission page from the bottom.
  auto* cover = new QPropertyAnimation(camera_, "pos", camera_);
  cover->setDuration(kCoverMilliseconds);
  cover->setEasingCurve(QEasingCurve::OutCubic);
  cover->setStartValue(QPoint(0, height()));
  cover->setEndValue(QPoint(0, 0));
  cover->start(QAbstractAnimation::DeleteWhenStopped);
}

void SceneDelegate::bringToFront(const shell::ActivationRequest& request) { shell::bringToFront(*this, request); }

void SceneDelegate::interrupt() {
  if (waitingForMovie_) {
    logLine("Still finishing the movie; it will be stored in a moment.");
    return;
  }
  close();
}

void SceneDelegate::endOnInterruptSignals() {
  interruptSignal_ = std::make_unique<shell::InterruptSignal>([this] { interrupt(); });
}

void SceneDelegate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* screen : {root_.data(), static_cast<QWidget*>(camera_.data())}) {
    if (screen != nullptr) screen->setGeometry(rect());
  }
}

void SceneDelegate::closeEvent(QCloseEvent* event) {
  // The camera screen decides: during a capture it stores the movie first and
  // then closes the window itself.
  if (camera_ && !camera_->close()) {
    waitingForMovie_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace tempello
