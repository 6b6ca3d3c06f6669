#pragma once

#include "app/camera/CameraScreenLayout.h"
#include "app/camera/DeviceTurn.h"
#include "app/camera/LatestValue.h"
#include "app/engine/CaptureEngine.h"
#include "app/kit/NavigationStack.h"
#include "app/gallery/GalleryNavigation.h"
#include "app/settings/SettingsNavigation.h"
#include "app/gallery/ScreenLinks.h"
#include "platform/account/AccountClient.h"
#include "platform/compute/Library.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/imaging/RenderContext.h"
#include "platform/motion/MotionSource.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/system/ExternalOpener.h"
#include "platform/system/IdleInhibitor.h"
#include "platform/system/ScreenBrightness.h"

#include <QGraphicsView>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace tempello {

class CaptureView;
class HVBottomBar;
class HVButton;
class HVCameraSettingView;
class HVCameraNoticeView;
class HVDelayView;
class HVFinderView;
class HVFocusView;
class Tiltmeter;
class HVHistogramView;
class HVIndicatorView;
class HVMenuBar;
class RecapView;
class HVMetalView;
class HVStackView;
class HVTopBar;
namespace gallery {
class HVVideoAccessManager;
}  // namespace gallery

// What the camera screen works with.
struct CameraServices {
  std::vector<capture::CaptureDevice*> camera;  // must outlive the screen
  photos::PhotoLibrary& library;
  gallery::HVVideoAccessManager& videos;  // the library's videos, over `library`
  UserDefaults& defaults;
  account::AccountClient& account;  // the settings' account rows
  system::ScreenBrightness& brightness;
  system::IdleInhibitor& idle;
  motion::MotionSource& motion;  // the device's orientation and tilt
  std::filesystem::path documents;  // where movies are written before they are stored
  std::filesystem::path kernelLibrary = compute::bundledResource("HVLib", "so");
  std::filesystem::path filterLibrary = compute::bundledResource("default", "so");
};

// The camera screen: the live preview framed by the top bar, the menu bar of
// manual controls with their scroll wheel and the bottom bar with the shutter,
// the time-lapse setup panel and its readout, over the capture engine (session,
// frame pipeline, stacking, recorder). It lives for the whole run and never
// stops the session.
class ViewController : public QGraphicsView,
                       public gallery::MainScreen,
                       private RecordingStatusDelegate,
                       private ShutterView {
  Q_OBJECT

 public:
  explicit ViewController(CameraServices services, QWidget* parent = nullptr);
  ~ViewController() override;

  // The controls' actions.
  void didTapShutterTest();
  void didTapTimer();
  void didTapGrid();
  void didTapTiltmeter();
  void didTapSwitchCamera();
  void didTapResolutionButton();
  void didTapDashboardButton();
  // The last video's thumbnail: the gallery over the camera, with the newest
  // video open in the player; nothing while the library holds no video.
  void didTapThumbnail();
  // The top bar's settings: the settings and video options over the camera.
  void didTapSettings();
  // The thumbnail shows the newest video again.
  void refreshThumbnail() override;
  // Edge of the thumbnail's picture, in pixels; it is fitted into the square.
  static constexpr int kThumbnailSize = 200;
  // The manual controls: select the value and raise the wheel on it.
  void didTapISO();
  void didTapSS();
  void didTapEV();
  void didTapMF();
  void didTapWB();
  // The preview's taps: focus and expose at a point of the preview (its own
  // coordinates); back to automatic exposure, focus and white balance.
  void handleSingleTap(QPointF point);
  void handleDoubleTap();
  // The viewfinder aids' toggles.
  void didTapFocusPeaking();
  void didTapZebra();
  void didTapHisto();
  // The device turned: the next movie's orientation, and the icons, the
  // histogram and the panels turn with it while the screen stays portrait.
  void deviceDidRotate(DeviceOrientation orientation);

  // The setup panel's plan, which the shutter records.
  const CapturePlan& capturePlan() const;
  void setCapturePlan(const CapturePlan& plan);

  HVTopBar* topBar() const { return topBar_; }
  HVMenuBar* menuBar() const { return menuBar_; }
  HVBottomBar* bottomBar() const { return bottomBar_; }
  HVStackView* stackView() const { return stackView_; }
  HVMetalView* preview() const { return metalView_; }
  HVDelayView* delayView() const { return delayView_; }
  HVCameraNoticeView* cameraNotice() const { return cameraNotice_; }
  HVCameraNoticeView* movieNotice() const { return movieNotice_; }
  HVIndicatorView* wheel() const { return wheel_; }
  RecapView* recapView() const { return recapView_; }
  CaptureView* captureView() const { return captureView_; }
  HVFocusView* focusView() const { return focusView_; }
  HVHistogramView* histogramView() const { return histogramView_; }
  HVFinderView* finderView() const { return finderView_; }
  const Tiltmeter& tiltmeter() const { return *tiltmeter_; }
  DeviceOrientation deviceOrientation() const { return deviceOrientation_; }
  CameraSettingsSelected cameraSettingsSelected() const { return cameraSettingsSelected_; }
  bool isWheelRaised() const { return isWheelRaised_; }
  // Plays the screen's own animations (wheel, focus square, panel) to their
  // end at once.
  void finishAnimations();
  CaptureEngine& engine() { return engine_; }
  BackCameraSession& session() { return engine_.session(); }
  TimeLapseRecorder& recorder() { return engine_.recorder(); }
  const FramePipeline& pipeline() const { return engine_.pipeline(); }
  const ShutterControl& shutter() const { return engine_.shutter(); }
  bool isGridVisible() const { return isGridVisible_; }
  // What is presented over the camera: the gallery or the settings; none
  // while the camera is in front.
  NavigationStack* presented() const { return presented_; }
  gallery::GalleryNavigation* galleryNavigation() const;
  settings::SettingsNavigation* settingsNavigation() const;
  // Where the views go for the window's current size. The window is the
  // screen: the bars' sizes and which controls a small screen hides follow it.
  CameraScreenGeometry geometry() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Closing during a capture stops it and closes once its movie is stored.
  void closeEvent(QCloseEvent* event) override;
  // Space presses the shutter, Escape lowers a wheel or closes the setup
  // panel, Ctrl+Q closes the window (as closing it does: a capture stores its
  // movie first), F11 switches full screen; keys the screen does not use turn
  // a simulated device.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // RecordingStatusDelegate
  void recordingDidStart() override;
  void recordingDidStop() override;
  void recordingProgress(std::int64_t count, std::int64_t total) override;
  void finishingProgress(const FinishingProgress& progress) override;
  void setSlowShutterActive(bool active) override;
  void recordingDidFinish(const RecordingOutcome& outcome) override;
  // ShutterView
  void setShutterSelected(bool selected) override;
  void showCountdown(int secondsLeft) override;
  void hideCountdown() override;

  void buildViews();
  // Shows the stack over the camera until it is dismissed.
  void present(NavigationStack* stack);
  // What presented stacks are children of, and where they go in it: the
  // camera's whole area.
  QWidget* presentationHost();
  QRect presentedArea() const;
  // The camera is in front again: live readouts, a fresh thumbnail.
  void viewWillAppear();
  void wireControls();
  void wireManualControls();
  // Manual controls.
  void selectSetting(CameraSettingsSelected setting, HVCameraSettingView* item);
  void applyWheelValue(int step);
  void moveWheel(bool raised);
  void resetMenuBar();
  // Frame queue: hands the live values to the main thread, keeping only the
  // newest when the main thread is behind.
  void postReadouts(Readouts readouts);
  void updateReadouts();
  // Viewfinder aids.
  void wireAids();
  void giveToolTips();
  // Escape: lowers a raised wheel, else closes the setup panel; false when
  // neither was up.
  bool closeTopPanel();
  // Switches an overlay and its toggle; a toggle whose overlay cannot run is disabled.
  void toggleOverlay(HVButton* toggle, bool (ViewfinderAids::*show)(bool));
  void postHistogram(const analysis::HistoData& data);
  void updateHistogram();
  void turnWithDevice(bool animated);
  void layOut(const CameraScreenGeometry& geometry);
  void animateLayout(const CameraScreenGeometry& target, std::function<void()> completion);
  QSizeF screenSize() const;

  CameraServices services_;
  LayoutStage layoutStage_ = LayoutStage::atLoad;
  CameraSettingsSelected cameraSettingsSelected_ = CameraSettingsSelected::none;
  bool isWheelRaised_ = false;
  std::atomic<bool> shouldUpdateUI_ = true;
  LatestValue<Readouts> pendingReadouts_;
  LatestValue<analysis::HistoData> pendingHistogram_;
  DeviceOrientation deviceOrientation_ = DeviceOrientation::portrait;
  bool isGridVisible_ = false;
  std::optional<double> brightnessBeforeCapture_;
  bool closeWhenStored_ = false;

  // Owned by the scene.
  HVTopBar* topBar_ = nullptr;
  HVMetalView* metalView_ = nullptr;
  HVMenuBar* menuBar_ = nullptr;
  HVBottomBar* bottomBar_ = nullptr;
  HVStackView* stackView_ = nullptr;
  HVDelayView* delayView_ = nullptr;
  HVCameraNoticeView* cameraNotice_ = nullptr;
  // Where the last capture's movie has got to: finishing, then stored (or not).
  HVCameraNoticeView* movieNotice_ = nullptr;
  QTimer* movieNoticeTimer_ = nullptr;
  HVIndicatorView* wheel_ = nullptr;
  RecapView* recapView_ = nullptr;
  CaptureView* captureView_ = nullptr;
  HVFocusView* focusView_ = nullptr;
  HVHistogramView* histogramView_ = nullptr;
  HVFinderView* finderView_ = nullptr;  // a child of the preview
  std::unique_ptr<Tiltmeter> tiltmeter_;
  std::unique_ptr<DeviceTurn> recapTurn_;
  std::unique_ptr<DeviceTurn> captureTurn_;
  std::unique_ptr<DeviceTurn> histogramTurn_;
  std::unique_ptr<DeviceTurn> delayTurn_;
  QParallelAnimationGroup* layoutAnimation_ = nullptr;
  QPointer<QAbstractAnimation> wheelAnimation_;
  QPointer<QAbstractAnimation> focusAnimation_;

  QPointer<NavigationStack> presented_;
  system::DesktopOpener desktopOpener_;
  // Last: its camera stops first, before the views its frames reach go away.
  CaptureEngine engine_;
};

}  // namespace tempello
