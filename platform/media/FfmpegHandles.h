#pragma once

// Owning handles for the libav* objects this folder uses, and error text.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace tempello::media {

struct InputFormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

// Opens a movie for reading and reads its stream parameters; null on failure,
// with the reason in `error` when given.
InputFormat openInput(const std::string& file, std::string* error = nullptr);

// "Invalid data found when processing input" for an AVERROR code.
std::string avErrorText(int code);

// Sends libav* messages of error level to the console through logLine, and
// nothing below it. Called by every entry point of this folder; idempotent.
void routeLibavLogging();

}  // namespace tempello::media
