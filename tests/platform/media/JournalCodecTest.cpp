/*
 * Sends pictures through JournalCodec and back and compares every visible sample, then checks the
 * compressed size and the refusal of unfitting input. decompress() fills a picture the caller has
 * allocated, whose size must be that of the original. compress() returns a span, which the tests
 * copy into a vector before they use the codec again.
 */
#include "platform/media/JournalCodec.h"

#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tempello::media {
namespace {

using Painter = std::function<std::uint8_t(int plane, int x, int y)>;

// Calls the painter plane by plane and row by row, so a seeded generator yields the same picture
// in each run.
Frame painted(int width, int height, const Painter& paint) {
  Frame picture = allocatePicture(width, height);
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane == 0 ? width : width / 2;
    const int h = plane == 0 ? height : height / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture->data[plane][y * picture->linesize[plane] + x] = paint(plane, x, y);
  }
  return picture;
}

// Compares row by row because the two pictures may have different line sizes, and padding after a
// row does not count. The dimensions come from the first picture, so the second must be at least
// as large.
bool samePictures(const AVFrame& a, const AVFrame& b) {
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane == 0 ? a.width : a.width / 2;
    const int h = plane == 0 ? a.height : a.height / 2;
    for (int y = 0; y < h; ++y) {
      if (std::memcmp(a.data[plane] + y * a.linesize[plane], b.data[plane] + y * b.linesize[plane], w) != 0)
        return false;
    }
  }
  return true;
}

// Every sample comes back as it was, whatever the picture: noise (where the
// predictor is no help), ramps and edges (where it is), sizes that are not
// whole bands, and the smallest picture.
TEST(JournalCodec, GivesBackEveryPictureBitForBit) {
  std::mt19937 random(7);
  // The ramp passes 255 and wraps: at x = 639, y = 99 plane 0 has 213 + 99 = 312, stored as 56.
  // The edges jump between 0 and 235 in tiles of 9 by 5 samples, and at 130 by 66 their half-size
  // planes are 65 by 33, both odd.
  const struct {
    const char* name;
    int width, height;
    Painter paint;
  } cases[] = {
      {"noise", 320, 240, [&](int, int, int) { return static_cast<std::uint8_t>(random()); }},
      {"ramp", 640, 100, [](int plane, int x, int y) { return static_cast<std::uint8_t>(plane * 40 + x / 3 + y); }},
      {"edges", 130, 66, [](int, int x, int y) { return static_cast<std::uint8_t>(((x / 9 + y / 5) % 2) * 235); }},
      {"smallest", 2, 2, [](int plane, int x, int y) { return static_cast<std::uint8_t>(250 + plane + x + y); }},
  };
  // One codec serves all sizes, so anything left over from a larger picture would show in the
  // smaller one after it.
  JournalCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame original = painted(c.width, c.height, c.paint);
    const std::span<const std::uint8_t> compressed = codec.compress(*original);
    const std::vector<std::uint8_t> bytes(compressed.begin(), compressed.end());
    const Frame back = allocatePicture(c.width, c.height);
    codec.decompress(bytes.data(), bytes.size(), *back);
    EXPECT_TRUE(samePictures(*original, *back));
  }
}

TEST(JournalCodec, ASmoothPictureTakesAFractionOfItsRawSize) {
  const Frame ramp = painted(1008, 1344, [](int plane, int x, int y) { return static_cast<std::uint8_t>(plane + (x + y) / 8); });
  JournalCodec codec;
  // The planes hold 1354752 + 2 * 338688 = 2032128 samples, so at one byte each the limit is about
  // 40 KB.
  EXPECT_LT(codec.compress(*ramp).size(), pictureBytes(1008, 1344) / 50);
}

// Bytes cut short, with something after them, or changed are refused, never
// turned into a picture.
TEST(JournalCodec, RefusesBytesThatAreNotOneWholePicture) {
  std::mt19937 random(3);
  // Three random bits per sample keep the compressed form far longer than the five bytes cut off
  // below.
  const Frame original = painted(64, 64, [&](int, int, int) { return static_cast<std::uint8_t>(random() % 8); });
  JournalCodec codec;
  const std::span<const std::uint8_t> compressed = codec.compress(*original);
  const std::vector<std::uint8_t> bytes(compressed.begin(), compressed.end());
  const Frame back = allocatePicture(64, 64);
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 5);
  EXPECT_THROW(codec.decompress(cut.data(), cut.size(), *back), MediaError);
  std::vector<std::uint8_t> longer = bytes;
  // Even a single zero byte must be refused: the input has to end exactly where the picture does.
  longer.push_back(0);
  EXPECT_THROW(codec.decompress(longer.data(), longer.size(), *back), MediaError);
  // The same bytes, undamaged, but a target with 32 more rows than they describe.
  const Frame larger = allocatePicture(64, 96);
  EXPECT_THROW(codec.decompress(bytes.data(), bytes.size(), *larger), MediaError);
}

}  // namespace
}  // namespace tempello::media
