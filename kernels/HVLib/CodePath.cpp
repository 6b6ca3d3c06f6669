#include "kernels/HVLib/CodePath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tempello::kernels {

namespace {

std::atomic<const HalfRows*> chosenHalfRows{&kPortableHalfRows};
std::atomic<const CameraRows*> chosenCameraRows{&kBaselineCameraRows};

bool portableRequested() {
  const char* value = std::getenv("TEMPELLO_KERNELS_PORTABLE");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

const HalfRows* processorHalfRows() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx2")) return &kF16cAvx2HalfRows;
  if (__builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx")) return &kF16cHalfRows;
#endif
  return nullptr;
}

const CameraRows* processorCameraRows() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return &kAvx2CameraRows;
#endif
  return nullptr;
}

}  // namespace

void chooseCodePath() {
  const bool portable = portableRequested();
  const HalfRows* fastHalves = processorHalfRows();
  const CameraRows* fastCamera = processorCameraRows();
  chosenHalfRows.store(fastHalves != nullptr && !portable ? fastHalves : &kPortableHalfRows, std::memory_order_relaxed);
  chosenCameraRows.store(fastCamera != nullptr && !portable ? fastCamera : &kBaselineCameraRows,
                         std::memory_order_relaxed);
}

const HalfRows& halfRows() { return *chosenHalfRows.load(std::memory_order_relaxed); }

const CameraRows& cameraRows() { return *chosenCameraRows.load(std::memory_order_relaxed); }

}  // namespace tempello::kernels
