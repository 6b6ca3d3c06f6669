/*
 * Fits a BGRA buffer into the encoder's 4:2:0 frame with libswscale. convert() asks cropToFill()
 * which part of the source has the frame's shape, then has the scaler read just that part and
 * write it into the frame's planes. The scaler is kept between calls and rebuilt when a source or
 * destination size changes. The colour tags that allocatePicture() puts on a frame and the colour
 * details convert() gives the scaler describe the same format, so the two must be changed
 * together.
 */
#include "platform/media/PictureConverter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace tempello::media {

namespace {

// `exact` rounded to the nearest whole number with the parity of `whole`, so
// that whole - result splits into two equal margins.
int sameParity(double exact, int whole) {
  // With whole = 1921 and exact = 1080 the difference 841 is odd, so the result moves to 1079 and
  // both margins are 421. The step goes towards the side of the rounding on which `exact` lies,
  // and down when it is already whole.
  int result = static_cast<int>(std::lround(exact));
  if ((whole - result) % 2 != 0) result += exact > result ? 1 : -1;
  return std::clamp(result, 1, whole);
}

}  // namespace

CropArea cropToFill(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight) {
  // Comparing cross products compares the aspects without rounding, and 64 bits keep the products
  // from overflowing. For 1920 x 1080 into 1000 x 1000 they are 1,920,000 and 1,080,000: the
  // source is wider, and 1080 columns stay, from x = 420.
  const auto sourceSpan = static_cast<std::int64_t>(sourceWidth) * destinationHeight;
  const auto destinationSpan = static_cast<std::int64_t>(destinationWidth) * sourceHeight;
  if (sourceSpan > destinationSpan) {  // wider: cut columns
    const int width = sameParity(static_cast<double>(destinationSpan) / destinationHeight, sourceWidth);
    return {(sourceWidth - width) / 2, 0, width, sourceHeight};
  }
  if (sourceSpan < destinationSpan) {  // taller: cut rows
    const int height = sameParity(static_cast<double>(sourceSpan) / destinationWidth, sourceHeight);
    return {0, (sourceHeight - height) / 2, sourceWidth, height};
  }
  return {0, 0, sourceWidth, sourceHeight};
}

Frame allocatePicture(int width, int height) {
  Frame picture(av_frame_alloc());
  if (!picture) throw MediaError("out of memory for a picture");
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = width;
  picture->height = height;
  picture->color_range = AVCOL_RANGE_MPEG;
  picture->colorspace = AVCOL_SPC_BT709;
  picture->color_primaries = AVCOL_PRI_BT709;
  picture->color_trc = AVCOL_TRC_BT709;
  // The buffer is sized from the format, width and height, so these must be set before this call.
  if (av_frame_get_buffer(picture.get(), 0) < 0) throw MediaError("out of memory for a picture");
  return picture;
}

std::size_t pictureBytes(int width, int height) {
  // Alignment 1 counts rows without padding: 1920 x 1080 gives 3,110,400 bytes.
  return static_cast<std::size_t>(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1));
}

void PictureConverter::convert(const imaging::PixelBuffer& buffer, AVFrame& picture) {
  const CropArea crop = cropToFill(buffer.width(), buffer.height(), picture.width, picture.height);
  // The crop follows from these four sizes alone, so an unchanged set means the scaler still fits.
  if (!scaler_ || sourceWidth_ != buffer.width() || sourceHeight_ != buffer.height() ||
      destinationWidth_ != picture.width || destinationHeight_ != picture.height) {
    scaler_.reset(sws_getContext(crop.width, crop.height, AV_PIX_FMT_BGRA, picture.width, picture.height,
                                 AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
      throw MediaError("cannot convert a " + std::to_string(buffer.width()) + " x " +
                       std::to_string(buffer.height()) + " picture");
    }
    // Full-range RGB in, BT.709 limited-range YUV out.
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    // Stored only once a scaler exists; after a failure scaler_ is null and the next call tries
    // again.
    sourceWidth_ = buffer.width();
    sourceHeight_ = buffer.height();
    destinationWidth_ = picture.width;
    destinationHeight_ = picture.height;
  }
  // The encoder may still hold a reference to the picture's memory.
  if (av_frame_make_writable(&picture) < 0) throw MediaError("out of memory for a picture");
  // Four bytes per BGRA pixel lead to the crop's left edge. The stride stays that of the full
  // buffer, so each step down also passes over the columns cut off.
  const uint8_t* source[4] = {buffer.row(crop.y) + static_cast<std::size_t>(crop.x) * 4, nullptr, nullptr, nullptr};
  const int sourceStride[4] = {static_cast<int>(buffer.bytesPerRow()), 0, 0, 0};
  // The frame's planes are read only here because making it writable may have given it new memory.
  sws_scale(scaler_.get(), source, sourceStride, 0, crop.height, picture.data, picture.linesize);
}

}  // namespace tempello::media
