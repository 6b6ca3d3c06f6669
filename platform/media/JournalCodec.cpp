#include "platform/media/JournalCodec.h"

#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"

#include <zstd.h>

#include <algorithm>
#include <string>

namespace tempello::media {

namespace {

// Zstandard's fastest level: the residuals are already small numbers, and the
// journal must keep up with the camera on a busy core.
constexpr int kLevel = 1;

struct Plane {
  int width;
  int height;
};

Plane planeOf(const AVFrame& picture, int plane) {
  return plane == 0 ? Plane{picture.width, picture.height} : Plane{picture.width / 2, picture.height / 2};
}

// The median edge predictor of a sample from its left (a), upper (b) and
// upper-left (c) neighbours.
inline std::uint8_t predict(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const std::uint8_t low = std::min(a, b);
  const std::uint8_t high = std::max(a, b);
  if (c >= high) return low;
  if (c <= low) return high;
  return static_cast<std::uint8_t>(a + b - c);
}

// The first row predicts from the left, the first column from above.
void encodePlane(const std::uint8_t* source, int stride, Plane plane, std::uint8_t* out) {
  std::uint8_t left = 0;
  for (int x = 0; x < plane.width; ++x) {
    out[x] = static_cast<std::uint8_t>(source[x] - left);
    left = source[x];
  }
  for (int y = 1; y < plane.height; ++y) {
    const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* above = row - stride;
    std::uint8_t* residual = out + static_cast<std::ptrdiff_t>(y) * plane.width;
    residual[0] = static_cast<std::uint8_t>(row[0] - above[0]);
    for (int x = 1; x < plane.width; ++x) {
      residual[x] = static_cast<std::uint8_t>(row[x] - predict(row[x - 1], above[x], above[x - 1]));
    }
  }
}

void decodePlane(const std::uint8_t* residuals, Plane plane, std::uint8_t* target, int stride) {
  std::uint8_t left = 0;
  for (int x = 0; x < plane.width; ++x) {
    target[x] = static_cast<std::uint8_t>(residuals[x] + left);
    left = target[x];
  }
  for (int y = 1; y < plane.height; ++y) {
    std::uint8_t* row = target + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* above = row - stride;
    const std::uint8_t* residual = residuals + static_cast<std::ptrdiff_t>(y) * plane.width;
    row[0] = static_cast<std::uint8_t>(residual[0] + above[0]);
    for (int x = 1; x < plane.width; ++x) {
      row[x] = static_cast<std::uint8_t>(residual[x] + predict(row[x - 1], above[x], above[x - 1]));
    }
  }
}

std::size_t samplesOf(const AVFrame& picture) {
  return static_cast<std::size_t>(picture.width) * picture.height * 3 / 2;
}

}  // namespace

JournalCodec::JournalCodec() : compressor_(ZSTD_createCCtx()), decompressor_(ZSTD_createDCtx()) {
  if (compressor_ == nullptr || decompressor_ == nullptr) {
    ZSTD_freeCCtx(compressor_);
    ZSTD_freeDCtx(decompressor_);
    throw MediaError("no memory for the frame journal's compression");
  }
}

JournalCodec::~JournalCodec() {
  ZSTD_freeCCtx(compressor_);
  ZSTD_freeDCtx(decompressor_);
}

const std::vector<std::uint8_t>& JournalCodec::compress(const AVFrame& picture) {
  residuals_.resize(samplesOf(picture));
  std::uint8_t* out = residuals_.data();
  for (int plane = 0; plane < 3; ++plane) {
    const Plane size = planeOf(picture, plane);
    encodePlane(picture.data[plane], picture.linesize[plane], size, out);
    out += static_cast<std::ptrdiff_t>(size.width) * size.height;
  }
  compressed_.resize(ZSTD_compressBound(residuals_.size()));
  const std::size_t written =
      ZSTD_compressCCtx(compressor_, compressed_.data(), compressed_.size(), residuals_.data(), residuals_.size(), kLevel);
  if (ZSTD_isError(written)) throw MediaError(std::string("cannot compress a frame: ") + ZSTD_getErrorName(written));
  compressed_.resize(written);
  return compressed_;
}

void JournalCodec::decompress(const std::uint8_t* bytes, std::size_t size, AVFrame& picture) {
  residuals_.resize(samplesOf(picture));
  const std::size_t read = ZSTD_decompressDCtx(decompressor_, residuals_.data(), residuals_.size(), bytes, size);
  if (ZSTD_isError(read) || read != residuals_.size()) throw MediaError("a journaled frame cannot be decompressed");
  const std::uint8_t* in = residuals_.data();
  for (int plane = 0; plane < 3; ++plane) {
    const Plane planeSize = planeOf(picture, plane);
    decodePlane(in, planeSize, picture.data[plane], picture.linesize[plane]);
    in += static_cast<std::ptrdiff_t>(planeSize.width) * planeSize.height;
  }
}

}  // namespace tempello::media
