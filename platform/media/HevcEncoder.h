#pragma once

#include "platform/imaging/PixelBuffer.h"
#include "platform/media/FfmpegHandles.h"

#include <cstdint>
#include <functional>

namespace tempello::media {

struct MovieSettings;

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
  // Hands out the packets the encoder still holds; no frames may follow.
  void drain(const PacketSink& sink);

 private:
  void convert(const imaging::PixelBuffer& buffer);
  void receivePackets(const PacketSink& sink);

  CodecContext codec_;
  Frame picture_;
  Packet packet_;
  Scaler scaler_;
  int scalerSourceWidth_ = 0;
  int scalerSourceHeight_ = 0;
};

}  // namespace tempello::media
