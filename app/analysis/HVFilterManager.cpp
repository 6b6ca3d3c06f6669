#include "app/analysis/HVFilterManager.h"

#include "app/analysis/OverlayFilters.h"
#include "platform/base/Log.h"
#include "platform/imaging/LineOverlay.h"
#include "platform/imaging/Stripes.h"

#include <numbers>

namespace tempello::analysis {

HVFilterManager::HVFilterManager(std::filesystem::path library) : libraryPath_(std::move(library)) {}

bool HVFilterManager::prepareFocusPeaking() { return prepare(peaking_, "focusPeakingOverlay", "Focus peaking"); }

bool HVFilterManager::prepareHighlightStripes() {
  return prepare(stripes_, "stripesHighlight", "Highlight stripes");
}

bool HVFilterManager::prepare(KernelSlot& slot, const std::string& kernelName, const std::string& overlay) {
  const std::lock_guard lock(mutex_);
  if (slot.tried) return slot.kernel != nullptr;
  slot.tried = true;
  if (!libraryTried_) {
    libraryTried_ = true;
    library_ = compute::Library::load(libraryPath_, &libraryError_);
  }
  const auto function = library_ != nullptr ? library_->makeFunction(kernelName) : std::nullopt;
  if (!function || function->kind != TEMPELLO_COLOR_KERNEL) {
    const std::string reason = library_ == nullptr ? libraryError_ : libraryPath_.string() + " has no such colour kernel";
    logLine(overlay + " is unavailable: unable to create the colour kernel " + kernelName + " (" + reason + ")");
    return false;
  }
  slot.kernel = std::make_shared<const compute::Function>(*function);
  return true;
}

std::shared_ptr<const compute::Function> HVFilterManager::kernelIn(const KernelSlot& slot) const {
  const std::lock_guard lock(mutex_);
  return slot.kernel;
}

imaging::Image HVFilterManager::applyFocusPeaking(const imaging::Image& image, float colorID) const {
  auto kernel = kernelIn(peaking_);
  if (kernel == nullptr || image.isNull()) return image;
  HVFocusPeakingFilter filter(std::move(kernel));
  filter.inputImage = image;
  filter.lineImage = imaging::lineOverlay(image, {.noiseLevel = 0.0,
                                                  .sharpness = 0.2,
                                                  .edgeIntensity = 2.0,
                                                  .threshold = 0.8,
                                                  .contrast = 150});
  filter.colorID = colorID;
  const imaging::Image peaked = filter.outputImage();
  return peaked.isNull() ? image : peaked;
}

imaging::Image HVFilterManager::applyHighlightStripes(const imaging::Image& image, int phase,
                                                      imaging::Extent rect) const {
  auto kernel = kernelIn(stripes_);
  if (kernel == nullptr || image.isNull()) return image;
  const imaging::Image pattern = imaging::stripes({.centerX = 2.0 * phase,
                                                   .centerY = 0,
                                                   .color0 = {255, 255, 255, 255},
                                                   .color1 = {0, 0, 0, 255},
                                                   .sharpness = 1,
                                                   .width = 20});
  HVStripesHighlightsFilter filter(std::move(kernel));
  filter.inputImage = image;
  filter.stripeImage = pattern.rotated(std::numbers::pi / 4).cropped(rect);
  const imaging::Image striped = filter.outputImage();
  return striped.isNull() ? image : striped;
}

}  // namespace tempello::analysis
