#include "bench/media/LandscapeFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace tempello::bench {

namespace {

// Fractal value noise: octaves of bilinearly interpolated random lattices,
// each half the size of the one before and `persistence` times as strong
// (0.5 gives the 1/f spectrum of natural scenes, more gives rougher
// texture such as foliage seen from afar). Values in 0..1.
std::vector<float> fractalNoise(int width, int height, int coarsestCell, float persistence, std::uint32_t seed) {
  std::vector<float> sum(static_cast<std::size_t>(width) * height, 0.0f);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  float amplitude = 1.0f, total = 0.0f;
  for (int cell = coarsestCell; cell >= 2; cell /= 2) {
    const int columns = width / cell + 2, rows = height / cell + 2;
    std::vector<float> lattice(static_cast<std::size_t>(columns) * rows);
    for (float& value : lattice) value = uniform(random);
    for (int y = 0; y < height; ++y) {
      const int row = y / cell;
      const float fy = static_cast<float>(y % cell) / cell;
      const float* top = &lattice[static_cast<std::size_t>(row) * columns];
      const float* bottom = top + columns;
      float* out = &sum[static_cast<std::size_t>(y) * width];
      for (int x = 0; x < width; ++x) {
        const int column = x / cell;
        const float fx = static_cast<float>(x % cell) / cell;
        const float upper = top[column] + (top[column + 1] - top[column]) * fx;
        const float lower = bottom[column] + (bottom[column + 1] - bottom[column]) * fx;
        out[x] += amplitude * (upper + (lower - upper) * fy);
      }
    }
    total += amplitude;
    amplitude *= persistence;
  }
  for (float& value : sum) value /= total;
  return sum;
}

// Grass seen from afar: thin vertical strokes with hard sides, each 2 or 3
// pixels wide and several times as tall, of random brightness.
std::vector<float> grassBlades(int width, int height, std::uint32_t seed) {
  std::vector<float> blades(static_cast<std::size_t>(width) * height);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  const int columns = width / 2 + 1, rowsOfBlades = height / 10 + 2;
  std::vector<float> lattice(static_cast<std::size_t>(columns) * rowsOfBlades);
  std::vector<int> columnOf(static_cast<std::size_t>(width));
  for (float& value : lattice) value = uniform(random);
  for (int x = 0, column = 0; x < width; x += 2 + static_cast<int>(random() % 2), ++column) {
    for (int i = x; i < std::min(width, x + 3); ++i) columnOf[static_cast<std::size_t>(i)] = std::min(column, columns - 1);
  }
  for (int y = 0; y < height; ++y) {
    const int row = y / 10;
    const float fy = static_cast<float>(y % 10) / 10;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * columns + columnOf[static_cast<std::size_t>(x)];
      blades[static_cast<std::size_t>(y) * width + x] = lattice[at] + (lattice[at + columns] - lattice[at]) * fy;
    }
  }
  return blades;
}

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

LandscapeFrames::LandscapeFrames(int width, int height)
    : width_(width),
      height_(height),
      ground_(fractalNoise(width, height, 256, 0.8f, 1)),
      blades_(grassBlades(width, height, 3)),
      clouds_(fractalNoise(2 * width, height, 512, 0.6f, 2)) {}

imaging::PixelBufferPtr LandscapeFrames::frame(int index) const {
  auto buffer = imaging::PixelBuffer::create(width_, height_);
  const int horizon = height_ * 2 / 5;
  const int cloudShift = (index * width_ / 97) % width_;  // clouds cross the frame in ~100 frames
  const float light = 0.8f + 0.2f * std::sin(static_cast<float>(index) * 0.3f);
  std::minstd_rand random(static_cast<std::uint32_t>(index) + 7);
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* pixel = buffer->row(y);
    const float* ground = &ground_[static_cast<std::size_t>(y) * width_];
    const float* blades = &blades_[static_cast<std::size_t>(y) * width_];
    const float* clouds = &clouds_[static_cast<std::size_t>(y) * 2 * width_ + cloudShift];
    const float skyDepth = static_cast<float>(y) / static_cast<float>(horizon);
    for (int x = 0; x < width_; ++x, pixel += 4) {
      float r, g, b;
      if (y < horizon) {
        const float cloud = std::clamp((clouds[x] - 0.5f) * 4.0f, 0.0f, 1.0f);
        r = 70 + 80 * skyDepth + cloud * (235 - 70 - 80 * skyDepth);
        g = 120 + 70 * skyDepth + cloud * (240 - 120 - 70 * skyDepth);
        b = 210 + 30 * skyDepth + cloud * (245 - 210 - 30 * skyDepth);
      } else {
        const float texture = std::clamp(ground[x] + 0.15f * blades[x], 0.0f, 1.0f);
        r = light * (60 + 150 * texture);
        g = light * (80 + 140 * texture);
        b = light * (30 + 90 * texture);
      }
      const float grain = static_cast<float>(static_cast<int>(random() % 7) - 3);  // sensor noise
      pixel[0] = toByte(b + grain);
      pixel[1] = toByte(g + grain);
      pixel[2] = toByte(r + grain);
      pixel[3] = 255;
    }
  }
  return buffer;
}

}  // namespace tempello::bench
