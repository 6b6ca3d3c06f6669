#pragma once

#include "app/engine/ViewfinderAids.h"
#include "app/recording/LongExposureStep.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace tempello {

// Where the pipeline shows each frame: the live preview.
class PreviewSink {
 public:
  virtual ~PreviewSink() = default;
  // Frame queue: draw this image now, with the decoration over it. A preview
  // may draw on a thread of its own, still using the image and decoration
  // after this returns.
  virtual void draw(const imaging::Image& image, const Decoration& decoration) = 0;
  // Once no more frames come: waits until what draw() started is done, before
  // what the decorations use goes away.
  virtual void finishDrawing() {}
};

// Every camera frame passes through here, on the frame queue: while a
// long-exposure window is open it goes into the stack and the bare stack is
// shown; otherwise the frame itself is shown with the viewfinder's aids. The
// recorder always gets the undecorated frame or the stack, never what only the
// preview shows.
class FramePipeline {
 public:
  using RecorderImage = std::function<void(imaging::Image, int framesStacked)>;

  // `recorderImage` receives the image the recorder should take next, with
  // the number of camera frames it stacks (1 for a plain frame).
  FramePipeline(LongExposureStep& longExposure, const ViewfinderAids& aids, RecorderImage recorderImage);

  // Before the first frame; none shows nothing.
  void setPreview(PreviewSink* preview) { preview_ = preview; }
  // Once no more frames come: see PreviewSink::finishDrawing().
  void finishDrawing() {
    if (preview_ != nullptr) preview_->finishDrawing();
  }

  // Frame queue: one camera frame.
  void captureOutput(const imaging::PixelBufferPtr& frame);

  // What the preview was last asked to draw (frame queue).
  const imaging::Image& currentCIImage() const { return currentCIImage_; }
  std::int64_t framesReceived() const { return framesReceived_; }
  std::int64_t framesDrawn() const { return framesDrawn_; }

 private:
  LongExposureStep& longExposure_;
  const ViewfinderAids& aids_;
  RecorderImage recorderImage_;
  PreviewSink* preview_ = nullptr;
  imaging::Image currentCIImage_;
  std::atomic<std::int64_t> framesReceived_ = 0;
  std::atomic<std::int64_t> framesDrawn_ = 0;
};

}  // namespace tempello
