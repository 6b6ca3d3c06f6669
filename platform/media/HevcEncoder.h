#pragma once

#include "platform/imaging/PixelBuffer.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MovieWriter.h"

#include <cstdint>
#include <functional>

namespace tempello::media {

// libx265 through libavcodec: takes BGRA buffers of any size, scales them to
// the movie's size while converting to BT.709 limited-range 4:2:0, and hands
// out the compressed packets with times in frames (time base 1 / fps).
// Failures throw MediaError.
class HevcEncoder {
 public:
  using PacketSink = std::function<void(AVPacket&)>;

  // `globalHeader`: the parameter sets go into the codec parameters rather
  // than into the stream, as QuickTime wants them.
  HevcEncoder(const MovieSettings& settings, bool globalHeader);

  // The stream parameters a muxer needs (size, tags, parameter sets).
  void copyParametersTo(AVCodecParameters& parameters) const;
  AVRational timeBase() const;

  void encode(const imaging::PixelBuffer& buffer, std::int64_t frameIndex, const PacketSink& sink);
  // Whether frames went in whose packets have not come out yet.
  bool holdsFrames() const { return framesInside_ > 0; }
  // Hands out the packets the encoder still holds and starts a new coded
  // sequence (the next frame is a key frame) with the same parameter sets.
  void flush(const PacketSink& sink);
  // Hands out the packets the encoder still holds; no frames may follow.
  void drain(const PacketSink& sink);

 private:
  void convert(const imaging::PixelBuffer& buffer);
  void receivePackets(const PacketSink& sink);

  const MovieSettings settings_;
  const bool globalHeader_;
  CodecContext codec_;
  int framesInside_ = 0;
  Frame picture_;
  Packet packet_;
  Scaler scaler_;
  int scalerSourceWidth_ = 0;
  int scalerSourceHeight_ = 0;
};

}  // namespace tempello::media
