#pragma once

#include "platform/imaging/PixelBuffer.h"
#include "platform/media/FfmpegHandles.h"

#include <cstddef>

namespace tempello::media {

// The part of a source picture that fills a destination of another aspect.
struct CropArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const CropArea&) const = default;
};

// The centred part of a sourceWidth x sourceHeight picture with the aspect of
// the destination: the full height of a wider source, the full width of a
// taller one. The margins cut off at both sides are equal when the sizes are
// even (2160 x 3840 into 2016 x 3840: 72 columns at each side).
CropArea cropToFill(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

// The encoder's picture: BT.709 limited-range 4:2:0 at the movie's size.
// Throws MediaError when the memory cannot be had.
Frame allocatePicture(int width, int height);
// The memory allocatePicture() takes for a picture of this size.
std::size_t pictureBytes(int width, int height);

// Turns BGRA buffers of any size into the encoder's picture: crops them to the
// picture's aspect (never stretching), scales and converts the colours.
// Keeps the scaler of the last source size. Failures throw MediaError.
class PictureConverter {
 public:
  void convert(const imaging::PixelBuffer& buffer, AVFrame& picture);

 private:
  Scaler scaler_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  int destinationWidth_ = 0;
  int destinationHeight_ = 0;
};

}  // namespace tempello::media
