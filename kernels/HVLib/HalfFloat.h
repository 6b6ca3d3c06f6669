#pragma once

#include <cstdint>

// IEEE 754 half floats in plain C++, for processors without conversion
// instructions. They round as the F16C instructions do (to nearest, ties to
// even; NaNs stay NaNs and become quiet), so both paths give the same bits.
namespace tempello::kernels {

float halfToFloat(std::uint16_t half);
std::uint16_t floatToHalf(float value);

}  // namespace tempello::kernels
