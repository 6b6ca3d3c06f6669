#include "kernels/HVLib/FloatRows.h"
#include "kernels/HVLib/HalfRows.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace tempello::kernels {

namespace {

constexpr int kLanes = 8;

#define TEMPELLO_F16C __attribute__((target("f16c,avx")))

// Two B, G, R, A pixels (8 bytes) to R, G, B, A floats in 0..1.
TEMPELLO_F16C inline __m256 pairToFloats(const std::uint8_t* bgra) {
  const __m128i toRgba = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  std::uint64_t two;
  std::memcpy(&two, bgra, sizeof two);
  const __m128i bytes = _mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(two)), toRgba);
  const __m128 first = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(bytes));
  const __m128 second = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4)));
  return _mm256_mul_ps(_mm256_set_m128(second, first), _mm256_set1_ps(kUnit));
}

// Two B, G, R, A pixels (8 bytes) to two R, G, B, A half pixels (8 halves).
TEMPELLO_F16C inline void convertPair(const std::uint8_t* bgra, std::uint16_t* rgba) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), _mm256_cvtps_ph(pairToFloats(bgra), _MM_FROUND_TO_NEAREST_INT));
}

// Eight halves: out = stack + (fresh - stack) * share, fresh in floats.
TEMPELLO_F16C inline void blendFloats(__m256 fresh, const std::uint16_t* stack, std::uint16_t* out, __m256 share) {
  const __m256 stacked = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stack)));
  const __m256 blended = _mm256_add_ps(stacked, _mm256_mul_ps(_mm256_sub_ps(fresh, stacked), share));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvtps_ph(blended, _MM_FROUND_TO_NEAREST_INT));
}

// Two pixels, the frame as bytes.
TEMPELLO_F16C inline void blendPair(const std::uint16_t* stack, const std::uint8_t* bgra, std::uint16_t* out,
                                    __m256 share) {
  blendFloats(pairToFloats(bgra), stack, out, share);
}

// Eight halves: out = stack + (frame - stack) * share.
TEMPELLO_F16C inline void blendEight(const std::uint16_t* stack, const std::uint16_t* frame, std::uint16_t* out,
                                     __m256 share) {
  const __m256 stacked = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stack)));
  const __m256 fresh = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frame)));
  const __m256 blended = _mm256_add_ps(stacked, _mm256_mul_ps(_mm256_sub_ps(fresh, stacked), share));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvtps_ph(blended, _MM_FROUND_TO_NEAREST_INT));
}

TEMPELLO_F16C void fromBgra(const std::uint8_t* bgra, std::uint16_t* rgba, int pixels) {
  int i = 0;
  for (; i + 2 <= pixels; i += 2) convertPair(bgra + 4 * i, rgba + 4 * i);
  if (i < pixels) {
    std::uint8_t source[8] = {};
    std::uint16_t target[8];
    std::memcpy(source, bgra + 4 * i, 4);
    convertPair(source, target);
    std::memcpy(rgba + 4 * i, target, 4 * sizeof(std::uint16_t));
  }
}

TEMPELLO_F16C void runningAverage(const std::uint16_t* stack, const std::uint16_t* frame, std::uint16_t* out,
                                  int halves, float share) {
  const __m256 rate = _mm256_set1_ps(share);
  int i = 0;
  for (; i + kLanes <= halves; i += kLanes) blendEight(stack + i, frame + i, out + i, rate);
  if (i < halves) {
    const auto rest = static_cast<std::size_t>(halves - i) * sizeof(std::uint16_t);
    std::uint16_t s[kLanes] = {}, f[kLanes] = {}, o[kLanes];
    std::memcpy(s, stack + i, rest);
    std::memcpy(f, frame + i, rest);
    blendEight(s, f, o, rate);
    std::memcpy(out + i, o, rest);
  }
}

TEMPELLO_F16C void runningAverageWithBgra(const std::uint16_t* stack, const std::uint8_t* bgra, std::uint16_t* out,
                                          int pixels, float share) {
  const __m256 rate = _mm256_set1_ps(share);
  int i = 0;
  for (; i + 2 <= pixels; i += 2) blendPair(stack + 4 * i, bgra + 4 * i, out + 4 * i, rate);
  if (i < pixels) {
    std::uint16_t s[8] = {}, o[8];
    std::uint8_t f[8] = {};
    std::memcpy(s, stack + 4 * i, 4 * sizeof(std::uint16_t));
    std::memcpy(f, bgra + 4 * i, 4);
    blendPair(s, f, o, rate);
    std::memcpy(out + 4 * i, o, 4 * sizeof(std::uint16_t));
  }
}

#undef TEMPELLO_F16C

#define TEMPELLO_F16C_AVX2 __attribute__((target("f16c,avx2")))

// Four pixels at a time where 256-bit integer instructions widen the bytes: a
// third fewer instructions a pixel than the pairs above, the same arithmetic.
TEMPELLO_F16C_AVX2 void runningAverageWithBgraAvx2(const std::uint16_t* stack, const std::uint8_t* bgra,
                                                   std::uint16_t* out, int pixels, float share) {
  const __m256 rate = _mm256_set1_ps(share);
  const __m256 unit = _mm256_set1_ps(kUnit);
  const __m128i toRgba = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i bytes =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 4 * i)), toRgba);
    const __m256 first = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), unit);
    const __m256 second =
        _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(bytes, bytes))), unit);
    blendFloats(first, stack + 4 * i, out + 4 * i, rate);
    blendFloats(second, stack + 4 * i + 8, out + 4 * i + 8, rate);
  }
  runningAverageWithBgra(stack + 4 * i, bgra + 4 * i, out + 4 * i, pixels - i, share);
}

#undef TEMPELLO_F16C_AVX2

}  // namespace

const HalfRows kF16cHalfRows{fromBgra, runningAverage, runningAverageWithBgra};
const HalfRows kF16cAvx2HalfRows{fromBgra, runningAverage, runningAverageWithBgraAvx2};

}  // namespace tempello::kernels

#endif
