#pragma once

#include "app/engine/BackCameraSession.h"
#include "app/engine/FramePipeline.h"
#include "app/engine/ManualControls.h"
#include "app/engine/ShutterControl.h"
#include "app/recording/HVMetalManager.h"
#include "app/recording/LongExposureStep.h"
#include "app/recording/TimeLapseRecorder.h"
#include "platform/dispatch/RepeatingTimer.h"
#include "platform/imaging/RenderContext.h"
#include "platform/media/EncoderQuality.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tempello {

class UserDefaults;
namespace photos {
class PhotoLibrary;
}

// What the capture engine works with.
struct CaptureEngineServices {
  std::vector<capture::CaptureDevice*> camera;  // must outlive the engine
  photos::PhotoLibrary& library;
  UserDefaults& defaults;
  std::filesystem::path documents;  // where movies are written before they are stored
  std::filesystem::path kernelLibrary = compute::bundledResource("HVLib", "so");
  std::filesystem::path filterLibrary = compute::bundledResource("default", "so");
  // The motion-blur speed (0 to 3), asked for every stacked frame; none: the
  // saved preference.
  std::function<int()> captureSpeed;
  // The movies' encoding quality; none: the best that keeps up with the pace.
  std::optional<media::EncoderQuality> quality;
};

// The capture engine behind both front ends, the camera screen and the command
// line: the back camera session, the frame pipeline, long-exposure stacking,
// the recorder with its movie writer and the shutter with its self-timer,
// wired together once. A front end shows what the engine tells its
// RecordingStatusDelegate and ShutterView, and drives it through the setters
// and the shutter below. Main thread, like the recorder.
class CaptureEngine : private RecordingStatusDelegate {
 public:
  // `delegate` and `view` must outlive the engine.
  CaptureEngine(CaptureEngineServices services, RecordingStatusDelegate& delegate, ShutterView& view);
  ~CaptureEngine() override;
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  // Before start(): where the pipeline shows each frame (frame queue).
  void setPreview(PreviewSink* preview) { pipeline_.setPreview(preview); }
  // Before start(): receives the device's live values as each frame arrives,
  // on the frame queue.
  void setReadoutsHandler(std::function<void(Readouts)> handler) { readoutsHandler_ = std::move(handler); }
  // Before start(): told, on the main thread, when the camera stops delivering
  // for good (unplugged, failed), with why for the user. A capture under way
  // has been ended by then, and its movie is stored with the frames taken.
  // The engine then looks for the camera every kCameraRetry, and says when it
  // delivers again.
  void setCameraLostHandler(std::function<void(const std::string& why)> lost, std::function<void()> back = {}) {
    cameraLostHandler_ = std::move(lost);
    cameraBackHandler_ = std::move(back);
  }
  static constexpr std::chrono::milliseconds kCameraRetry{2000};
  bool isCameraLost() const { return cameraLost_; }
  // Loads the stacking kernels, prepares the first movie and queues the
  // session's start on the session queue.
  void start();
  // Waits until the session work queued so far has run.
  void waitUntilConfigured() { session_->waitUntilConfigured(); }

  // The shutter press with the plan to record: starts (after the self-timer)
  // or stops a capture, or cancels the countdown.
  void didTapShutterTest(const CapturePlan& plan) { shutter_.didTapShutterTest(plan); }
  // A plan with long exposures is coming: readies their stacking memory with
  // the next camera frame (longExposure().isPrepared() says when).
  void prepareLongExposure(const CapturePlan& plan) {
    if (plan.longExposureTime > 0) longExposure_.prepare(plan.slowShutterMode);
  }
  void setTimerOption(TimerOptions option) { shutter_.setTimerOption(option); }
  // Picks the lens, when the device has it.
  void setLens(ActiveBackCamera lens);
  // Switches the session and the next movie to the format at once (a front
  // end that animates the change uses the session's two halves instead).
  // Refused during a capture: a capture keeps its format.
  bool setVideoFormat(VideoFormaSelected format);

  BackCameraSession& session() { return *session_; }
  const BackCameraSession& session() const { return *session_; }
  TimeLapseRecorder& recorder() { return recorder_; }
  const TimeLapseRecorder& recorder() const { return recorder_; }
  ShutterControl& shutter() { return shutter_; }
  // The viewfinder's overlays and histogram.
  ViewfinderAids& aids() { return aids_; }
  // The camera's manual values, on the device in use (main thread).
  ManualControls& manualControls() { return manualControls_; }
  const ShutterControl& shutter() const { return shutter_; }
  const FramePipeline& pipeline() const { return pipeline_; }
  LongExposureStep& longExposure() { return longExposure_; }
  const LongExposureStep& longExposure() const { return longExposure_; }
  const imaging::RenderContext& renderContext() const { return ciContext_; }
  // A capture is commanded: counting down or recording.
  bool isCapturing() const { return shutter_.isRecordingTimeLapse() || recorder_.isRecording(); }

 private:
  // RecordingStatusDelegate: the engine's own part, then the front end's.
  void recordingDidStart() override;
  void recordingDidStop() override;
  void recordingProgress(std::int64_t count, std::int64_t total) override;
  void finishingProgress(const FinishingProgress& progress) override;
  void setSlowShutterActive(bool active) override;
  void recordingDidFinish(const RecordingOutcome& outcome) override;

  CaptureEngineServices services_;
  RecordingStatusDelegate& delegate_;
  imaging::RenderContext ciContext_;
  HVMetalManager manager_;
  LongExposureStep longExposure_;
  TimeLapseRecorder recorder_;
  ShutterControl shutter_;
  ViewfinderAids aids_;
  FramePipeline pipeline_;
  ManualControls manualControls_;
  void cameraLost(const std::string& why);
  void lookForCamera();

  std::function<void(Readouts)> readoutsHandler_;
  std::function<void(const std::string& why)> cameraLostHandler_;
  std::function<void()> cameraBackHandler_;
  bool cameraLost_ = false;
  std::int64_t framesWhenLost_ = 0;
  dispatch::RepeatingTimer cameraRetry_{kCameraRetry, [this] { lookForCamera(); }};
  // Carries the camera's loss to the main thread; gone with the engine, so a
  // loss reported while the engine ends reaches nothing.
  QObject mainThread_;
  // Last: stopped first, before anything its frames reach goes away.
  std::unique_ptr<BackCameraSession> session_;
};

}  // namespace tempello
