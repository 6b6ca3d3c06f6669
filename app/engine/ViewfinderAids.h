#pragma once

#include "app/analysis/HVFilterManager.h"
#include "app/analysis/Histogram.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"

#include <atomic>
#include <filesystem>
#include <functional>

namespace tempello {

// What the preview draws over the picture, made from the picture already
// fitted to the preview, so that an overlay costs preview-sized work. Empty:
// the picture as it is.
using Decoration = std::function<imaging::Image(const imaging::Image& fitted)>;

// The viewfinder's aids over the live picture: focus peaking, highlight
// stripes (peaking first when both are on) and the histogram. The switches are
// set on the main thread and read by the frame queue from the next frame on;
// the recorder never sees what they add.
class ViewfinderAids {
 public:
  using HistogramHandler = std::function<void(const analysis::HistoData&)>;

  explicit ViewfinderAids(std::filesystem::path filterLibrary = compute::bundledResource("default", "so"));

  // Main thread. An overlay whose kernel cannot be loaded stays off and the
  // call answers false (said once on the console).
  bool setFocusPeakingShowing(bool on);
  bool setHighlightShowing(bool on);
  void setShowingHisto(bool on) { isShowingHisto_ = on; }
  bool isFocusPeakingShowing() const { return isFocusPeakingShowing_; }
  bool isHighlightShowing() const { return isHighlightShowing_; }
  bool isShowingHisto() const { return isShowingHisto_; }
  // Before the first frame: receives each histogram, on the frame queue.
  void setHistogramHandler(HistogramHandler handler) { histogramHandler_ = std::move(handler); }

  // Frame queue, for a frame shown as it is (no long exposure stacking): the
  // histogram of the plain frame, counted before the buffer goes back to the
  // camera, and the overlays to draw over it.
  Decoration aidsFor(const imaging::PixelBuffer& frame) const;

 private:
  analysis::HVFilterManager filters_;
  std::atomic<bool> isFocusPeakingShowing_ = false;
  std::atomic<bool> isHighlightShowing_ = false;
  std::atomic<bool> isShowingHisto_ = false;
  HistogramHandler histogramHandler_;
};

}  // namespace tempello
