#include "platform/capture/sim/VideoFileScene.h"

#include "platform/media/FfmpegHandles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace tempello::capture {

namespace {

// What the scene file is when it is a folder, a named pipe, a device or a
// socket, for the message; none otherwise (a regular file, a name that is not
// there or cannot be looked at: opening it says so). Looked at without opening
// it: opening a named pipe waits for a writer, a device may never end.
std::optional<std::string> notAFileKind(const std::filesystem::path& file) {
  std::error_code error;
  switch (std::filesystem::status(file, error).type()) {
    case std::filesystem::file_type::directory:
      return "a folder";
    case std::filesystem::file_type::fifo:
      return "a named pipe (FIFO)";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
      return "a device";
    case std::filesystem::file_type::socket:
      return "a socket";
    default:
      return std::nullopt;
  }
}

// Marks on `picture` the centred part that has the aspect of a `width` × `height`
// frame, so that scaling that part fills the frame without stretching. Pixels
// that are not square (the file's sample aspect) count at their shown width. The
// left and top edges stay on the chroma grid so the colour planes are cut where
// the brightness plane is.
void markCentredCrop(AVFrame& picture, int width, int height) {
  const AVRational sampleAspect = picture.sample_aspect_ratio;
  const double pixelWidth = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
  const double shownAspect = picture.width * pixelWidth / picture.height;
  const double frameAspect = static_cast<double>(width) / height;
  int keptWidth = picture.width;
  int keptHeight = picture.height;
  if (shownAspect > frameAspect) {
    keptWidth = std::clamp(static_cast<int>(std::lround(picture.height * frameAspect / pixelWidth)), 1, picture.width);
  } else {
    keptHeight = std::clamp(static_cast<int>(std::lround(picture.width * pixelWidth / frameAspect)), 1, picture.height);
  }
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  const int alignX = format != nullptr ? 1 << format->log2_chroma_w : 1;
  const int alignY = format != nullptr ? 1 << format->log2_chroma_h : 1;
  const int left = (picture.width - keptWidth) / 2 / alignX * alignX;
  const int top = (picture.height - keptHeight) / 2 / alignY * alignY;
  picture.crop_left = static_cast<std::size_t>(left);
  picture.crop_right = static_cast<std::size_t>(picture.width - keptWidth - left);
  picture.crop_top = static_cast<std::size_t>(top);
  picture.crop_bottom = static_cast<std::size_t>(picture.height - keptHeight - top);
}

}  // namespace

struct VideoFileScene::Decoder {
  media::InputFormat format;
  media::CodecContext codec;
  media::Frame frame{av_frame_alloc()};
  media::Frame cropped{av_frame_alloc()};  // a view of `frame`'s centred part
  media::Packet packet{av_packet_alloc()};
  media::Scaler scaler;
  int stream = -1;
  double frameSeconds = 1.0 / 30;  // how long each frame of the file lasts
  double shownUntil = -1;          // scene time up to which the current frame is shown

  // Decodes the next frame, starting over at the end of the file.
  bool decodeNext() {
    for (int attempts = 0; attempts < 2; ++attempts) {
      for (;;) {
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0) return true;
        if (received == AVERROR_EOF) break;
        if (received != AVERROR(EAGAIN)) return false;
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
          avcodec_send_packet(codec.get(), nullptr);  // drain the decoder
          continue;
        }
        if (packet->stream_index == stream) avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
      }
      av_seek_frame(format.get(), stream, 0, AVSEEK_FLAG_BACKWARD);
      avcodec_flush_buffers(codec.get());
    }
    return false;
  }
};

VideoFileScene::VideoFileScene(const std::filesystem::path& file) : decoder_(std::make_unique<Decoder>()) {
  if (const auto kind = notAFileKind(file)) {
    throw std::runtime_error("cannot replay " + file.string() + " as the scene video: it is " + *kind +
                             ", not a video file");
  }
  std::string error;
  decoder_->format = media::openInput(file.string(), &error);
  if (decoder_->format == nullptr) throw std::runtime_error("cannot open the scene video " + file.string() + ": " + error);
  AVFormatContext* format = decoder_->format.get();
  const AVCodec* codec = nullptr;
  decoder_->stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (decoder_->stream < 0 || codec == nullptr) throw std::runtime_error(file.string() + " has no video to replay");
  const AVStream* stream = format->streams[decoder_->stream];
  decoder_->codec.reset(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(decoder_->codec.get(), stream->codecpar);
  if (avcodec_open2(decoder_->codec.get(), codec, nullptr) < 0) {
    throw std::runtime_error("cannot decode the video of " + file.string());
  }
  const AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
  if (rate.num > 0 && rate.den > 0) decoder_->frameSeconds = av_q2d(av_inv_q(rate));
  if (!decoder_->decodeNext()) throw std::runtime_error(file.string() + " has no frame that can be decoded");
  decoder_->shownUntil = decoder_->frameSeconds;
}

VideoFileScene::~VideoFileScene() = default;

bool VideoFileScene::render(double seconds, imaging::PixelBuffer& frame) {
  Decoder& d = *decoder_;
  while (seconds >= d.shownUntil) {
    if (!d.decodeNext()) return false;
    d.shownUntil += d.frameSeconds;
  }
  av_frame_unref(d.cropped.get());
  if (av_frame_ref(d.cropped.get(), d.frame.get()) < 0) return false;
  AVFrame* source = d.cropped.get();
  markCentredCrop(*source, frame.width(), frame.height());
  if (av_frame_apply_cropping(source, AV_FRAME_CROP_UNALIGNED) < 0) return false;
  d.scaler.reset(sws_getCachedContext(d.scaler.release(), source->width, source->height,
                                      static_cast<AVPixelFormat>(source->format), frame.width(), frame.height(),
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (d.scaler == nullptr) return false;
  std::uint8_t* destination[4] = {frame.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(frame.bytesPerRow()), 0, 0, 0};
  sws_scale(d.scaler.get(), source->data, source->linesize, 0, source->height, destination, strides);
  return true;
}

}  // namespace tempello::capture
