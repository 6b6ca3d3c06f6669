#include "app/camera/ViewController.h"

#include "app/camera/HVCameraNoticeView.h"
#include "app/camera/HVDelayView.h"
#include "app/camera/HVFinderView.h"
#include "app/camera/HVFocusView.h"
#include "app/camera/HVMetalView.h"
#include "app/camera/Tiltmeter.h"
#include "app/controls/CaptureView.h"
#include "app/kit/Colors.h"
#include "app/controls/HVBottomBar.h"
#include "app/controls/HVHistogramView.h"
#include "app/controls/HVIndicatorView.h"
#include "app/controls/HVMenuBar.h"
#include "app/controls/HVStackView.h"
#include "app/controls/HVTopBar.h"
#include "app/controls/RecapView.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/model/Palette.h"
#include "app/recording/TimeLapseManager.h"
#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/system/SelectionFeedback.h"

#include <QCloseEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>

#include <utility>

namespace tempello {

namespace {

constexpr int kFormatAnimationMilliseconds = 300;
constexpr double kDimmedBrightness = 0.1;

const char* lensIcon(ActiveBackCamera lens) {
  switch (lens) {
    case ActiveBackCamera::wideAngle:
      return "CAMERA=W";
    case ActiveBackCamera::ultraWideAngle:
      return "CAMERA=U";
    case ActiveBackCamera::telefoto:
      return "CAMERA=T";
  }
  return "CAMERA=W";
}

}  // namespace

ViewController::ViewController(CameraServices services, QWidget* parent)
    : QGraphicsView(parent),
      services_(std::move(services)),
      engine_(
          CaptureEngineServices{.camera = services_.camera,
                                .library = services_.library,
                                .defaults = services_.defaults,
                                .documents = services_.documents,
                                .kernelLibrary = services_.kernelLibrary,
                                .filterLibrary = services_.filterLibrary,
                                .captureSpeed = {},
                                .quality = {}},
          *this, *this) {
  setWindowTitle(tr("Tempello"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(toQColor(HVRawColors::background));
  setScene(new QGraphicsScene(this));

  buildViews();
  services_.videos.mainViewController.set(this);
  // The newest video's thumbnail as soon as it is known, and again once the
  // whole list is (then also when the library is empty).
  const QPointer<ViewController> self(this);
  const auto refresh = [self] {
    dispatch::asyncMain([self] {
      if (self) self->refreshThumbnail();
    });
  };
  services_.videos.fetchVideos(refresh, [refresh, &videos = services_.videos] {
    logLine("number of videos: " + std::to_string(videos.totalCount()));
    refresh();
  });
  metalView_->setupMetalView(&engine_.renderContext());
  engine_.setPreview(metalView_);
  engine_.setReadoutsHandler([this](Readouts readouts) { postReadouts(std::move(readouts)); });
  engine_.setCameraLostHandler(
      [this](const std::string& why) {
        cameraNotice_->setText(tr("%1.\nConnect it again: Tempello picks it up as soon as it is back.")
                                   .arg(QString::fromStdString(why)));
      },
      [this] { cameraNotice_->setText({}); });
  connect(&services_.motion, &motion::MotionSource::orientationChanged, this, &ViewController::deviceDidRotate);
  if (services_.motion.orientation() != DeviceOrientation::unknown) deviceDidRotate(services_.motion.orientation());
  engine_.start();
  wireControls();
  wireManualControls();
  wireAids();
  giveToolTips();
}

ViewController::~ViewController() = default;

QSizeF ViewController::screenSize() const { return QSizeF(viewport()->size()); }

CameraScreenGeometry ViewController::geometry() const {
  return cameraScreenGeometry(screenSize(), 0, engine_.session().videoFormatSelected(), layoutStage_);
}

void ViewController::buildViews() {
  // Sized for the window as it is now; each layout sizes them again.
  const CameraScreenGeometry sized = geometry();

  metalView_ = new HVMetalView;
  topBar_ = new HVTopBar;
  menuBar_ = new HVMenuBar;
  bottomBar_ = new HVBottomBar(sized.shortSide, sized.smallScreen);
  stackView_ = new HVStackView(sized.smallScreen);
  delayView_ = new HVDelayView;
  cameraNotice_ = new HVCameraNoticeView;
  movieNotice_ = new HVCameraNoticeView;
  movieNoticeTimer_ = new QTimer(this);
  movieNoticeTimer_->setSingleShot(true);
  connect(movieNoticeTimer_, &QTimer::timeout, this, [this] { movieNotice_->setText({}); });
  wheel_ = new HVIndicatorView;
  captureView_ = new CaptureView;
  recapView_ = new RecapView;
  recapView_->setCaptureView(captureView_);
  recapView_->setTimeLapseButton(bottomBar_->timeLapseButton());
  focusView_ = new HVFocusView;
  histogramView_ = new HVHistogramView;
  finderView_ = new HVFinderView(system::SelectionFeedback::shared(), metalView_);
  tiltmeter_ = std::make_unique<Tiltmeter>(services_.motion, *finderView_);
  // The preview lies under everything; the wheel hides behind the menu bar
  // until it is raised; the countdown lies over everything.
  const std::pair<QGraphicsItem*, qreal> layers[] = {
      {metalView_, 0}, {focusView_, 0.5}, {wheel_, 0.5},     {topBar_, 1},       {menuBar_, 1},
      {bottomBar_, 1}, {stackView_, 1},   {captureView_, 1}, {histogramView_, 1}, {recapView_, 1.5}, {delayView_, 2},
      {cameraNotice_, 2}, {movieNotice_, 2},
  };
  for (const auto& [item, z] : layers) {
    scene()->addItem(item);
    item->setZValue(z);
  }
  recapTurn_ = std::make_unique<DeviceTurn>(recapView_);
  captureTurn_ = std::make_unique<DeviceTurn>(captureView_);
  histogramTurn_ = std::make_unique<DeviceTurn>(histogramView_);
  delayTurn_ = std::make_unique<DeviceTurn>(delayView_);
}

void ViewController::wireControls() {
  connect(topBar_->timerView(), &TapTarget::tapped, this, &ViewController::didTapTimer);
  connect(topBar_->gridView(), &TapTarget::tapped, this, &ViewController::didTapGrid);
  connect(topBar_->tiltView(), &TapTarget::tapped, this, &ViewController::didTapTiltmeter);
  connect(bottomBar_->shutterButton(), &TapTarget::tapped, this, &ViewController::didTapShutterTest);
  connect(bottomBar_->switchCameraButtton(), &TapTarget::tapped, this, &ViewController::didTapSwitchCamera);
  connect(bottomBar_->timeLapseButton(), &TapTarget::tapped, this, &ViewController::didTapDashboardButton);
  connect(bottomBar_->thumbnail(), &TapTarget::tapped, this, &ViewController::didTapThumbnail);
  connect(topBar_->settingsView(), &TapTarget::tapped, this, &ViewController::didTapSettings);
  if (HVButton* resolution = bottomBar_->resolutionButton()) {
    connect(resolution, &TapTarget::tapped, this, &ViewController::didTapResolutionButton);
  }
  // Long exposures chosen in the panel get their memory before the shutter.
  connect(recapView_, &RecapView::planChanged, this, [this] { engine_.prepareLongExposure(capturePlan()); });
  engine_.prepareLongExposure(capturePlan());
}

void ViewController::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (presented_) presented_->setGeometry(presentedArea());
  scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(event->size())));
  metalView_->setDevicePixelRatio(devicePixelRatioF());
  if (layoutAnimation_ == nullptr) layOut(geometry());
}

// A capture stops and every movie still being finished is stored before the
// screen closes, however often the user asks: closing earlier would leave the
// movie to the next start.
void ViewController::closeEvent(QCloseEvent* event) {
  TimeLapseRecorder& recorder = engine_.recorder();
  if (!recorder.isRecording() && !recorder.isFinishing()) {
    QGraphicsView::closeEvent(event);
    return;
  }
  event->ignore();
  if (std::exchange(closeWhenStored_, true)) return;
  if (recorder.isRecording()) {
    logLine("Closing: the capture stops and its movie is stored first");
    engine_.didTapShutterTest(capturePlan());
  } else {
    logLine("Closing once the movie being finished is stored");
  }
}

void ViewController::layOut(const CameraScreenGeometry& geometry) {
  bottomBar_->setScreen(geometry.shortSide, geometry.smallScreen);
  stackView_->setSmallScreen(geometry.smallScreen);
  topBar_->setGeometry(geometry.topBar);
  metalView_->setGeometry(geometry.preview);
  finderView_->setPos(geometry.level.topLeft() - geometry.preview.topLeft());
  menuBar_->setGeometry(geometry.menuBar);
  bottomBar_->setGeometry(geometry.bottomBar);
  stackView_->setGeometry(geometry.stackView);
  delayView_->setGeometry(geometry.delayView);
  cameraNotice_->setGeometry(geometry.preview.adjusted(24, geometry.preview.height() / 2 - 80, -24,
                                                       -(geometry.preview.height() / 2 - 80)));
  // At the top of the preview, clear of the setup panel and its readout.
  movieNotice_->setGeometry(geometry.preview.adjusted(24, 24, -24, -(geometry.preview.height() - 114)));
  if (!wheelAnimation_ || wheelAnimation_->state() != QAbstractAnimation::Running) {
    wheel_->setGeometry(isWheelRaised_ ? geometry.wheelRaised : geometry.wheelLowered);
  }
  recapView_->setRestingGeometry(geometry.recapView);
  captureView_->setRestingGeometry(geometry.captureView, geometry.captureView.width());
  histogramView_->setGeometry(geometry.histogramView);
  turnWithDevice(false);
  if (isGridVisible_) metalView_->drawGrid();
}

void ViewController::animateLayout(const CameraScreenGeometry& target, std::function<void()> completion) {
  layoutAnimation_ = new QParallelAnimationGroup(this);
  const std::pair<QGraphicsWidget*, QRectF> moves[] = {
      {metalView_, target.preview},    {menuBar_, target.menuBar},     {bottomBar_, target.bottomBar},
      {stackView_, target.stackView},  {delayView_, target.delayView},
      {wheel_, isWheelRaised_ ? target.wheelRaised : target.wheelLowered},
  };
  for (const auto& [view, target] : moves) {
    auto* animation = new QPropertyAnimation(view, "geometry", layoutAnimation_);
    animation->setDuration(kFormatAnimationMilliseconds);
    animation->setEndValue(target);
    layoutAnimation_->addAnimation(animation);
  }
  connect(layoutAnimation_, &QAbstractAnimation::finished, this, [this, completion = std::move(completion)] {
    layoutAnimation_->deleteLater();
    layoutAnimation_ = nullptr;
    layOut(geometry());  // the window may have changed size meanwhile
    completion();
  });
  layoutAnimation_->start();
}

void ViewController::didTapShutterTest() { engine_.didTapShutterTest(capturePlan()); }

const CapturePlan& ViewController::capturePlan() const { return recapView_->plan(); }

void ViewController::setCapturePlan(const CapturePlan& plan) { recapView_->setPlan(plan); }

void ViewController::didTapDashboardButton() {
  HVButton* button = bottomBar_->timeLapseButton();
  button->setTouchable(false);
  // While recording, and until the panel has left its recording look, the
  // button only stops taking touches: the end of the recording gives them
  // back. The recorder counts too, since the panel may still be on its way
  // into the recording look.
  if (engine_.recorder().isRecording() || recapView_->currentViewState() == ViewState::recording) return;
  button->setSelected(!button->isSelected());
  const QPointer<HVButton> guarded(button);
  const auto takeTouches = [guarded] {
    if (guarded) guarded->setTouchable(true);
  };
  recapView_->setViewState(
      recapView_->currentViewState() == ViewState::showing ? ViewState::hidden : ViewState::showing, takeTouches);
  captureView_->setViewState(captureView_->currentState() == ViewState::hidden ? ViewState::showing
                                                                              : ViewState::hidden);
}

void ViewController::finishAnimations() {
  const auto finish = [](QAbstractAnimation* animation) {
    if (animation != nullptr) animation->setCurrentTime(animation->totalDuration());
  };
  // The focus square's end lowers the wheel: it goes first.
  finish(focusAnimation_);
  finish(wheelAnimation_);
  wheel_->finishAnimations();
  recapView_->finishAnimations();
  captureView_->finishAnimations();
  for (DeviceTurn* turn : {recapTurn_.get(), captureTurn_.get(), histogramTurn_.get(), delayTurn_.get()}) {
    turn->finish();
  }
}

void ViewController::didTapTimer() {
  const TimerOptions option = engine_.shutter().didTapTimer();
  const QString icon = QStringLiteral("timer%1").arg(rawValue(option));
  topBar_->timerView()->setIcon(icon, option != TimerOptions::timer0);
}

void ViewController::didTapGrid() {
  isGridVisible_ = !isGridVisible_;
  topBar_->gridView()->setIcon(QStringLiteral("grid"), isGridVisible_);
  if (isGridVisible_) {
    metalView_->drawGrid();
  } else {
    metalView_->removeGrid();
  }
}

void ViewController::didTapTiltmeter() {
  tiltmeter_->setOn(!tiltmeter_->isOn());
  topBar_->tiltView()->setIcon(QStringLiteral("tiltmeter"), tiltmeter_->isOn());
}

void ViewController::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && event->key() == Qt::Key_Space) {
    didTapShutterTest();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape && closeTopPanel()) return;
  if (event->matches(QKeySequence::Quit) ||
      (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Q)) {
    window()->close();
    return;
  }
  if (plain && event->key() == Qt::Key_F11) {
    window()->setWindowState(window()->windowState() ^ Qt::WindowFullScreen);
    return;
  }
  if (services_.motion.handleKey(event->key(), event->modifiers())) return;
  QGraphicsView::keyPressEvent(event);
}

bool ViewController::closeTopPanel() {
  if (isWheelRaised_) {
    moveWheel(false);
    return true;
  }
  if (recapView_->currentViewState() == ViewState::showing) {
    didTapDashboardButton();
    return true;
  }
  return false;
}

void ViewController::giveToolTips() {
  const std::pair<QGraphicsItem*, QString> tips[] = {
      {topBar_->timerView(), tr("Self-timer")},
      {topBar_->tiltView(), tr("Level")},
      {topBar_->gridView(), tr("Grid")},
      {topBar_->settingsView(), tr("Settings")},
      {menuBar_->isoView(), tr("ISO")},
      {menuBar_->ssView(), tr("Shutter speed")},
      {menuBar_->evView(), tr("Exposure bias")},
      {menuBar_->fcView(), tr("Focus")},
      {menuBar_->wbView(), tr("White balance")},
      {stackView_->fpButton(), tr("Focus peaking")},
      {stackView_->histoButton(), tr("Histogram")},
      {stackView_->zsButton(), tr("Highlight stripes")},
      {bottomBar_->thumbnail(), tr("Videos")},
      {bottomBar_->resolutionButton(), tr("Full resolution or cine 4K")},
      {bottomBar_->shutterButton(), tr("Record a time-lapse (Space)")},
      {bottomBar_->timeLapseButton(), tr("Time-lapse setup")},
      {bottomBar_->switchCameraButtton(), tr("Lens")},
  };
  for (const auto& [item, tip] : tips) {
    if (item != nullptr) item->setToolTip(tip);
  }
}

void ViewController::didTapSwitchCamera() {
  const ActiveBackCamera lens = engine_.session().didTapSwitchCamera();
  bottomBar_->switchCameraButtton()->setImages(QString::fromLatin1(lensIcon(lens)));
}

void ViewController::didTapResolutionButton() {
  // A capture keeps its format from the first frame to the last.
  if (engine_.isCapturing()) return;
  BackCameraSession& session = engine_.session();
  if (!session.isReady() || session.isFormatTogglePending()) return;
  HVButton* resolution = bottomBar_->resolutionButton();
  const VideoFormaSelected format = session.beginFormatToggle();
  metalView_->removeGrid();
  if (resolution != nullptr) {
    resolution->setSelected(format == VideoFormaSelected::cine4k);
    resolution->setTouchable(false);
  }
  layoutStage_ = LayoutStage::afterFormatToggle;
  animateLayout(geometry(), [this, resolution] {
    engine_.session().finishFormatToggle();
    if (resolution != nullptr) resolution->setTouchable(true);
    if (isGridVisible_) metalView_->drawGrid();
  });
  engine_.recorder().setVideoFormat(format);
}

void ViewController::recordingDidStart() {
  logLine("--- Recording started ---");
  HVButton* button = bottomBar_->timeLapseButton();
  const QPointer<HVButton> guarded(button);
  recapView_->setViewState(ViewState::recording, [guarded] {
    if (guarded) guarded->setTouchable(false);
  });
  captureView_->setViewState(ViewState::recording);
  recapView_->updateProgress(0, capturePlan().nframes);
  button->setSelected(false);
  bottomBar_->shutterButton()->setSelected(true);
  if (services_.defaults.boolForKey(UserDefaults::kSaveEnergyOn)) {
    brightnessBeforeCapture_ = services_.brightness.brightness();
    services_.brightness.setBrightness(kDimmedBrightness);
  }
}

void ViewController::recordingDidStop() {
  window()->setWindowTitle(tr("Tempello"));
  const QPointer<HVButton> button(bottomBar_->timeLapseButton());
  recapView_->setViewState(ViewState::hidden, [button] {
    if (button) button->setTouchable(true);
  });
  captureView_->setViewState(ViewState::hidden);
  // The screen comes back to the brightness it had before the capture.
  if (brightnessBeforeCapture_) {
    services_.brightness.setBrightness(*brightnessBeforeCapture_);
    brightnessBeforeCapture_.reset();
  }
  logLine("Did stop recording");
}

void ViewController::recordingProgress(std::int64_t count, std::int64_t total) {
  recapView_->updateProgress(count, total);
  // The window's own title, the one the desktop shows, also when this screen
  // lies inside another window.
  window()->setWindowTitle(tr("Tempello — frame %1 of %2").arg(count).arg(total));
}

void ViewController::finishingProgress(const FinishingProgress& progress) {
  if (progress.framesLeft == 0) return;
  QString text = progress.framesLeft == 1 ? tr("Finishing the movie: 1 frame left to encode")
                                          : tr("Finishing the movie: %1 frames left to encode").arg(progress.framesLeft);
  if (progress.secondsLeft > 0) {
    text += "\n" + tr("about %1 left").arg(QString::fromStdString(formatDuration(static_cast<float>(progress.secondsLeft))));
  }
  movieNoticeTimer_->stop();
  movieNotice_->setText(text);
}

void ViewController::setSlowShutterActive(bool) {}

void ViewController::recordingDidFinish(const RecordingOutcome& outcome) {
  if (outcome.kind != RecordingOutcome::Kind::stored) logLine(outcome.message);
  if (!outcome.writeFailure.empty() && outcome.kind == RecordingOutcome::Kind::stored) {
    logLine("Writing stopped early: " + outcome.writeFailure);
  }
  const std::string timing = timingNotes(outcome);
  if (!timing.empty()) logLine(timing);
  QString text;
  switch (outcome.kind) {
    case RecordingOutcome::Kind::stored:
      text = tr("Stored %1 frames in the video library.").arg(outcome.frames);
      break;
    case RecordingOutcome::Kind::notStored:
      text = tr("%1 frames kept: they are stored the next time Tempello starts.").arg(outcome.frames);
      break;
    case RecordingOutcome::Kind::tooShort:
      text = tr("Fewer than 2 frames were taken: nothing was kept.");
      break;
    case RecordingOutcome::Kind::failed:
      text = tr("The movie could not be written.");
      break;
  }
  if (!outcome.writeFailure.empty()) text = tr("Writing stopped early.") + "\n" + text;
  movieNotice_->setText(text);
  movieNoticeTimer_->start(std::chrono::seconds(5));
  if (closeWhenStored_ && !engine_.recorder().isFinishing()) window()->close();
}

// The shutter is selected from the press (with or without a self-timer) until
// the capture ends, whichever way: the screen stays on for that long only, and
// locks as usual otherwise.
void ViewController::setShutterSelected(bool selected) {
  bottomBar_->shutterButton()->setSelected(selected);
  services_.idle.setIdleTimerDisabled(selected);
}

void ViewController::showCountdown(int secondsLeft) {
  delayView_->setText(QString::number(secondsLeft));
  delayView_->setVisible(true);
}

void ViewController::hideCountdown() { delayView_->setVisible(false); }

}  // namespace tempello
