#include "kernels/HVLib/HalfFloat.h"

#include <bit>

namespace tempello::kernels {

namespace {
constexpr std::uint32_t kFloatInfinity = 0x7f800000u;
constexpr std::uint32_t kFirstHalfOverflow = 0x47800000u;  // 2^16
constexpr std::uint32_t kSmallestNormalHalf = 0x38800000u;  // 2^-14
constexpr std::uint32_t kExponentRebias = static_cast<std::uint32_t>(127 - 15) << 23;
}  // namespace

float halfToFloat(std::uint16_t half) {
  const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
  const std::uint32_t exponent = (half >> 10) & 0x1fu;
  const std::uint32_t mantissa = half & 0x3ffu;
  if (exponent == 0x1fu) return std::bit_cast<float>(sign | kFloatInfinity | (mantissa << 13));
  if (exponent != 0) return std::bit_cast<float>(sign | (((exponent << 23) + kExponentRebias) | (mantissa << 13)));
  // Zero or subnormal: mantissa * 2^-24, exact in a float.
  const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
  return sign != 0 ? -magnitude : magnitude;
}

std::uint16_t floatToHalf(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  bits &= 0x7fffffffu;
  if (bits >= kFirstHalfOverflow) {
    if (bits > kFloatInfinity) return sign | 0x7e00u | static_cast<std::uint16_t>((bits >> 13) & 0x3ffu);
    return sign | 0x7c00u;
  }
  if (bits < kSmallestNormalHalf) {
    // Adding 0.5 lines the half's subnormal step up with the float's last
    // mantissa bit, so the addition itself rounds to nearest even.
    constexpr std::uint32_t kHalfBits = 126u << 23;
    const float aligned = std::bit_cast<float>(bits) + std::bit_cast<float>(kHalfBits);
    return sign | static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(aligned) - kHalfBits);
  }
  // Round the 13 dropped bits to nearest, ties to the even neighbour; a carry
  // out of the mantissa steps the exponent, up to infinity.
  const std::uint32_t odd = (bits >> 13) & 1u;
  bits = bits - kExponentRebias + 0xfffu + odd;
  return sign | static_cast<std::uint16_t>(bits >> 13);
}

}  // namespace tempello::kernels
