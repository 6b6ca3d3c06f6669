#include "platform/capture/v4l2/V4l2FrameConverter.h"

#include "platform/media/FfmpegHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <linux/videodev2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tempello::capture::v4l2 {

namespace {

constexpr int kMaxSide = 1 << 15;  // as PixelBuffer

// Where the planes of an uncompressed V4L2 frame lie in its buffer.
enum class Planes { packed, yuv420, yvu420, semiPlanar420 };

struct RawLayout {
  AVPixelFormat format;
  Planes planes;
};

// The uncompressed fourccs and how libswscale names them. The 32-bit RGB forms
// all read as "no alpha": a camera's frame is opaque.
std::optional<RawLayout> rawLayoutOf(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV: return RawLayout{AV_PIX_FMT_YUYV422, Planes::packed};
    case V4L2_PIX_FMT_UYVY: return RawLayout{AV_PIX_FMT_UYVY422, Planes::packed};
    case V4L2_PIX_FMT_NV12: return RawLayout{AV_PIX_FMT_NV12, Planes::semiPlanar420};
    case V4L2_PIX_FMT_NV21: return RawLayout{AV_PIX_FMT_NV21, Planes::semiPlanar420};
    case V4L2_PIX_FMT_YUV420: return RawLayout{AV_PIX_FMT_YUV420P, Planes::yuv420};
    case V4L2_PIX_FMT_YVU420: return RawLayout{AV_PIX_FMT_YUV420P, Planes::yvu420};
    case V4L2_PIX_FMT_RGB24: return RawLayout{AV_PIX_FMT_RGB24, Planes::packed};
    case V4L2_PIX_FMT_BGR24: return RawLayout{AV_PIX_FMT_BGR24, Planes::packed};
    case V4L2_PIX_FMT_GREY: return RawLayout{AV_PIX_FMT_GRAY8, Planes::packed};
    // Bytes B, G, R, A/X in memory.
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_BGR32: return RawLayout{AV_PIX_FMT_BGR0, Planes::packed};
    // A/X, B, G, R
    case V4L2_PIX_FMT_BGRA32:
    case V4L2_PIX_FMT_BGRX32: return RawLayout{AV_PIX_FMT_0BGR, Planes::packed};
    // R, G, B, A/X
    case V4L2_PIX_FMT_RGBA32:
    case V4L2_PIX_FMT_RGBX32: return RawLayout{AV_PIX_FMT_RGB0, Planes::packed};
    // A/X, R, G, B
    case V4L2_PIX_FMT_ARGB32:
    case V4L2_PIX_FMT_XRGB32:
    case V4L2_PIX_FMT_RGB32: return RawLayout{AV_PIX_FMT_0RGB, Planes::packed};
    default: return std::nullopt;
  }
}

bool isJpeg(std::uint32_t pixelFormat) {
  return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG;
}

// "YUYV", or the number in hex when the four bytes are not printable.
std::string fourccText(std::uint32_t pixelFormat) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>((pixelFormat >> shift) & 0xff);
    if (c < 0x20 || c > 0x7e) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08x", pixelFormat);
      return hex;
    }
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The picture formats JPEG decodes to carry their full range in their names;
// swscale wants the plain format and the range given separately.
AVPixelFormat withoutJpegRange(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

// Empty when the region's edges fall where `format`'s chroma samples do.
std::string alignmentProblem(AVPixelFormat format, const SourceRegion& region) {
  const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
  if (description == nullptr) return "an unknown picture layout";
  const int across = 1 << description->log2_chroma_w;
  const int down = 1 << description->log2_chroma_h;
  if (region.x % across != 0 || region.width % across != 0 || region.y % down != 0 || region.height % down != 0) {
    return "the crop's x and width must be multiples of " + std::to_string(across) + " and its y and height of " +
           std::to_string(down) + " for " + av_get_pix_fmt_name(format) + " frames";
  }
  return {};
}

// Plane pointers and row pitches of a picture, moved to a region's top left.
struct PlaneView {
  const std::uint8_t* data[4] = {};
  int stride[4] = {};

  void moveTo(AVPixelFormat format, int x, int y) {
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    const bool yuv = (description->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    const int planes = av_pix_fmt_count_planes(format);
    for (int plane = 0; plane < planes; ++plane) {
      const bool chroma = yuv && plane != description->comp[0].plane;
      const int planeY = chroma ? y >> description->log2_chroma_h : y;
      // The bytes of the first x pixels' samples in this plane (packed 4:2:2
      // keeps two pixels in four bytes).
      const int planeX = x == 0 ? 0 : av_image_get_linesize(format, x, plane);
      data[plane] += static_cast<std::ptrdiff_t>(planeY) * stride[plane] + planeX;
    }
  }
};

// Copies `from` into `to` turned clockwise by `turns` quarter turns (1..3);
// `to` has the turned size. Walks the output in square tiles so that the
// columns read from `from` stay in the cache.
void turnInto(const imaging::PixelBuffer& from, imaging::PixelBuffer& to, int turns) {
  constexpr int kTile = 32;
  const auto stride = static_cast<std::ptrdiff_t>(from.bytesPerRow());
  const int lastX = from.width() - 1;
  const int lastY = from.height() - 1;
  // The source address of output pixel (ox, oy) is origin + ox * stepAcross + oy * stepDown.
  const std::uint8_t* origin = nullptr;
  std::ptrdiff_t stepAcross = 0;
  std::ptrdiff_t stepDown = 0;
  switch (turns) {
    case 1:  // output row oy is source column oy, read bottom up
      origin = from.row(lastY);
      stepAcross = -stride;
      stepDown = 4;
      break;
    case 2:
      origin = from.row(lastY) + static_cast<std::ptrdiff_t>(lastX) * 4;
      stepAcross = -4;
      stepDown = -stride;
      break;
    default:  // 3: output row oy is source column lastX - oy, read top down
      origin = from.row(0) + static_cast<std::ptrdiff_t>(lastX) * 4;
      stepAcross = stride;
      stepDown = -4;
      break;
  }
  for (int tileY = 0; tileY < to.height(); tileY += kTile) {
    const int endY = std::min(tileY + kTile, to.height());
    for (int tileX = 0; tileX < to.width(); tileX += kTile) {
      const int endX = std::min(tileX + kTile, to.width());
      for (int oy = tileY; oy < endY; ++oy) {
        auto* out = reinterpret_cast<std::uint32_t*>(to.row(oy));
        const std::uint8_t* in = origin + oy * stepDown + tileX * stepAcross;
        for (int ox = tileX; ox < endX; ++ox, in += stepAcross) {
          std::memcpy(&out[ox], in, 4);
        }
      }
    }
  }
}

}  // namespace

struct FrameConverter::State {
  SourceFormat source;
  std::optional<RawLayout> raw;  // empty for JPEG
  SourceRegion crop;
  Dimensions scaled;
  int turns = 0;
  std::size_t rawFrameBytes = 0;

  // The scaler, for pictures in `scalerFormat` at `scalerFullRange`.
  media::Scaler scaler;
  AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
  bool scalerFullRange = false;

  // JPEG only: the decoder, its output, and the frame copied with the zeroed
  // tail the decoder may read past the end.
  media::CodecContext decoder;
  media::Frame decoded;
  media::Packet packet;
  std::vector<std::uint8_t> compressed;

  // The scaled picture before it is turned.
  imaging::PixelBufferPtr unturned;

  int outputWidth() const { return turns % 2 == 0 ? scaled.width : scaled.height; }
  int outputHeight() const { return turns % 2 == 0 ? scaled.height : scaled.width; }

  bool prepareScaler(AVPixelFormat format, bool fullRange, std::string& error);
  bool viewRaw(const std::uint8_t* data, std::size_t size, PlaneView& view, std::string& error) const;
  bool decode(const std::uint8_t* data, std::size_t size, PlaneView& view, AVPixelFormat& format, bool& fullRange,
              std::string& error);
};

bool FrameConverter::State::prepareScaler(AVPixelFormat format, bool fullRange, std::string& error) {
  if (scaler && format == scalerFormat && fullRange == scalerFullRange) return true;
  scalerFormat = AV_PIX_FMT_NONE;
  const bool shrinking = scaled.width < crop.width || scaled.height < crop.height;
  // Scaled, chroma is interpolated for every output pixel rather than shared
  // by pairs: colour edges stay put and the error halves, for about twice the
  // cost. At the frame's own size the pairs are how the camera sampled it, and
  // swscale's quickest YUV to RGB is as good: 4 ms against 8 ms for a 1080p
  // YUYV frame on one core (bench/capture/v4l2_convert_peers.sh).
  const bool scaling = shrinking || scaled.width > crop.width || scaled.height > crop.height;
  const int quality = scaling ? SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP : 0;
  scaler.reset(sws_getContext(crop.width, crop.height, format, scaled.width, scaled.height, AV_PIX_FMT_BGRA,
                              (shrinking ? SWS_AREA : SWS_BILINEAR) | quality, nullptr, nullptr, nullptr));
  if (!scaler) {
    error = std::string("cannot convert ") + av_get_pix_fmt_name(format) + " pictures of " +
            sizeText(crop.width, crop.height) + " to " + sizeText(scaled.width, scaled.height);
    return false;
  }
  // BT.601 in; the BGRA out is full range. The coefficients of the output
  // side do not matter for RGB.
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(scaler.get(), bt601, fullRange ? 1 : 0, bt601, 1, 0, 1 << 16, 1 << 16);
  scalerFormat = format;
  scalerFullRange = fullRange;
  return true;
}

bool FrameConverter::State::viewRaw(const std::uint8_t* data, std::size_t size, PlaneView& view,
                                    std::string& error) const {
  if (size < rawFrameBytes) {
    error = "the camera sent " + std::to_string(size) + " bytes for a " + fourccText(source.pixelFormat) + " frame of " +
            sizeText(source.width, source.height) + ", which needs " + std::to_string(rawFrameBytes);
    return false;
  }
  const std::size_t pitch = source.bytesPerLine;
  const std::size_t lumaBytes = pitch * static_cast<std::size_t>(source.height);
  const std::size_t chromaRows = static_cast<std::size_t>(source.height) / 2;
  view.data[0] = data;
  view.stride[0] = static_cast<int>(pitch);
  switch (raw->planes) {
    case Planes::packed: break;
    case Planes::semiPlanar420:
      view.data[1] = data + lumaBytes;
      view.stride[1] = static_cast<int>(pitch);
      break;
    case Planes::yuv420:
    case Planes::yvu420: {
      const std::uint8_t* first = data + lumaBytes;
      const std::uint8_t* second = first + pitch / 2 * chromaRows;
      const bool swapped = raw->planes == Planes::yvu420;
      view.data[1] = swapped ? second : first;
      view.data[2] = swapped ? first : second;
      view.stride[1] = view.stride[2] = static_cast<int>(pitch / 2);
      break;
    }
  }
  view.moveTo(raw->format, crop.x, crop.y);
  return true;
}

bool FrameConverter::State::decode(const std::uint8_t* data, std::size_t size, PlaneView& view,
                                   AVPixelFormat& format, bool& fullRange, std::string& error) {
  if (size < 4 || data[0] != 0xff || data[1] != 0xd8) {
    error = "the camera sent a JPEG frame of " + std::to_string(size) + " bytes that does not start like a JPEG";
    return false;
  }
  if (size > static_cast<std::size_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    error = "the camera sent a JPEG frame too large to decode (" + std::to_string(size) + " bytes)";
    return false;
  }
  compressed.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(compressed.data(), data, size);
  std::memset(compressed.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet->data = compressed.data();
  packet->size = static_cast<int>(size);

  av_frame_unref(decoded.get());
  int result = avcodec_send_packet(decoder.get(), packet.get());
  if (result >= 0) result = avcodec_receive_frame(decoder.get(), decoded.get());
  if (result < 0 || decoded->decode_error_flags != 0 || (decoded->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
    // Start the next frame afresh.
    avcodec_flush_buffers(decoder.get());
    error = "the camera sent a corrupt JPEG frame (" + std::to_string(size) + " bytes)";
    if (result < 0) error += ": " + media::avErrorText(result);
    return false;
  }
  if (decoded->width != source.width || decoded->height != source.height) {
    error = "the camera sent a JPEG frame of " + sizeText(decoded->width, decoded->height) + " in a stream of " +
            sizeText(source.width, source.height);
    return false;
  }
  const auto decodedFormat = static_cast<AVPixelFormat>(decoded->format);
  format = withoutJpegRange(decodedFormat);
  fullRange = format != decodedFormat || decoded->color_range == AVCOL_RANGE_JPEG;
  if (const std::string problem = alignmentProblem(format, crop); !problem.empty()) {
    error = "cannot crop this camera's JPEG frames: " + problem;
    return false;
  }
  for (int plane = 0; plane < 4; ++plane) {
    view.data[plane] = decoded->data[plane];
    view.stride[plane] = decoded->linesize[plane];
  }
  view.moveTo(format, crop.x, crop.y);
  return true;
}

bool FrameConverter::supports(std::uint32_t pixelFormat) {
  return isJpeg(pixelFormat) || rawLayoutOf(pixelFormat).has_value();
}

std::variant<std::unique_ptr<FrameConverter>, std::string> FrameConverter::create(const SourceFormat& source,
                                                                                  const ConversionOptions& options) {
  auto state = std::make_unique<State>();
  state->source = source;
  state->raw = rawLayoutOf(source.pixelFormat);
  if (!state->raw && !isJpeg(source.pixelFormat)) {
    return "the camera's " + fourccText(source.pixelFormat) + " frames cannot be converted";
  }
  if (source.width <= 0 || source.height <= 0 || source.width > kMaxSide || source.height > kMaxSide) {
    return "a camera frame of " + sizeText(source.width, source.height) + " cannot be converted";
  }
  const SourceRegion crop = options.crop.value_or(SourceRegion{0, 0, source.width, source.height});
  if (crop.width <= 0 || crop.height <= 0 || crop.x < 0 || crop.y < 0 || crop.x > source.width - crop.width ||
      crop.y > source.height - crop.height) {
    return "the crop " + sizeText(crop.width, crop.height) + " at " + std::to_string(crop.x) + ", " +
           std::to_string(crop.y) + " is not inside the camera's " + sizeText(source.width, source.height) + " frame";
  }
  const Dimensions scaled = options.scaledSize.value_or(Dimensions{crop.width, crop.height});
  if (scaled.width <= 0 || scaled.height <= 0 || scaled.width > kMaxSide || scaled.height > kMaxSide) {
    return "cannot scale a crop of " + sizeText(crop.width, crop.height) + " to " +
           sizeText(scaled.width, scaled.height);
  }
  if (options.quarterTurns < 0 || options.quarterTurns > 3) {
    return std::to_string(options.quarterTurns) + " quarter turns: only 0 to 3 can be asked";
  }
  state->crop = crop;
  state->scaled = scaled;
  state->turns = options.quarterTurns;

  media::routeLibavLogging();
  if (state->raw) {
    const AVPixelFormat format = state->raw->format;
    const SourceRegion wholeFrame{0, 0, source.width, source.height};
    for (const SourceRegion& region : {wholeFrame, crop}) {
      if (std::string problem = alignmentProblem(format, region); !problem.empty()) {
        return "cannot convert these " + fourccText(source.pixelFormat) + " frames: " +
               (region == wholeFrame ? "their size does not fit their chroma samples" : problem);
      }
    }
    const int minimumPitch = av_image_get_linesize(format, source.width, 0);
    const bool planar = state->raw->planes == Planes::yuv420 || state->raw->planes == Planes::yvu420;
    if (minimumPitch <= 0 || source.bytesPerLine < static_cast<std::size_t>(minimumPitch) ||
        source.bytesPerLine > static_cast<std::size_t>(INT_MAX) || (planar && source.bytesPerLine % 2 != 0)) {
      return "a " + fourccText(source.pixelFormat) + " frame of " + sizeText(source.width, source.height) +
             " cannot have " + std::to_string(source.bytesPerLine) + " bytes per line";
    }
    const std::size_t pitch = source.bytesPerLine;
    const auto rows = static_cast<std::size_t>(source.height);
    switch (state->raw->planes) {
      case Planes::packed: state->rawFrameBytes = pitch * rows; break;
      case Planes::semiPlanar420: state->rawFrameBytes = pitch * rows + pitch * (rows / 2); break;
      case Planes::yuv420:
      case Planes::yvu420: state->rawFrameBytes = pitch * rows + 2 * (pitch / 2) * (rows / 2); break;
    }
    // Camera YUV is limited range; RGB and grey have no range to speak of.
    std::string error;
    if (!state->prepareScaler(format, false, error)) return error;
  } else {
    // The subsampling is known once a frame is decoded; even edges suit all
    // that cameras send but 4:1:1, which decode() checks.
    if (std::string problem = alignmentProblem(AV_PIX_FMT_YUV420P, crop); !problem.empty()) {
      return "cannot crop JPEG frames so: " + problem;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) return std::string("this system's libavcodec has no JPEG decoder");
    state->decoder.reset(avcodec_alloc_context3(codec));
    state->decoded.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->decoder || !state->decoded || !state->packet) return std::string("out of memory for a JPEG decoder");
    // One frame in, one frame out: no frame threads holding pictures back.
    state->decoder->thread_count = 1;
    // Without this a cut-off or damaged frame decodes "successfully" into a
    // picture part grey or scrambled; such a frame is to be dropped instead.
    state->decoder->err_recognition = AV_EF_EXPLODE;
    if (const int result = avcodec_open2(state->decoder.get(), codec, nullptr); result < 0) {
      return "cannot open the JPEG decoder: " + media::avErrorText(result);
    }
  }
  if (state->turns != 0) {
    state->unturned = imaging::PixelBuffer::create(scaled.width, scaled.height);
    if (!state->unturned) return "out of memory for a " + sizeText(scaled.width, scaled.height) + " picture";
  }
  return std::unique_ptr<FrameConverter>(new FrameConverter(std::move(state)));
}

FrameConverter::FrameConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}

FrameConverter::~FrameConverter() = default;

int FrameConverter::outputWidth() const { return state_->outputWidth(); }

int FrameConverter::outputHeight() const { return state_->outputHeight(); }

bool FrameConverter::convert(const std::uint8_t* data, std::size_t size, imaging::PixelBuffer& out,
                             std::string& error) {
  State& state = *state_;
  if (out.width() != state.outputWidth() || out.height() != state.outputHeight()) {
    error = "the picture for a converted frame is " + sizeText(out.width(), out.height()) + ", not " +
            sizeText(state.outputWidth(), state.outputHeight());
    return false;
  }
  if (data == nullptr || size == 0) {
    error = "the camera sent an empty frame";
    return false;
  }
  PlaneView view;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  bool fullRange = false;
  if (state.raw) {
    if (!state.viewRaw(data, size, view, error)) return false;
    format = state.raw->format;
  } else if (!state.decode(data, size, view, format, fullRange, error)) {
    return false;
  }
  if (!state.prepareScaler(format, fullRange, error)) return false;

  imaging::PixelBuffer& target = state.turns == 0 ? out : *state.unturned;
  std::uint8_t* const destination[4] = {target.data(), nullptr, nullptr, nullptr};
  const int destinationStride[4] = {static_cast<int>(target.bytesPerRow()), 0, 0, 0};
  sws_scale(state.scaler.get(), view.data, view.stride, 0, state.crop.height, destination, destinationStride);
  if (state.turns != 0) turnInto(target, out, state.turns);
  return true;
}

}  // namespace tempello::capture::v4l2
