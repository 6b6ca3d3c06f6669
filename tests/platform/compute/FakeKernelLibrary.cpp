// Modules that look like kernel libraries but are not usable: one built for
// another kernel interface version, one without a kernel table.
#include "platform/compute/KernelAbi.h"

#ifdef FAKE_KERNEL_ABI_VERSION

static void nothing(void) {}
static const TempelloKernelEntry kEntries[] = {{"convertToFloat32", TEMPELLO_COMPUTE_KERNEL, nothing}};
static const TempelloKernelTable kTable = {FAKE_KERNEL_ABI_VERSION, 1, kEntries};

extern "C" __attribute__((visibility("default"))) const TempelloKernelTable* tempello_kernel_table(void) {
  return &kTable;
}

#else

extern "C" __attribute__((visibility("default"))) int tempello_not_a_kernel_table(void) { return 1; }

#endif
