#pragma once

#include <cstdint>

// Row loops of the 16-bit kernels, in versions with the same results: F16C
// instructions where the processor has them (with AVX2 for the widest loops
// where it has that too), plain C++ elsewhere. A kernel picks the version once
// per band (see CodePath.h).
namespace tempello::kernels {

struct HalfRows {
  // B, G, R, A bytes to R, G, B, A half floats in 0..1.
  void (*fromBgra)(const std::uint8_t* bgra, std::uint16_t* rgba, int pixels);
  // out = stack + (frame - stack) * share, rounded once to half.
  void (*runningAverage)(const std::uint16_t* stack, const std::uint16_t* frame, std::uint16_t* out, int halves,
                         float share);
  // The same with a camera frame of B, G, R, A bytes, each channel taken as
  // fromBgra's input would be before its rounding: out = stack + (frame/255 -
  // stack) * share, rounded once to half.
  void (*runningAverageWithBgra)(const std::uint16_t* stack, const std::uint8_t* bgra, std::uint16_t* out, int pixels,
                                 float share);
};

extern const HalfRows kPortableHalfRows;
#if defined(__x86_64__) || defined(__i386__)
extern const HalfRows kF16cHalfRows;
extern const HalfRows kF16cAvx2HalfRows;
#endif

}  // namespace tempello::kernels
