#pragma once

#include "platform/media/FfmpegHandles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

namespace tempello::media {

// Lossless compression of the encoder's 4:2:0 pictures for the frame journal:
// each plane is predicted from its neighbours (the median edge predictor:
// left, above and above-left), and the residuals, small wherever the picture
// is smooth, are compressed with Zstandard at its fastest level. A picture
// comes back bit for bit. A dusk sky shrinks about tenfold; sensor noise
// leaves about half.
//
// Errors: MediaError (this folder's policy, MediaError.h).
class JournalCodec {
 public:
  // The most of a raw picture a compressed one is expected to take: the share
  // measured on a landscape with sensor noise (bench/media), with room to spare.
  static constexpr double kLargestShare = 0.75;

  JournalCodec();
  ~JournalCodec();
  JournalCodec(const JournalCodec&) = delete;
  JournalCodec& operator=(const JournalCodec&) = delete;

  // The picture compressed; the bytes stay valid until the next call.
  std::span<const std::uint8_t> compress(const AVFrame& picture);
  // Fills `picture` (of the compressed picture's size) from `size` bytes that
  // compress() made; throws MediaError when they are not such bytes.
  void decompress(const std::uint8_t* bytes, std::size_t size, AVFrame& picture);

 private:
  ZSTD_CCtx_s* compressor_;
  ZSTD_DCtx_s* decompressor_;
  std::vector<std::uint8_t> residuals_;   // one band of rows
  std::vector<std::uint8_t> compressed_;  // grows to the largest picture's bytes
};

}  // namespace tempello::media
