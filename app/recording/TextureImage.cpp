#include "app/recording/TextureImage.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tempello {

namespace {

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

void floatsToBgra(const float* rgba, int count, std::uint8_t* bgra) {
  for (int i = 0; i < count; ++i, rgba += 4, bgra += 4) {
    bgra[0] = toByte(rgba[2]);
    bgra[1] = toByte(rgba[1]);
    bgra[2] = toByte(rgba[0]);
    bgra[3] = toByte(rgba[3]);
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
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    bits = sign;
  } else {  // subnormal: normalise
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
  static const HalfConverter converter = __builtin_cpu_supports("f16c") ? halvesToFloatsF16c : halvesToFloatsPortable;
  return converter;
}

class TextureSource final : public imaging::ImageSource {
 public:
  explicit TextureSource(compute::TexturePtr texture) : texture_(std::move(texture)) {}

  imaging::Extent extent() const override { return {0, 0, texture_->width(), texture_->height()}; }

  void renderArea(const imaging::Extent& area, const imaging::RowTarget& target) const override {
    const int width = area.width;
    const std::size_t pixelBytes = compute::bytesPerPixel(texture_->pixelFormat());
    std::vector<float> floats;
    for (int row = 0; row < area.height; ++row) {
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

}  // namespace

imaging::Image imageOverTexture(compute::TexturePtr texture) {
  if (texture == nullptr || texture->pixelFormat() == compute::PixelFormat::bgra8Unorm) return {};
  return imaging::Image(std::make_shared<TextureSource>(std::move(texture)));
}

}  // namespace tempello
