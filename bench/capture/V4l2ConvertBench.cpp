// v4l2_convert_bench: what turning one V4L2 camera frame into a BGRA picture
// costs, per camera format, with and without scaling and a quarter turn,
// beside the bytes it reads and writes (bytes_per_second counts both; in_MB
// and out_MB give each). Built with -DTEMPELLO_BUILD_BENCH=ON:
//   ninja -C build v4l2_convert_bench
//   build/bin/v4l2_convert_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "platform/capture/v4l2/V4l2FrameConverter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tempello::capture::v4l2::bench {
namespace {

// A smooth colourful picture, so that JPEG frames have a realistic size.
imaging::PixelBufferPtr drawPicture(int width, int height) {
  auto picture = imaging::PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = picture->row(y);
    for (int x = 0; x < width; ++x, pixel += 4) {
      pixel[0] = static_cast<std::uint8_t>(127.5 + 127.5 * std::cos(0.011 * x));
      pixel[1] = static_cast<std::uint8_t>(127.5 + 127.5 * std::cos(0.017 * y));
      pixel[2] = static_cast<std::uint8_t>(127.5 + 127.5 * std::cos(0.007 * (x + y)));
      pixel[3] = 255;
    }
  }
  return picture;
}

// The picture in `format`, planes packed one after the other without padding,
// as a camera reporting bytesperline = the least sends it.
std::vector<std::uint8_t> rawFrame(const imaging::PixelBuffer& picture, AVPixelFormat format) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(av_image_get_buffer_size(format, width, height, 1)));
  std::uint8_t* planes[4] = {};
  int strides[4] = {};
  av_image_fill_arrays(planes, strides, frame.data(), format, width, height, 1);
  SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, format, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
  const std::uint8_t* source[4] = {picture.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(picture.bytesPerRow()), 0, 0, 0};
  sws_scale(scaler, source, sourceStride, 0, height, planes, strides);
  sws_freeContext(scaler);
  return frame;
}

// The picture as one 4:2:2 MJPEG frame, at a webcam's usual quality.
std::vector<std::uint8_t> jpegFrame(const imaging::PixelBuffer& picture) {
  std::vector<std::uint8_t> planar = rawFrame(picture, AV_PIX_FMT_YUV422P);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = picture.width();
  encoder->height = picture.height();
  encoder->pix_fmt = AV_PIX_FMT_YUVJ422P;
  encoder->time_base = {1, 30};
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  encoder->global_quality = FF_QP2LAMBDA * 4;
  std::vector<std::uint8_t> jpeg;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(encoder, codec, nullptr) == 0) {
    frame->format = AV_PIX_FMT_YUVJ422P;
    frame->width = picture.width();
    frame->height = picture.height();
    frame->quality = encoder->global_quality;
    av_image_fill_arrays(frame->data, frame->linesize, planar.data(), AV_PIX_FMT_YUV422P, picture.width(),
                         picture.height(), 1);
    if (avcodec_send_frame(encoder, frame) == 0 && avcodec_receive_packet(encoder, packet) == 0) {
      jpeg.assign(packet->data, packet->data + packet->size);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  return jpeg;
}

struct Format {
  std::uint32_t fourcc;
  AVPixelFormat layout;  // AV_PIX_FMT_NONE: MJPEG
  int bytesPerPixel;     // of the first plane
};

const Format kYuyv{V4L2_PIX_FMT_YUYV, AV_PIX_FMT_YUYV422, 2};
const Format kNv12{V4L2_PIX_FMT_NV12, AV_PIX_FMT_NV12, 1};
const Format kRgb{V4L2_PIX_FMT_RGB24, AV_PIX_FMT_RGB24, 3};
const Format kMjpeg{V4L2_PIX_FMT_MJPEG, AV_PIX_FMT_NONE, 0};

// Args: source width, height; scaled width, height (0: unscaled); quarter turns.
void convertFrame(benchmark::State& state, Format format) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  ConversionOptions options;
  if (state.range(2) != 0) options.scaledSize = Dimensions{static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
  options.quarterTurns = static_cast<int>(state.range(4));

  const auto picture = drawPicture(width, height);
  const std::vector<std::uint8_t> frame =
      format.layout == AV_PIX_FMT_NONE ? jpegFrame(*picture) : rawFrame(*picture, format.layout);
  auto created = FrameConverter::create(
      {format.fourcc, width, height, static_cast<std::size_t>(width) * format.bytesPerPixel}, options);
  if (auto* error = std::get_if<std::string>(&created)) {
    state.SkipWithError(error->c_str());
    return;
  }
  FrameConverter& converter = *std::get<std::unique_ptr<FrameConverter>>(created);
  auto out = imaging::PixelBuffer::create(converter.outputWidth(), converter.outputHeight());
  std::string error;
  // Once before timing: the output's pages and the converter's scratch exist in a running stream.
  if (frame.empty() || !converter.convert(frame.data(), frame.size(), *out, error)) {
    state.SkipWithError(error.empty() ? "no frame to convert" : error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!converter.convert(frame.data(), frame.size(), *out, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out->data());
  }
  const auto written = static_cast<std::int64_t>(out->width()) * out->height() * 4;
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(frame.size()) + written));
  state.counters["in_MB"] = static_cast<double>(frame.size()) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}

// With --benchmark_repetitions, "min" is the run least disturbed by whatever
// else the machine runs.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1920, 1080, 0, 0, 0})       // as delivered
      ->Args({1920, 1080, 1280, 720, 0})     // scaled down
      ->Args({1920, 1080, 0, 0, 1})          // a sideways sensor made upright
      ->Args({1920, 1080, 1280, 720, 1})     // both
      ->Args({640, 480, 0, 0, 0});           // a small webcam mode
  benchmark->ArgNames({"w", "h", "to_w", "to_h", "turns"});
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
}

BENCHMARK_CAPTURE(convertFrame, YUYV, kYuyv)->Apply(sizes);
BENCHMARK_CAPTURE(convertFrame, NV12, kNv12)->Apply(sizes);
BENCHMARK_CAPTURE(convertFrame, RGB3, kRgb)->Apply(sizes);
BENCHMARK_CAPTURE(convertFrame, MJPG, kMjpeg)->Apply(sizes);

}  // namespace
}  // namespace tempello::capture::v4l2::bench

BENCHMARK_MAIN();
