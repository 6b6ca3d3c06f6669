/*
 * Wraps a texture as an image source, so that imaging code can read a stacked picture without
 * knowing its pixel format. BGRA8 textures hand out their rows directly, while float textures are
 * converted row by row into the caller's buffer each time an area is rendered. Half floats are
 * first widened to 32-bit floats, by the processor's own instructions where it has them, and then
 * take the same path to bytes.
 */
#include "app/recording/TextureImage.h"

#include <immintrin.h>

#include <cstring>
#include <utility>
#include <vector>

namespace tempello {

namespace {

// A colour in 0..1 to its nearest byte, values outside clamped (NaN to 0): one
// R, G, B, A pixel to its B, G, R, A bytes, as four integers.
__m128i pixelToBgra(const float* rgba) {
  const __m128 value = _mm_loadu_ps(rgba);
  // Lanes are listed from the highest down: A stays in lane 3, and R and B change places.
  const __m128 bgra = _mm_shuffle_ps(value, value, _MM_SHUFFLE(3, 0, 1, 2));
  // max(x, 0) gives its second operand, 0, for a NaN x.
  const __m128 clamped = _mm_min_ps(_mm_max_ps(bgra, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  // The conversion truncates, so adding 0.5 first rounds to the nearest: 0.5 becomes 127.5, then
  // 128. 1.0 becomes 255.5, which still truncates to 255.
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// Packs 32-bit integers to 16 and then to 8 bits, four pixels to a 16-byte store. The saturation
// of the packing never changes a value, since pixelToBgra() has already limited it to 0..255.
void floatsToBgra(const float* rgba, int count, std::uint8_t* bgra) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i first = _mm_packs_epi32(pixelToBgra(rgba + 4 * i), pixelToBgra(rgba + 4 * i + 4));
    const __m128i second = _mm_packs_epi32(pixelToBgra(rgba + 4 * i + 8), pixelToBgra(rgba + 4 * i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra + 4 * i), _mm_packus_epi16(first, second));
  }
  // The last one to three pixels are written 4 bytes at a time, as a full 16-byte store would run
  // past the end of the row.
  for (; i < count; ++i) {
    const __m128i words = _mm_packs_epi32(pixelToBgra(rgba + 4 * i), _mm_setzero_si128());
    const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    std::memcpy(bgra + 4 * i, &pixel, sizeof pixel);
  }
}

float halfToFloat(std::uint16_t half) {
  const std::uint32_t sign = (half & 0x8000u) << 16;
  std::uint32_t exponent = (half >> 10) & 0x1Fu;
  std::uint32_t mantissa = half & 0x3FFu;
  std::uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);  // infinity, NaN
  } else if (exponent != 0) {
    // Moves the exponent from a bias of 15 to one of 127, a difference of 112. For 1.0, 0x3C00,
    // the exponent 15 becomes 127 and the result is 0x3F800000.
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    bits = sign;
  } else {  // subnormal: normalise
    // Each shift that brings the leading one up to bit 10 halves the scale. The smallest half,
    // 0x0001, takes ten shifts, leaving the exponent 103, which is 2 to the power -24.
    exponent = 113;
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      --exponent;
    }
    bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void halvesToFloatsPortable(const std::uint16_t* halves, int count, float* floats) {
  for (int i = 0; i < count; ++i) floats[i] = halfToFloat(halves[i]);
}

// Counts single values, not pixels. Only this function is compiled for F16C, so it may be called
// only after the processor check in halfConverter(). Values left over from the groups of eight go
// through the portable version.
__attribute__((target("f16c"))) void halvesToFloatsF16c(const std::uint16_t* halves, int count, float* floats) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + i));
    _mm256_storeu_ps(floats + i, _mm256_cvtph_ps(packed));
  }
  halvesToFloatsPortable(halves + i, count - i, floats + i);
}

using HalfConverter = void (*)(const std::uint16_t*, int, float*);

HalfConverter halfConverter() {
  // The processor is asked once, on the first call, and the choice is kept for later rows.
  static const HalfConverter converter = __builtin_cpu_supports("f16c") ? halvesToFloatsF16c : halvesToFloatsPortable;
  return converter;
}

// A float texture: rows converted to bytes as they are rendered.
class FloatTextureSource final : public imaging::ImageSource {
 public:
  explicit FloatTextureSource(compute::TexturePtr texture) : texture_(std::move(texture)) {}

  imaging::Extent extent() const override { return {0, 0, texture_->width(), texture_->height()}; }

  void renderArea(const imaging::Extent& area, const imaging::RowTarget& target) const override {
    const int width = area.width;
    const std::size_t pixelBytes = compute::bytesPerPixel(texture_->pixelFormat());
    // Used for half floats only, and kept across rows so that its memory is allocated once per
    // call.
    std::vector<float> floats;
    for (int row = 0; row < area.height; ++row) {
      // The area is in texture coordinates, but the target starts at the area's own top left
      // corner. The area has to lie inside extent(), since nothing is clipped here.
      const std::uint8_t* source = texture_->row(area.y + row) + area.x * pixelBytes;
      std::uint8_t* destination = target.firstRow + row * target.bytesPerRow;
      if (texture_->pixelFormat() == compute::PixelFormat::rgba32Float) {
        floatsToBgra(reinterpret_cast<const float*>(source), width, destination);
      } else {
        floats.resize(static_cast<std::size_t>(width) * 4);
        halfConverter()(reinterpret_cast<const std::uint16_t*>(source), width * 4, floats.data());
        floatsToBgra(floats.data(), width, destination);
      }
    }
  }

 private:
  compute::TexturePtr texture_;
};

// A BGRA8 texture: its rows are the picture, read in place.
class ByteTextureSource final : public imaging::ImageSource {
 public:
  explicit ByteTextureSource(compute::TexturePtr texture) : texture_(std::move(texture)) {}

  imaging::Extent extent() const override { return {0, 0, texture_->width(), texture_->height()}; }
  const std::uint8_t* pixelRow(int y) const override { return std::as_const(*texture_).row(y); }

  void renderArea(const imaging::Extent& area, const imaging::RowTarget& target) const override {
    const std::size_t bytes = static_cast<std::size_t>(area.width) * 4;
    for (int row = 0; row < area.height; ++row)
      std::memcpy(target.firstRow + row * target.bytesPerRow, pixelRow(area.y + row) + area.x * 4, bytes);
  }

 private:
  compute::TexturePtr texture_;
};

}  // namespace

imaging::Image imageOverTexture(compute::TexturePtr texture) {
  if (texture == nullptr) return {};
  // Every format other than BGRA8 gets the float source, which reads anything but rgba32Float as
  // half floats. A new pixel format therefore needs a case of its own.
  if (texture->pixelFormat() == compute::PixelFormat::bgra8Unorm)
    return imaging::Image(std::make_shared<ByteTextureSource>(std::move(texture)));
  return imaging::Image(std::make_shared<FloatTextureSource>(std::move(texture)));
}

}  // namespace tempello
