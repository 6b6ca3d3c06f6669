#include "app/engine/CaptureEngine.h"

#include "app/recording/TimeLapseManager.h"
#include "platform/defaults/UserDefaults.h"

#include <utility>

namespace tempello {

namespace {

std::unique_ptr<MovieSink> movieWriter(const CaptureEngineServices& services) {
  auto writer = std::make_unique<TimeLapseManager>(services.library, services.defaults, services.documents);
  writer->setQuality(services.quality);
  return writer;
}

}  // namespace

CaptureEngine::CaptureEngine(CaptureEngineServices services, RecordingStatusDelegate& delegate, ShutterView& view)
    : services_(std::move(services)),
      delegate_(delegate),
      manager_(services_.kernelLibrary),
      longExposure_(manager_,
                    [this] {
                      return services_.captureSpeed ? services_.captureSpeed()
                                                    : services_.defaults.captureSpeed();
                    }),
      recorder_(movieWriter(services_)),
      shutter_(recorder_, longExposure_, view),
      aids_(services_.filterLibrary),
      pipeline_(longExposure_, aids_, [this](imaging::Image image, int framesStacked) {
        recorder_.setCurrentImage(std::move(image), framesStacked);
      }),
      manualControls_([this] { return session_->videoDevice(); }),
      session_(std::make_unique<BackCameraSession>(services_.camera)) {
  // The session itself, not session_: the destructor empties session_ while
  // the frame in flight finishes.
  session_->setFrameHandler([this, session = session_.get()](imaging::PixelBufferPtr frame) {
    if (readoutsHandler_) {
      if (const capture::CaptureDevice* device = session->videoDevice()) {
        readoutsHandler_(ManualControls::readouts(*device));
      }
    }
    pipeline_.captureOutput(frame);
  });
}

CaptureEngine::~CaptureEngine() {
  session_.reset();  // no frame reaches the pipeline from here on
  pipeline_.finishDrawing();
  recorder_.setDelegate(nullptr);
}

void CaptureEngine::start() {
  session_->setLostHandler([this](const std::string& why) {
    QMetaObject::invokeMethod(&mainThread_, [this, why] { cameraLost(why); }, Qt::QueuedConnection);
  });
  manager_.prepare();
  recorder_.setRenderContext(&ciContext_);
  recorder_.setVideoFormat(session_->videoFormatSelected());
  recorder_.setDelegate(this);
  session_->startSession();
}

void CaptureEngine::cameraLost(const std::string& why) {
  if (std::exchange(cameraLost_, true)) return;  // still lost: a retry found nothing
  framesWhenLost_ = pipeline_.framesReceived();
  shutter_.stopCapture();
  cameraRetry_.schedule();
  if (cameraLostHandler_) cameraLostHandler_(why);
}

void CaptureEngine::lookForCamera() {
  if (pipeline_.framesReceived() > framesWhenLost_) {
    cameraRetry_.invalidate();
    cameraLost_ = false;
    if (cameraBackHandler_) cameraBackHandler_();
    return;
  }
  session_->restartSession();
}

void CaptureEngine::setLens(ActiveBackCamera lens) { session_->switchToCamera(static_cast<int>(caseIndex(lens))); }

bool CaptureEngine::setVideoFormat(VideoFormaSelected format) {
  if (isCapturing()) return false;
  if (!session_->isReady()) session_->waitUntilConfigured();
  if (format != session_->videoFormatSelected()) {
    session_->beginFormatToggle();
    session_->finishFormatToggle();
  }
  recorder_.setVideoFormat(format);
  return true;
}

void CaptureEngine::recordingDidStart() {
  if (const capture::CaptureDevice* device = session_->videoDevice()) {
    const double framesPerSecond = device->activeFormat().maxFrameRate;
    if (framesPerSecond > 0) recorder_.setCameraFramesPerSecond(framesPerSecond);
  }
  delegate_.recordingDidStart();
}

void CaptureEngine::recordingDidStop() {
  longExposure_.setSlowShutterActive(false);
  shutter_.recordingDidStop();
  delegate_.recordingDidStop();
}

void CaptureEngine::recordingProgress(std::int64_t count, std::int64_t total) {
  delegate_.recordingProgress(count, total);
}

void CaptureEngine::finishingProgress(const FinishingProgress& progress) { delegate_.finishingProgress(progress); }

void CaptureEngine::setSlowShutterActive(bool active) {
  longExposure_.setSlowShutterActive(active);
  delegate_.setSlowShutterActive(active);
}

void CaptureEngine::recordingDidFinish(const RecordingOutcome& outcome) { delegate_.recordingDidFinish(outcome); }

}  // namespace tempello
