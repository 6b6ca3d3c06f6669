// The "default" library: colour kernels for the preview overlays.
#include "kernels/default/ColorKernels.h"

#include <iterator>

namespace tempello::kernels {

namespace {

template <TempelloColorKernel kernel>
constexpr TempelloKernelEntry color(const char* name) {
  return {name, TEMPELLO_COLOR_KERNEL, reinterpret_cast<void (*)(void)>(kernel)};
}

const TempelloKernelEntry kEntries[] = {
    color<stripesHighlight>("stripesHighlight"),
    color<focusPeakingOverlay>("focusPeakingOverlay"),
};

const TempelloKernelTable kTable{TEMPELLO_KERNEL_ABI_VERSION, static_cast<std::int32_t>(std::size(kEntries)),
                                 kEntries};

}  // namespace

}  // namespace tempello::kernels

extern "C" __attribute__((visibility("default"))) const TempelloKernelTable* tempello_kernel_table(void) {
  return &tempello::kernels::kTable;
}
