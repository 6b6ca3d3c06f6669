#pragma once

#include <cstdint>

// Row loops of the 32-bit kernels: plain loops over float arrays that the
// compiler vectorises for whatever processor the module is built for.
namespace tempello::kernels {

// The scale that turns an 8-bit channel into 0..1; every path uses this same
// product so that 8-bit to float conversions agree bit for bit.
inline constexpr float kUnit = 1.0f / 255.0f;

// B, G, R, A bytes to R, G, B, A floats in 0..1.
void bgraToFloat32(const std::uint8_t* __restrict bgra, float* __restrict rgba, int pixels);

// out = (stack * n + frame) * (1 / (n + 1)); n = 0 copies the frame.
void meanOfStackAndFrame(const float* __restrict stack, const float* __restrict frame, float* __restrict out,
                         int floats, float n);

// out = per-channel maximum of stack and frame.
void maxOfStackAndFrame(const float* __restrict stack, const float* __restrict frame, float* __restrict out,
                        int floats);

}  // namespace tempello::kernels
