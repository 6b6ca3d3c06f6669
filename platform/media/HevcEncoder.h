#pragma once

#include "platform/media/EncoderQuality.h"
#include "platform/media/FfmpegHandles.h"

#include <cstdint>
#include <functional>

namespace tempello::media {

// libx265 through libavcodec: takes BT.709 limited-range 4:2:0 pictures of
// the movie's size (PictureConverter) and hands out the compressed packets
// with times in frames (time base 1 / fps). Tuned so that no frame waits
// inside: no lookahead, no B-frames and one frame encoded at a time, so a
// frame's packet comes out of the encode() call that took it. Failures throw
// MediaError.
class HevcEncoder {
 public:
  using PacketSink = std::function<void(AVPacket&)>;

  // The parameter sets go into the codec parameters rather than into the
  // stream, as QuickTime wants them.
  HevcEncoder(int width, int height, int framesPerSecond, const EncoderTuning& tuning);

  // The stream parameters a muxer needs (size, tags, parameter sets).
  void copyParametersTo(AVCodecParameters& parameters) const;
  AVRational timeBase() const;

  void encode(AVFrame& picture, std::int64_t frameIndex, const PacketSink& sink);
  // Hands out whatever the encoder still holds; no frames may follow.
  void drain(const PacketSink& sink);

 private:
  void receivePackets(const PacketSink& sink);

  CodecContext codec_;
  Packet packet_;
};

}  // namespace tempello::media
