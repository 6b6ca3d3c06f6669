/*
 * Draws BGRA pictures, derives expected results from them (scaled, cropped, turned, grey),
 * measures how far a converted picture is off, and has ffmpeg turn pictures into camera formats.
 * Pixels are four bytes in the order B, G, R, A, and rows are reached through row(), since a row
 * may be longer than width * 4. Apart from the mark painter, which draws into its argument, the
 * picture functions return a new buffer and leave their source alone. Sizes and regions are not
 * checked here, so callers must pass ones that fit.
 */
#include "tests/platform/capture/v4l2/FramePictures.h"

#include "tests/platform/capture/TestClip.h"
#include "tests/support/FileContents.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace tempello::capture::v4l2 {

namespace {

// Maps the cosine's -1..1 onto 0..255, so the cast cannot wrap: angle 0 gives 255, angle pi gives
// 0.
std::uint8_t wave(double angle) {
  return static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::cos(angle)));
}

// Narrows each channel to a byte without clamping, so callers keep colours within 0..255. Alpha is
// always written as opaque.
void setPixel(imaging::PixelBuffer& picture, int x, int y, Colour colour) {
  std::uint8_t* pixel = picture.row(y) + x * 4;
  pixel[0] = static_cast<std::uint8_t>(colour.blue);
  pixel[1] = static_cast<std::uint8_t>(colour.green);
  pixel[2] = static_cast<std::uint8_t>(colour.red);
  pixel[3] = 255;
}

}  // namespace

imaging::PixelBufferPtr drawWaves(int width, int height, double phase) {
  auto picture = imaging::PixelBuffer::create(width, height);
  const double turn = 2 * std::numbers::pi;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // `turn` is a double and comes first in each product, so the divisions are not integer ones.
      // Red moves by twice the phase, so a new phase changes the channels' relation and not just
      // the position of the waves.
      setPixel(*picture, x, y,
               {wave(turn * x / width + phase), wave(turn * y / height + phase),
                wave(turn * (x + y) / (width + height) + 2 * phase)});
    }
  }
  return picture;
}

// `size` may not exceed the width or height, or `right` or `bottom` turns negative. Where squares
// overlap, the one painted later in the loop body wins for the same step. Colours are listed blue
// first, so {0, 0, 255} is red.
void paintCornerMarks(imaging::PixelBuffer& picture, int size) {
  const int right = picture.width() - size;
  const int bottom = picture.height() - size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      setPixel(picture, x, y, {0, 0, 255});
      setPixel(picture, right + x, y, {0, 255, 0});
      setPixel(picture, x, bottom + y, {255, 0, 0});
      setPixel(picture, right + x, bottom + y, {255, 255, 255});
    }
  }
}

// Columns and rows left over when the size is no multiple of `factor` are dropped: 5 pixels at
// factor 2 give 2. Alpha is not averaged but set to 255.
imaging::PixelBufferPtr averagedDown(const imaging::PixelBuffer& picture, int factor) {
  auto result = imaging::PixelBuffer::create(picture.width() / factor, picture.height() / factor);
  for (int y = 0; y < result->height(); ++y) {
    for (int x = 0; x < result->width(); ++x) {
      int sums[3] = {};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const std::uint8_t* pixel = picture.row(y * factor + dy) + (x * factor + dx) * 4;
          for (int channel = 0; channel < 3; ++channel) sums[channel] += pixel[channel];
        }
      }
      const int count = factor * factor;
      // Adding half the count rounds to nearest instead of down: at factor 2 a sum of 10 gives (10
      // + 2) / 4 = 3 for an average of 2.5.
      setPixel(*result, x, y,
               {(sums[0] + count / 2) / count, (sums[1] + count / 2) / count, (sums[2] + count / 2) / count});
    }
  }
  return result;
}

// The region must lie wholly inside the picture. Alpha is copied along with the colours.
imaging::PixelBufferPtr cutOut(const imaging::PixelBuffer& picture, int x, int y, int width, int height) {
  auto result = imaging::PixelBuffer::create(width, height);
  for (int row = 0; row < height; ++row) std::copy_n(picture.row(y + row) + x * 4, width * 4, result->row(row));
  return result;
}

// `turns` must not be negative. An odd number of turns swaps the result's width and height.
imaging::PixelBufferPtr turned(const imaging::PixelBuffer& picture, int turns) {
  const int width = picture.width();
  const int height = picture.height();
  auto result = turns % 2 == 0 ? imaging::PixelBuffer::create(width, height)
                               : imaging::PixelBuffer::create(height, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Where (x, y) goes after each clockwise quarter turn of a w x h picture:
      // (x, y) -> (h - 1 - y, x), and the picture becomes h x w.
      int toX = x;
      int toY = y;
      int w = width;
      int h = height;
      // With a 3 x 2 picture, (2, 0) goes to (1, 2) after one turn and to (0, 1) after two. The
      // new x needs the old y, so it is computed before toY is overwritten, and w and h swap
      // because the next turn works on the turned picture's height.
      for (int turn = 0; turn < turns; ++turn) {
        const int nextX = h - 1 - toY;
        toY = toX;
        toX = nextX;
        std::swap(w, h);
      }
      std::copy_n(picture.row(y) + x * 4, 4, result->row(toY) + toX * 4);
    }
  }
  return result;
}

imaging::PixelBufferPtr inGrey(const imaging::PixelBuffer& picture) {
  auto result = imaging::PixelBuffer::create(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const Colour colour = colourAt(picture, x, y);
      // The weights add up to 1, so the luma stays within 0..255; pure red gives 76.
      const int luma =
          static_cast<int>(std::lround(0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue));
      setPixel(*result, x, y, {luma, luma, luma});
    }
  }
  return result;
}

imaging::PixelBufferPtr filled(int width, int height, std::uint8_t byte) {
  auto result = imaging::PixelBuffer::create(width, height);
  // Fills whole rows, so alpha and any padding hold the byte too, not only the colours.
  std::fill_n(result->data(), result->bytesPerRow() * static_cast<std::size_t>(height), byte);
  return result;
}

// Walks the size of `expected`, so `actual` must be at least as large.
Difference differenceBetween(const imaging::PixelBuffer& expected, const imaging::PixelBuffer& actual) {
  Difference difference;
  double sum = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const std::uint8_t* want = expected.row(y) + x * 4;
      const std::uint8_t* got = actual.row(y) + x * 4;
      for (int channel = 0; channel < 3; ++channel) {
        const int error = std::abs(want[channel] - got[channel]);
        sum += error;
        difference.max = std::max(difference.max, error);
      }
      // A missing opacity shows up in the maximum alone: alpha 250 counts as an error of 5 and
      // leaves the mean untouched.
      difference.max = std::max(difference.max, 255 - got[3]);
    }
  }
  difference.mean = sum / (3.0 * expected.width() * expected.height());
  return difference;
}

std::ostream& operator<<(std::ostream& out, const Difference& difference) {
  return out << "mean " << difference.mean << ", max " << difference.max;
}

Colour colourAt(const imaging::PixelBuffer& picture, int x, int y) {
  const std::uint8_t* pixel = picture.row(y) + x * 4;
  return {pixel[0], pixel[1], pixel[2]};
}

// Needs at least one picture, and all must have the first one's size, because ffmpeg is told a
// single size for the whole input.
std::vector<std::string> encodeWithFfmpeg(const std::vector<imaging::PixelBufferPtr>& pictures,
                                          const std::string& pixelFormat) {
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const int width = pictures.front()->width();
  const int height = pictures.front()->height();
  const QString input = dir.filePath("pictures.bgra");
  {
    // The inner scope closes the stream, so everything is on disk before ffmpeg reads it. Only
    // width * 4 bytes of each row are written, as rawvideo input has no padding.
    std::ofstream out(input.toStdString(), std::ios::binary);
    for (const auto& picture : pictures) {
      for (int y = 0; y < height; ++y) out.write(reinterpret_cast<const char*>(picture->row(y)), width * 4);
    }
  }
  const bool jpeg = pixelFormat.starts_with("yuvj");
  const QString output = dir.filePath(jpeg ? "frame%03d.jpg" : "frames.raw");
  // ffmpeg applies options to the file that follows them: the first -pix_fmt describes the input,
  // the second the output.
  QStringList arguments{"-f", "rawvideo", "-pix_fmt", "bgra", "-s", QString("%1x%2").arg(width).arg(height),
                        "-i", input, "-pix_fmt", QString::fromStdString(pixelFormat)};
  if (jpeg) {
    arguments += {"-c:v", "mjpeg", "-q:v", "2", "-f", "image2"};
  } else {
    arguments += {"-f", "rawvideo"};
  }
  runFfmpeg(arguments + QStringList{"-y", output});

  std::vector<std::string> frames;
  if (jpeg) {
    // ffmpeg numbers its image files from 1.
    for (std::size_t index = 1; index <= pictures.size(); ++index) {
      frames.push_back(testing::contentsOf(dir.filePath(QString::asprintf("frame%03zu.jpg", index)).toStdString()));
    }
  } else {
    const std::string all = testing::contentsOf(output.toStdString());
    // Raw frames of one format and size are equally long, so the file splits evenly: two 640x480
    // frames at 2 bytes a pixel are 1228800 bytes, 614400 each. An empty file gives one empty
    // string per picture, which the check below reports.
    const std::size_t frameBytes = all.size() / pictures.size();
    for (std::size_t index = 0; index < pictures.size(); ++index) frames.push_back(all.substr(index * frameBytes, frameBytes));
  }
  for (const std::string& frame : frames) EXPECT_FALSE(frame.empty()) << "ffmpeg wrote no " << pixelFormat << " frame";
  return frames;
}

// Each pitch must be at least its rowBytes. The last row is padded as well: 2 rows of 4 bytes at
// pitch 6 become 12 bytes. Bytes of `frame` beyond the listed planes are left out.
std::string withPitches(const std::string& frame, const std::vector<PlaneRows>& planes) {
  std::string result;
  std::size_t from = 0;
  for (const PlaneRows& plane : planes) {
    for (int row = 0; row < plane.rows; ++row) {
      result += frame.substr(from, plane.rowBytes);
      result.append(plane.pitch - plane.rowBytes, '\0');
      from += plane.rowBytes;
    }
  }
  return result;
}

}  // namespace tempello::capture::v4l2
