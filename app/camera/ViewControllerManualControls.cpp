// The camera screen's manual controls: the menu bar's five values, the scroll
// wheel that edits the selected one, the live value labels, and the preview's
// taps (focus at a point; back to automatic).
#include "app/camera/ViewController.h"

#include "app/camera/HVFocusView.h"
#include "app/camera/HVMetalView.h"
#include "app/camera/PreviewPoint.h"
#include "app/kit/Colors.h"
#include "app/controls/HVCameraSettingView.h"
#include "app/controls/HVIndicatorView.h"
#include "app/controls/HVMenuBar.h"

#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace tempello {

namespace {

constexpr int kWheelMoveMilliseconds = 300;
constexpr int kFocusShrinkMilliseconds = 200;
constexpr int kFocusPauseMilliseconds = 200;
constexpr int kFocusHoldMilliseconds = 500;
constexpr double kFocusShrunkScale = 0.7;

const QColor kSelectedItemBackground(64, 64, 64, 128);  // dark grey at alpha 0.5

void markItem(HVCameraSettingView* item, bool selected) {
  item->setBackgroundColor(selected ? kSelectedItemBackground : QColor(Qt::transparent));
  item->setTextColor(selected ? toQColor(HVRawColors::accent) : QColor(Qt::white));
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

void ViewController::wireManualControls() {
  connect(menuBar_->isoView(), &TapTarget::tapped, this, &ViewController::didTapISO);
  connect(menuBar_->ssView(), &TapTarget::tapped, this, &ViewController::didTapSS);
  connect(menuBar_->evView(), &TapTarget::tapped, this, &ViewController::didTapEV);
  connect(menuBar_->fcView(), &TapTarget::tapped, this, &ViewController::didTapMF);
  connect(menuBar_->wbView(), &TapTarget::tapped, this, &ViewController::didTapWB);
  connect(wheel_, &HVIndicatorView::stepSelected, this, &ViewController::applyWheelValue);
  connect(metalView_, &HVMetalView::singleTapped, this, &ViewController::handleSingleTap);
  connect(metalView_, &HVMetalView::doubleTapped, this, &ViewController::handleDoubleTap);
}

void ViewController::didTapISO() { selectSetting(CameraSettingsSelected::iso, menuBar_->isoView()); }
void ViewController::didTapSS() { selectSetting(CameraSettingsSelected::shutterSpeed, menuBar_->ssView()); }
void ViewController::didTapEV() { selectSetting(CameraSettingsSelected::exposureBias, menuBar_->evView()); }
void ViewController::didTapMF() { selectSetting(CameraSettingsSelected::focus, menuBar_->fcView()); }
void ViewController::didTapWB() { selectSetting(CameraSettingsSelected::whiteBalance, menuBar_->wbView()); }

void ViewController::selectSetting(CameraSettingsSelected setting, HVCameraSettingView* item) {
  // The accent marks the values under manual control: custom exposure (ISO,
  // shutter speed) and the automatic exposure's bias exclude each other.
  for (HVCameraSettingView* other : menuBar_->allViews()) other->setBackgroundColor(Qt::transparent);
  markItem(item, true);
  if (setting == CameraSettingsSelected::iso || setting == CameraSettingsSelected::shutterSpeed) {
    markItem(menuBar_->evView(), false);
    menuBar_->evView()->setValueText(text(ManualControls::biasLabel(0)));
  } else if (setting == CameraSettingsSelected::exposureBias) {
    markItem(menuBar_->isoView(), false);
    markItem(menuBar_->ssView(), false);
  }
  moveWheel(true);
  cameraSettingsSelected_ = setting;
  const WheelPlacement placement = engine_.manualControls().select(setting);
  wheel_->drawTicks(placement.highestStep);
  wheel_->showStep(placement.startStep);
}

void ViewController::applyWheelValue(int step) {
  if (auto biasLabel = engine_.manualControls().apply(cameraSettingsSelected_, step)) {
    menuBar_->evView()->setValueText(text(*biasLabel));
  }
}

void ViewController::moveWheel(bool raised) {
  isWheelRaised_ = raised;
  if (wheelAnimation_) wheelAnimation_->stop();
  auto* animation = new QPropertyAnimation(wheel_, "geometry", this);
  animation->setDuration(kWheelMoveMilliseconds);
  animation->setEasingCurve(QEasingCurve::OutQuad);
  animation->setEndValue(raised ? geometry().wheelRaised : geometry().wheelLowered);
  wheelAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ViewController::resetMenuBar() {
  moveWheel(false);
  for (HVCameraSettingView* item : menuBar_->allViews()) markItem(item, false);
}

void ViewController::handleSingleTap(QPointF point) {
  // Only a tap on the picture itself names a point to focus on.
  const auto focusPoint = pointOfInterest(point, metalView_->size(), metalView_->pictureSize());
  if (!focusPoint) return;
  markItem(menuBar_->fcView(), false);

  if (focusAnimation_) focusAnimation_->stop();
  focusView_->centreOn(metalView_->mapToItem(focusView_->parentItem(), point));
  focusView_->setOpacity(1);
  focusView_->setScale(1);
  focusView_->setVisible(true);

  auto* sequence = new QSequentialAnimationGroup(this);
  auto* shrink = new QPropertyAnimation(focusView_, "scale", sequence);
  shrink->setDuration(kFocusShrinkMilliseconds);
  shrink->setEndValue(kFocusShrunkScale);
  sequence->addAnimation(shrink);
  sequence->addPause(kFocusPauseMilliseconds);
  // The square holds while the lens focuses.
  auto* hold = new QPropertyAnimation(focusView_, "opacity", sequence);
  hold->setDuration(kFocusHoldMilliseconds);
  hold->setEndValue(1.0);
  sequence->addAnimation(hold);
  connect(sequence, &QSequentialAnimationGroup::currentAnimationChanged, this,
          [this, hold, point = *focusPoint](QAbstractAnimation* current) {
            if (current == hold) engine_.manualControls().focusAt(point);
          });
  connect(sequence, &QAbstractAnimation::finished, this, [this] {
    focusView_->setOpacity(0);
    focusView_->setVisible(false);
    moveWheel(false);
  });
  focusAnimation_ = sequence;
  sequence->start(QAbstractAnimation::DeleteWhenStopped);
}

void ViewController::handleDoubleTap() {
  engine_.manualControls().returnToAutomatic();
  if (const capture::CaptureDevice* device = engine_.session().videoDevice()) {
    menuBar_->evView()->setValueText(text(ManualControls::biasLabel(device->exposureTargetBias())));
  }
  resetMenuBar();
}

void ViewController::postReadouts(Readouts readouts) {
  if (pendingReadouts_.put(std::move(readouts))) {
    QMetaObject::invokeMethod(this, &ViewController::updateReadouts, Qt::QueuedConnection);
  }
}

void ViewController::updateReadouts() {
  const std::optional<Readouts> readouts = pendingReadouts_.take();
  if (!readouts || !shouldUpdateUI_) return;
  menuBar_->isoView()->setValueText(text(readouts->iso));
  menuBar_->fcView()->setValueText(text(readouts->focus));
  menuBar_->ssView()->setValueText(text(readouts->shutter));
  menuBar_->wbView()->setValueText(text(readouts->whiteBalance));
}

}  // namespace tempello
