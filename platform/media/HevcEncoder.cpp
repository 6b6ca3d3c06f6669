#include "platform/media/HevcEncoder.h"

#include "platform/media/MediaError.h"

#include <algorithm>

namespace tempello::media {

namespace {

void check(int result, const char* what) {
  if (result < 0) throw MediaError(std::string(what) + ": " + avErrorText(result));
}

CodecContext openCodec(const MovieSettings& settings, bool globalHeader) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
  if (!codec) throw MediaError("the HEVC encoder libx265 is not available");
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) throw MediaError("out of memory for the HEVC encoder");
  context->width = settings.width;
  context->height = settings.height;
  context->time_base = AVRational{1, settings.framesPerSecond};
  context->framerate = AVRational{settings.framesPerSecond, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->color_range = AVCOL_RANGE_MPEG;
  context->colorspace = AVCOL_SPC_BT709;
  context->color_primaries = AVCOL_PRI_BT709;
  context->color_trc = AVCOL_TRC_BT709;
  if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", settings.encoderPreset.c_str(), 0);
  // No lookahead and no B-frames, so that frames leave the encoder right
  // after they are encoded and an interrupted recording loses only its last
  // seconds. Two frames in flight keep both cores busy (a quarter more frames
  // a second than one) at the cost of holding back one frame, which
  // MovieWriter flushes out when no next frame comes.
  av_dict_set(&options, "tune", "zerolatency", 0);
  av_dict_set(&options, "x265-params", "log-level=error:frame-threads=2", 0);
  const int opened = avcodec_open2(context.get(), codec, &options);
  av_dict_free(&options);
  check(opened, "cannot open the HEVC encoder");
  return context;
}

}  // namespace

HevcEncoder::HevcEncoder(const MovieSettings& settings, bool globalHeader)
    : settings_(settings),
      globalHeader_(globalHeader),
      codec_(openCodec(settings, globalHeader)),
      picture_(av_frame_alloc()),
      packet_(av_packet_alloc()) {
  if (!picture_ || !packet_) throw MediaError("out of memory for the HEVC encoder");
  picture_->format = codec_->pix_fmt;
  picture_->width = codec_->width;
  picture_->height = codec_->height;
  picture_->color_range = codec_->color_range;
  picture_->colorspace = codec_->colorspace;
  picture_->color_primaries = codec_->color_primaries;
  picture_->color_trc = codec_->color_trc;
  check(av_frame_get_buffer(picture_.get(), 0), "cannot allocate a picture");
}

void HevcEncoder::copyParametersTo(AVCodecParameters& parameters) const {
  check(avcodec_parameters_from_context(&parameters, codec_.get()), "cannot describe the HEVC stream");
}

AVRational HevcEncoder::timeBase() const { return codec_->time_base; }

void HevcEncoder::encode(const imaging::PixelBuffer& buffer, std::int64_t frameIndex, const PacketSink& sink) {
  // The encoder may still hold a reference to the last picture's memory.
  check(av_frame_make_writable(picture_.get()), "cannot allocate a picture");
  convert(buffer);
  picture_->pts = frameIndex;
  check(avcodec_send_frame(codec_.get(), picture_.get()), "cannot encode a frame");
  ++framesInside_;
  receivePackets(sink);
}

void HevcEncoder::flush(const PacketSink& sink) {
  drain(sink);
  CodecContext next = openCodec(settings_, globalHeader_);
  // The file's track holds the parameter sets of the first sequence.
  const bool sameParameterSets =
      next->extradata_size == codec_->extradata_size &&
      std::equal(next->extradata, next->extradata + next->extradata_size, codec_->extradata);
  if (!sameParameterSets) throw MediaError("the HEVC encoder changed its parameter sets");
  codec_ = std::move(next);
}

void HevcEncoder::drain(const PacketSink& sink) {
  check(avcodec_send_frame(codec_.get(), nullptr), "cannot end the HEVC stream");
  receivePackets(sink);
  framesInside_ = 0;
}

void HevcEncoder::convert(const imaging::PixelBuffer& buffer) {
  if (!scaler_ || scalerSourceWidth_ != buffer.width() || scalerSourceHeight_ != buffer.height()) {
    scaler_.reset(sws_getContext(buffer.width(), buffer.height(), AV_PIX_FMT_BGRA, codec_->width, codec_->height,
                                 AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) throw MediaError("cannot convert a " + std::to_string(buffer.width()) + " x " +
                                   std::to_string(buffer.height()) + " picture");
    // Full-range RGB in, BT.709 limited-range YUV out.
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    scalerSourceWidth_ = buffer.width();
    scalerSourceHeight_ = buffer.height();
  }
  const uint8_t* source[4] = {buffer.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(buffer.bytesPerRow()), 0, 0, 0};
  sws_scale(scaler_.get(), source, sourceStride, 0, buffer.height(), picture_->data, picture_->linesize);
}

void HevcEncoder::receivePackets(const PacketSink& sink) {
  for (;;) {
    const int received = avcodec_receive_packet(codec_.get(), packet_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    check(received, "cannot encode a frame");
    if (packet_->duration == 0) packet_->duration = 1;
    --framesInside_;
    sink(*packet_);
    av_packet_unref(packet_.get());
  }
}

}  // namespace tempello::media
