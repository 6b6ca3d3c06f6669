#include "kernels/HVLib/CodePath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tempello::kernels {

namespace {

std::atomic<const HalfRows*> chosen{&kPortableHalfRows};

bool portableRequested() {
  const char* value = std::getenv("TEMPELLO_KERNELS_PORTABLE");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

const HalfRows* processorHalfRows() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx")) return &kF16cHalfRows;
#endif
  return nullptr;
}

}  // namespace

void chooseCodePath() {
  const HalfRows* fast = processorHalfRows();
  chosen.store(fast != nullptr && !portableRequested() ? fast : &kPortableHalfRows, std::memory_order_relaxed);
}

const HalfRows& halfRows() { return *chosen.load(std::memory_order_relaxed); }

}  // namespace tempello::kernels
