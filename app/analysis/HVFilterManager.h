#pragma once

#include "platform/compute/Library.h"
#include "platform/imaging/Image.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tempello::analysis {

// The viewfinder overlays, focus peaking and highlight stripes, as image
// recipes over a preview frame. Error policy: values. A missing kernel library
// or kernel is never fatal: prepare* answers false and the overlay's apply*
// hands its input back unchanged.
//
// Threads: prepare* on the main thread before the overlay is switched on,
// apply* on the frame queue afterwards; the kernels are handed over under a
// lock, so the two may also overlap.
class HVFilterManager {
 public:
  explicit HVFilterManager(std::filesystem::path library = compute::bundledResource("default", "so"));

  // Loads the library and the overlay's kernel the first time; later calls
  // answer at once. False, with one console line the first time, when the
  // library or the kernel is missing.
  bool prepareFocusPeaking();
  bool prepareHighlightStripes();

  // The image's sharp edges drawn in the peaking colour picked by colorID.
  imaging::Image applyFocusPeaking(const imaging::Image& image, float colorID) const;
  // A 45° stripe pattern, fixed to the image origin and shifted by 2 · phase
  // pixels, shown over the image's highlights inside rect.
  imaging::Image applyHighlightStripes(const imaging::Image& image, int phase, imaging::Extent rect) const;

 private:
  struct KernelSlot {
    bool tried = false;
    std::shared_ptr<const compute::Function> kernel;
  };

  bool prepare(KernelSlot& slot, const std::string& kernelName, const std::string& overlay);
  std::shared_ptr<const compute::Function> kernelIn(const KernelSlot& slot) const;

  const std::filesystem::path libraryPath_;
  mutable std::mutex mutex_;
  bool libraryTried_ = false;
  std::shared_ptr<compute::Library> library_;
  std::string libraryError_;
  KernelSlot peaking_;
  KernelSlot stripes_;
};

}  // namespace tempello::analysis
