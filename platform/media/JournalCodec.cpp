#include "platform/media/JournalCodec.h"

#include "platform/media/MediaError.h"

#include <zstd.h>

#include <algorithm>
#include <string>

namespace tempello::media {

namespace {

// Zstandard's fastest level: the residuals are already small numbers, and the
// journal must keep up with the camera on a busy core.
constexpr int kLevel = 1;
// Rows predicted and compressed at a time: the working memory stays small
// (a band, not a picture) and in the processor's cache.
constexpr int kBandRows = 32;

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

// The residuals of one row: the first row predicts from the left, the first
// column from above.
void encodeRow(const std::uint8_t* row, const std::uint8_t* above, int width, std::uint8_t* out) {
  if (above == nullptr) {
    std::uint8_t left = 0;
    for (int x = 0; x < width; ++x) {
      out[x] = static_cast<std::uint8_t>(row[x] - left);
      left = row[x];
    }
    return;
  }
  out[0] = static_cast<std::uint8_t>(row[0] - above[0]);
  for (int x = 1; x < width; ++x) out[x] = static_cast<std::uint8_t>(row[x] - predict(row[x - 1], above[x], above[x - 1]));
}

void decodeRow(const std::uint8_t* residuals, const std::uint8_t* above, int width, std::uint8_t* row) {
  if (above == nullptr) {
    std::uint8_t left = 0;
    for (int x = 0; x < width; ++x) left = row[x] = static_cast<std::uint8_t>(residuals[x] + left);
    return;
  }
  row[0] = static_cast<std::uint8_t>(residuals[0] + above[0]);
  for (int x = 1; x < width; ++x)
    row[x] = static_cast<std::uint8_t>(residuals[x] + predict(row[x - 1], above[x], above[x - 1]));
}

// Calls `band(plane, firstRow, rows)` for every band of every plane, in order.
template <typename Band>
void forEachBand(const AVFrame& picture, Band band) {
  for (int plane = 0; plane < 3; ++plane) {
    const Plane size = planeOf(picture, plane);
    for (int first = 0; first < size.height; first += kBandRows) band(plane, size, first, std::min(kBandRows, size.height - first));
  }
}

void check(std::size_t result, const char* doing) {
  if (ZSTD_isError(result)) throw MediaError(std::string(doing) + ": " + ZSTD_getErrorName(result));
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

std::span<const std::uint8_t> JournalCodec::compress(const AVFrame& picture) {
  check(ZSTD_CCtx_reset(compressor_, ZSTD_reset_session_only), "cannot compress a frame");
  check(ZSTD_CCtx_setParameter(compressor_, ZSTD_c_compressionLevel, kLevel), "cannot compress a frame");
  residuals_.resize(static_cast<std::size_t>(picture.width) * kBandRows);
  if (compressed_.empty()) compressed_.resize(1 << 20);
  ZSTD_outBuffer out{compressed_.data(), compressed_.size(), 0};
  // Grows the output as the compressed bytes need it: a smooth picture takes
  // a few kilobytes, a noisy one megabytes.
  const auto feed = [&](const void* bytes, std::size_t size, ZSTD_EndDirective directive) {
    ZSTD_inBuffer in{bytes, size, 0};
    for (;;) {
      if (out.pos == out.size) {
        compressed_.resize(compressed_.size() * 2);
        out.dst = compressed_.data();
        out.size = compressed_.size();
      }
      const std::size_t left = ZSTD_compressStream2(compressor_, &out, &in, directive);
      check(left, "cannot compress a frame");
      const bool done = directive == ZSTD_e_end ? left == 0 : in.pos == in.size;
      if (done) return;
    }
  };
  forEachBand(picture, [&](int plane, Plane size, int first, int rows) {
    const int stride = picture.linesize[plane];
    for (int y = first; y < first + rows; ++y) {
      const std::uint8_t* row = picture.data[plane] + static_cast<std::ptrdiff_t>(y) * stride;
      encodeRow(row, y == 0 ? nullptr : row - stride, size.width,
                residuals_.data() + static_cast<std::ptrdiff_t>(y - first) * size.width);
    }
    feed(residuals_.data(), static_cast<std::size_t>(size.width) * rows, ZSTD_e_continue);
  });
  feed(nullptr, 0, ZSTD_e_end);
  return {compressed_.data(), out.pos};
}

void JournalCodec::decompress(const std::uint8_t* bytes, std::size_t size, AVFrame& picture) {
  check(ZSTD_DCtx_reset(decompressor_, ZSTD_reset_session_only), "a journaled frame cannot be decompressed");
  residuals_.resize(static_cast<std::size_t>(picture.width) * kBandRows);
  ZSTD_inBuffer in{bytes, size, 0};
  std::size_t frameLeft = 1;  // 0 once the compressed frame is complete
  forEachBand(picture, [&](int plane, Plane planeSize, int first, int rows) {
    ZSTD_outBuffer out{residuals_.data(), static_cast<std::size_t>(planeSize.width) * rows, 0};
    while (out.pos < out.size) {
      if (frameLeft == 0) throw MediaError("a journaled frame ends before its picture does");
      frameLeft = ZSTD_decompressStream(decompressor_, &out, &in);
      check(frameLeft, "a journaled frame cannot be decompressed");
      if (out.pos < out.size && in.pos == in.size) throw MediaError("a journaled frame is cut short");
    }
    const int stride = picture.linesize[plane];
    for (int y = first; y < first + rows; ++y) {
      std::uint8_t* row = picture.data[plane] + static_cast<std::ptrdiff_t>(y) * stride;
      decodeRow(residuals_.data() + static_cast<std::ptrdiff_t>(y - first) * planeSize.width,
                y == 0 ? nullptr : row - stride, planeSize.width, row);
    }
  });
  // The frame's end: nothing more to decode, nothing left over.
  std::uint8_t extra = 0;
  ZSTD_outBuffer beyond{&extra, 1, 0};
  if (frameLeft != 0) {
    frameLeft = ZSTD_decompressStream(decompressor_, &beyond, &in);
    check(frameLeft, "a journaled frame cannot be decompressed");
  }
  if (frameLeft != 0 || beyond.pos != 0 || in.pos != in.size)
    throw MediaError("a journaled frame does not end where its picture does");
}

}  // namespace tempello::media
