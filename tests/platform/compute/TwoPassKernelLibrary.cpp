// A kernel library with only HVLib's two-pass kernels (convert, then stack), as
// a library built before the one-pass kernels had: it lists HVLib's own
// entries, leaving out those whose names start with "stack".
#include "platform/compute/KernelAbi.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const TempelloKernelTable* twoPassTable() {
  static std::vector<TempelloKernelEntry> entries;
  static TempelloKernelTable table{TEMPELLO_KERNEL_ABI_VERSION, 0, nullptr};
  void* module = dlopen(HVLIB_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  const auto full = reinterpret_cast<TempelloKernelTableFunction>(dlsym(module, TEMPELLO_KERNEL_TABLE_SYMBOL));
  const TempelloKernelTable* hvlib = full != nullptr ? full() : nullptr;
  if (hvlib == nullptr) return nullptr;
  entries.clear();
  for (int i = 0; i < hvlib->count; ++i) {
    if (std::strncmp(hvlib->entries[i].name, "stack", 5) != 0) entries.push_back(hvlib->entries[i]);
  }
  table = {hvlib->abiVersion, static_cast<std::int32_t>(entries.size()), entries.data()};
  return &table;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TempelloKernelTable* tempello_kernel_table(void) {
  return twoPassTable();
}
