#pragma once

#include <cstdint>

// Row loops of the kernels that stack a camera frame (B, G, R, A bytes)
// straight into the stack, converting each channel on the way instead of
// writing a float copy of the frame first. Plain loops built with -O3, in a
// baseline version and one for processors with AVX2 (picked in CodePath.h);
// both do the same float operations in the same order (no fused multiply-add),
// so they give the same bits.
namespace tempello::kernels {

struct CameraRows {
  // out = (stack * n + frame) * (1 / (n + 1)) for n > 0, where frame is the
  // pixel converted as bgraToFloat32 converts it: the same bits as converting
  // the frame first and averaging after.
  void (*meanWithBgra)(const float* stack, const std::uint8_t* bgra, float* out, int pixels, float n);
  // out = per-byte maximum of a BGRA8 stack and a BGRA8 frame.
  void (*maxOfBytes)(const std::uint8_t* stack, const std::uint8_t* bgra, std::uint8_t* out, int bytes);
};

extern const CameraRows kBaselineCameraRows;
#if defined(__x86_64__) || defined(__i386__)
extern const CameraRows kAvx2CameraRows;
#endif

}  // namespace tempello::kernels
