#pragma once

#include "platform/imaging/PixelBuffer.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tempello::capture::v4l2 {

// Reference pictures for the frame converter's tests, drawn here and laid out
// as a camera would send them by the ffmpeg command line.

// Smooth waves of blue across, green down and red along the diagonal, each
// over the full 0..255; `phase` (radians) shifts them, so that frames of a
// stream differ.
imaging::PixelBufferPtr drawWaves(int width, int height, double phase = 0);

// Paints `size` x `size` squares into the corners: red top left, green top
// right, blue bottom left, white bottom right.
void paintCornerMarks(imaging::PixelBuffer& picture, int size);

// Each channel of `picture` averaged over `factor` x `factor` blocks.
imaging::PixelBufferPtr averagedDown(const imaging::PixelBuffer& picture, int factor);

// The region of `picture` at (x, y) of width x height.
imaging::PixelBufferPtr cutOut(const imaging::PixelBuffer& picture, int x, int y, int width, int height);

// `picture` turned clockwise by `turns` quarter turns.
imaging::PixelBufferPtr turned(const imaging::PixelBuffer& picture, int turns);

// `picture` in grey: BT.601 luma in B, G and R.
imaging::PixelBufferPtr inGrey(const imaging::PixelBuffer& picture);

// A picture of the size filled with `byte`.
imaging::PixelBufferPtr filled(int width, int height, std::uint8_t byte);

// How far `actual` is from `expected` in B, G and R (mean and largest), with
// an alpha other than 255 counted in the largest.
struct Difference {
  double mean = 0;
  int max = 0;
};
Difference differenceBetween(const imaging::PixelBuffer& expected, const imaging::PixelBuffer& actual);
std::ostream& operator<<(std::ostream& out, const Difference& difference);

// B, G, R of the pixel.
struct Colour {
  int blue = 0;
  int green = 0;
  int red = 0;
};
Colour colourAt(const imaging::PixelBuffer& picture, int x, int y);

// The pictures in ffmpeg's pixel format `pixelFormat`: raw frames, each rows
// packed without padding, or JPEG files when `pixelFormat` is yuvj4..p. Empty
// when ffmpeg fails (a test failure is recorded).
std::vector<std::string> encodeWithFfmpeg(const std::vector<imaging::PixelBufferPtr>& pictures,
                                          const std::string& pixelFormat);

// The planes of a raw frame re-laid with longer rows. Each plane is `rows`
// rows of `rowBytes` taken from `frame` in turn, written `pitch` bytes apart.
struct PlaneRows {
  int rows = 0;
  int rowBytes = 0;
  int pitch = 0;
};
std::string withPitches(const std::string& frame, const std::vector<PlaneRows>& planes);

}  // namespace tempello::capture::v4l2
