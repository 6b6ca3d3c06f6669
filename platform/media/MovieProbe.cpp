/*
 * Reads a movie's properties and decodes single frames to images. probeMovie() takes the codec,
 * colour and rotation fields from the opened stream, then walks the packets without decoding them
 * to count frames and collect their times. decodeFrame() opens the file anew, pulls frames through
 * decodeNextFrame() from the start up to the wanted one, and converts that with toImage(). Both
 * work on the video stream libav ranks best and return an empty result when the file or stream
 * cannot be opened.
 */
#include "platform/media/MovieProbe.h"

#include "platform/media/FfmpegHandles.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace tempello::media {

namespace {

std::string tagText(std::uint32_t tag) {
  char text[AV_FOURCC_MAX_STRING_SIZE] = {};
  av_fourcc_make_string(text, tag);
  return text;
}

// The libav name functions return null for values they do not know, and a std::string cannot be
// built from null.
std::string nameOr(const char* name, const char* fallback) { return name ? name : fallback; }

// libav gives counterclockwise degrees. The sign is flipped and the result kept above -180 and up
// to 180: -90 becomes 90, while 180 becomes -180 and then 180 again. No matrix, or one without a
// usable angle (NaN), counts as unrotated.
double clockwiseRotation(const AVStream& stream) {
  const auto* matrix =
      reinterpret_cast<const int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) return 0;
  const double counterclockwise = av_display_rotation_get(matrix);
  if (std::isnan(counterclockwise)) return 0;
  double clockwise = -std::round(counterclockwise);
  if (clockwise <= -180) clockwise += 360;
  return clockwise == 0 ? 0 : clockwise;  // no "-0"
}

std::optional<std::chrono::system_clock::time_point> creationTime(const AVFormatContext& input) {
  const AVDictionaryEntry* entry = av_dict_get(input.metadata, "creation_time", nullptr, 0);
  std::int64_t microseconds = 0;
  // With 0 as its last argument av_parse_time reads a date rather than a duration, and gives
  // microseconds since the Unix epoch.
  if (!entry || av_parse_time(&microseconds, entry->value, 0) < 0) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::microseconds(microseconds));
}

}  // namespace

std::optional<MovieInfo> probeMovie(const std::filesystem::path& file) {
  InputFormat input = openInput(file.string());
  if (!input) return std::nullopt;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return std::nullopt;
  const AVStream& stream = *input->streams[index];
  const AVCodecParameters& parameters = *stream.codecpar;

  MovieInfo info;
  info.codecName = avcodec_get_name(parameters.codec_id);
  info.codecTag = tagText(parameters.codec_tag);
  info.formatName = input->iformat->name;
  info.width = parameters.width;
  info.height = parameters.height;
  info.rotationDegrees = clockwiseRotation(stream);
  info.colorMatrix = nameOr(av_color_space_name(parameters.color_space), "unknown");
  info.colorRange = nameOr(av_color_range_name(parameters.color_range), "unknown");
  info.colorPrimaries = nameOr(av_color_primaries_name(parameters.color_primaries), "unknown");
  info.colorTransfer = nameOr(av_color_transfer_name(parameters.color_trc), "unknown");
  info.creationTime = creationTime(*input);

  Packet packet(av_packet_alloc());
  double end = 0;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) {
      // One packet counts as one frame. A packet without a time is counted too, so frameTimes can
      // hold fewer entries than frameCount.
      ++info.frameCount;
      if (packet->pts != AV_NOPTS_VALUE) {
        const double time = static_cast<double>(packet->pts) * av_q2d(stream.time_base);
        info.frameTimes.push_back(time);
        // Keeps the latest end seen, not the last packet's: packets come in decoding order, such
        // as times 0, 3, 1, 2, which is also why the times are sorted after the loop.
        end = std::max(end, time + static_cast<double>(packet->duration) * av_q2d(stream.time_base));
      }
    }
    av_packet_unref(packet.get());
  }
  std::sort(info.frameTimes.begin(), info.frameTimes.end());
  // The stream's own duration wins, and the end found from the packets stands in when it has none.
  // With a time base of 1/600, a duration of 1500 is 2.5 seconds.
  if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE) {
    info.durationSeconds = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  } else {
    info.durationSeconds = end;
  }
  return info;
}

namespace {

CodecContext openDecoder(const AVStream& stream) {
  const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!decoder) return nullptr;
  CodecContext context(avcodec_alloc_context3(decoder));
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  if (avcodec_open2(context.get(), decoder, nullptr) < 0) return nullptr;
  return context;
}

// The next decoded frame, feeding packets of the stream as needed; null at the
// end or on an error.
Frame decodeNextFrame(AVFormatContext& input, AVCodecContext& decoder, int streamIndex) {
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  for (;;) {
    const int received = avcodec_receive_frame(&decoder, frame.get());
    if (received == 0) return frame;
    // EAGAIN asks for more input; the end of the stream and real errors both leave here with null.
    if (received != AVERROR(EAGAIN)) return nullptr;
    const int read = av_read_frame(&input, packet.get());
    if (read < 0) {
      // After this null packet the receive calls return the held frames one by one, then end of
      // file, which ends the loop above.
      avcodec_send_packet(&decoder, nullptr);  // drain what the decoder holds
      continue;
    }
    if (packet->stream_index == streamIndex) avcodec_send_packet(&decoder, packet.get());
    av_packet_unref(packet.get());
  }
}

// Converts with the frame's own matrix and range so that colours come out as encoded.
QImage toImage(const AVFrame& frame) {
  Scaler scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                               frame.height, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                               nullptr, nullptr, nullptr));
  if (!scaler) return {};
  // Only a range marked as full counts as full; an unmarked frame is treated as limited.
  const int sourceRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  // The output is full range. The last three values leave brightness, contrast and saturation
  // unchanged, 1 << 16 being 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(frame.colorspace), sourceRange,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  QImage image(frame.width, frame.height, QImage::Format_RGB32);  // B, G, R, A bytes in memory
  if (image.isNull()) return {};
  uint8_t* destination[4] = {image.bits(), nullptr, nullptr, nullptr};
  const int destinationStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, destination, destinationStride) !=
      frame.height) {
    return {};
  }
  return image;
}

}  // namespace

QImage decodeFirstFrame(const std::filesystem::path& file) { return decodeFrame(file, 0); }

// Number 0 is the first frame; number 2 decodes three and keeps the last. There is no seeking, so
// the cost grows with the number. The loop stops early when decoding yields no more frames, and
// the result is then an empty image.
QImage decodeFrame(const std::filesystem::path& file, std::int64_t number) {
  InputFormat input = openInput(file.string());
  if (!input) return {};
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return {};
  CodecContext decoder = openDecoder(*input->streams[index]);
  if (!decoder) return {};
  Frame frame = decodeNextFrame(*input, *decoder, index);
  for (std::int64_t n = 0; n < number && frame; ++n) frame = decodeNextFrame(*input, *decoder, index);
  return frame ? toImage(*frame) : QImage();
}

}  // namespace tempello::media
