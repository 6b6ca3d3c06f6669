/*
 * Opens libx265 through libavcodec and turns pictures into packets for a caller's sink. encode()
 * and drain() both send to the codec and then empty it through receivePackets(), which reuses the
 * one packet_. drain() comes last, after the final encode().
 */
#include "platform/media/HevcEncoder.h"

#include "platform/media/MediaError.h"

#include <string>

namespace tempello::media {

namespace {

void check(int result, const char* what) {
  if (result < 0) throw MediaError(std::string(what) + ": " + avErrorText(result));
}

CodecContext openCodec(int width, int height, int framesPerSecond, const EncoderTuning& tuning) {
  routeLibavLogging();
  const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
  if (!codec) throw MediaError("the HEVC encoder libx265 is not available");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw MediaError("out of memory for the HEVC encoder");
  context->width = width;
  context->height = height;
  context->time_base = AVRational{1, framesPerSecond};
  context->framerate = AVRational{framesPerSecond, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->color_range = AVCOL_RANGE_MPEG;
  context->colorspace = AVCOL_SPC_BT709;
  context->color_primaries = AVCOL_PRI_BT709;
  context->color_trc = AVCOL_TRC_BT709;
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", tuning.preset.c_str(), 0);
  av_dict_set(&options, "crf", std::to_string(tuning.crf).c_str(), 0);
  // zerolatency: no lookahead, no B-frames. One frame thread: the frame's
  // rows still run on every core (wavefronts), and its packet leaves with
  // it instead of waiting for the next frame.
  av_dict_set(&options, "tune", "zerolatency", 0);
  av_dict_set(&options, "x265-params", "log-level=error:frame-threads=1", 0);
  const int opened = avcodec_open2(context.get(), codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed here before
  // check() can throw.
  av_dict_free(&options);
  check(opened, "cannot open the HEVC encoder");
  return context;
}

}  // namespace

HevcEncoder::HevcEncoder(int width, int height, int framesPerSecond, const EncoderTuning& tuning)
    : codec_(openCodec(width, height, framesPerSecond, tuning)), packet_(av_packet_alloc()) {
  if (!packet_) throw MediaError("out of memory for the HEVC encoder");
}

void HevcEncoder::copyParametersTo(AVCodecParameters& parameters) const {
  check(avcodec_parameters_from_context(&parameters, codec_.get()), "cannot describe the HEVC stream");
}

AVRational HevcEncoder::timeBase() const { return codec_->time_base; }

void HevcEncoder::encode(AVFrame& picture, std::int64_t frameIndex, const PacketSink& sink) {
  // Times count in frames: at 25 fps, index 50 stands for 2 seconds.
  picture.pts = frameIndex;
  check(avcodec_send_frame(codec_.get(), &picture), "cannot encode a frame");
  receivePackets(sink);
}

void HevcEncoder::drain(const PacketSink& sink) {
  // A null frame is libavcodec's signal for the end of the stream; after it the codec accepts no
  // more frames.
  check(avcodec_send_frame(codec_.get(), nullptr), "cannot end the HEVC stream");
  receivePackets(sink);
}

void HevcEncoder::receivePackets(const PacketSink& sink) {
  for (;;) {
    const int received = avcodec_receive_packet(codec_.get(), packet_.get());
    // EAGAIN means the codec wants another frame first, EOF that draining is complete. Neither is
    // a failure, so both return before check() would throw on their negative values.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    check(received, "cannot encode a frame");
    // One tick of the time base is one frame, so a missing duration becomes 1.
    if (packet_->duration == 0) packet_->duration = 1;
    // The sink must use or reference the packet's data during this call, as it is unreferenced
    // right after.
    sink(*packet_);
    av_packet_unref(packet_.get());
  }
}

}  // namespace tempello::media
