// The camera screen's viewfinder aids: the overlay toggles (focus peaking,
// highlight stripes, histogram), the histogram view, and the icons, histogram
// and panels following the device's rotation while the screen stays portrait.
#include "app/camera/ViewController.h"

#include "app/camera/HVDelayView.h"
#include "app/camera/HVMetalView.h"
#include "app/controls/CaptureView.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVHistogramView.h"
#include "app/controls/HVStackView.h"
#include "app/controls/HVTopBar.h"
#include "app/controls/RecapView.h"
#include "platform/system/SelectionFeedback.h"

namespace tempello {

namespace {

constexpr int kPanelTurnMilliseconds = 200;
constexpr int kTurnMilliseconds = 300;
constexpr qreal kPanelInset = 20;

// A toggle whose overlay cannot run stays off and takes no touches.
void disableToggle(HVButton* toggle) {
  toggle->setSelected(false);
  toggle->setTouchable(false);
  toggle->setOpacity(0.3);
}

}  // namespace

void ViewController::wireAids() {
  connect(stackView_->fpButton(), &TapTarget::tapped, this, &ViewController::didTapFocusPeaking);
  connect(stackView_->zsButton(), &TapTarget::tapped, this, &ViewController::didTapZebra);
  connect(stackView_->histoButton(), &TapTarget::tapped, this, &ViewController::didTapHisto);
  engine_.aids().setHistogramHandler([this](const analysis::HistoData& data) { postHistogram(data); });
}

void ViewController::didTapFocusPeaking() {
  toggleOverlay(stackView_->fpButton(), &ViewfinderAids::setFocusPeakingShowing);
}

void ViewController::didTapZebra() { toggleOverlay(stackView_->zsButton(), &ViewfinderAids::setHighlightShowing); }

void ViewController::toggleOverlay(HVButton* toggle, bool (ViewfinderAids::*show)(bool)) {
  system::SelectionFeedback::shared().selectionChanged();
  const bool on = !toggle->isSelected();
  if (!(engine_.aids().*show)(on)) {
    disableToggle(toggle);
    return;
  }
  toggle->setSelected(on);
}

void ViewController::didTapHisto() {
  system::SelectionFeedback::shared().selectionChanged();
  HVButton* toggle = stackView_->histoButton();
  toggle->setSelected(!toggle->isSelected());
  engine_.aids().setShowingHisto(toggle->isSelected());
  // The histogram and the readout share their place.
  histogramView_->setVisible(toggle->isSelected());
  captureView_->setVisible(!toggle->isSelected());
}

void ViewController::postHistogram(const analysis::HistoData& data) {
  if (pendingHistogram_.put(data)) {
    QMetaObject::invokeMethod(this, &ViewController::updateHistogram, Qt::QueuedConnection);
  }
}

void ViewController::updateHistogram() {
  if (const std::optional<analysis::HistoData> data = pendingHistogram_.take()) histogramView_->setHistoData(*data);
}

void ViewController::deviceDidRotate(DeviceOrientation orientation) {
  // A capture keeps the orientation it started with; the next movie takes the new one.
  if (!engine_.isCapturing()) engine_.recorder().setOrientation(orientation);
  if (!iconDegrees(orientation)) return;  // upside down or unknown: nothing turns
  deviceOrientation_ = orientation;
  turnWithDevice(true);
}

void ViewController::turnWithDevice(bool animated) {
  const std::optional<qreal> degrees = iconDegrees(deviceOrientation_);
  if (!degrees) return;
  const QRectF preview = metalView_->geometry();
  const auto turn = [animated](DeviceTurn& item, std::optional<TurnedPlacement> placement, int milliseconds) {
    if (!placement) return;
    item.turnTo(*placement, animated ? milliseconds : 0);
  };
  turn(*recapTurn_, panelPlacement(deviceOrientation_, recapView_->geometry(), preview, kPanelInset, false),
       kPanelTurnMilliseconds);
  const qreal readoutInset = captureView_->currentState() == ViewState::hidden ? 0 : kPanelInset;
  turn(*captureTurn_, panelPlacement(deviceOrientation_, captureView_->geometry(), preview, readoutInset, true),
       kPanelTurnMilliseconds);
  turn(*histogramTurn_, histogramPlacement(deviceOrientation_, histogramView_->geometry(), preview), kTurnMilliseconds);
  turn(*delayTurn_, TurnedPlacement{*degrees, {}}, kTurnMilliseconds);
  for (HVTopBarItem* item : topBar_->allViews()) item->setIconRotation(*degrees, animated);
  bottomBar_->thumbnail()->setIconRotation(*degrees, animated);
  for (HVButton* button : {bottomBar_->switchCameraButtton(), bottomBar_->timeLapseButton(),
                           bottomBar_->resolutionButton(), stackView_->fpButton(), stackView_->histoButton(),
                           stackView_->zsButton()}) {
    if (button != nullptr) button->setIconRotation(*degrees, animated);
  }
}

}  // namespace tempello
