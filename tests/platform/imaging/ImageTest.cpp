#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"
#include "platform/imaging/PixelBufferPool.h"
#include "platform/imaging/RenderContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tempello::imaging {
namespace {

std::shared_ptr<PixelBuffer> numbered(int width, int height) {
  auto buffer = PixelBuffer::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = buffer->row(y) + x * 4;
      pixel[0] = static_cast<std::uint8_t>(x);
      pixel[1] = static_cast<std::uint8_t>(y);
      pixel[2] = static_cast<std::uint8_t>(x + y);
      pixel[3] = 255;
    }
  }
  return buffer;
}

TEST(PixelBuffer, RowsAreAlignedAndBadSizesGiveNone) {
  auto buffer = PixelBuffer::create(3, 2);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->bytesPerRow() % 64, 0u);
  EXPECT_GE(buffer->bytesPerRow(), 12u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->row(1)) % 64, 0u);
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {1 << 16, 2}}) EXPECT_EQ(PixelBuffer::create(w, h), nullptr);
}

TEST(Image, KeepsItsBufferAliveAndRendersItPixelForPixel) {
  Image image;
  EXPECT_TRUE(image.isNull());
  std::weak_ptr<PixelBuffer> source;
  {
    auto buffer = numbered(37, 21);  // not a multiple of anything convenient
    source = buffer;
    image = Image::fromPixelBuffer(buffer);
  }
  ASSERT_FALSE(source.expired());
  EXPECT_EQ(image.extent(), (Extent{0, 0, 37, 21}));

  auto destination = PixelBuffer::create(37, 21);
  ASSERT_TRUE(RenderContext().render(image, *destination));
  auto original = source.lock();
  for (int y = 0; y < 21; ++y) EXPECT_EQ(std::memcmp(destination->row(y), original->row(y), 37 * 4), 0) << y;
}

TEST(RenderContext, ClearsWhatTheImageDoesNotCoverAndRefusesANullImage) {
  auto destination = PixelBuffer::create(6, 5);
  std::memset(destination->data(), 0xAB, destination->bytesPerRow() * 5);
  ASSERT_TRUE(RenderContext().render(Image::fromPixelBuffer(numbered(4, 3)), *destination));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const std::uint8_t* pixel = destination->row(y) + x * 4;
      if (x < 4 && y < 3) {
        EXPECT_EQ(pixel[2], x + y);
        EXPECT_EQ(pixel[3], 255);
      } else {
        EXPECT_EQ(pixel[3], 0) << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(RenderContext().render(Image(), *destination));
}

}  // namespace
}  // namespace tempello::imaging

namespace tempello::imaging {
namespace {

std::shared_ptr<PixelBuffer> renderedInto(const Image& image, int width, int height) {
  auto destination = PixelBuffer::create(width, height);
  EXPECT_TRUE(RenderContext().render(image, *destination));
  return destination;
}

const std::uint8_t* pixelAt(const PixelBuffer& buffer, int x, int y) { return buffer.row(y) + x * 4; }

TEST(PixelBufferPool, HandsABufferOutAgainOnlyWhenNothingElseRefersToIt) {
  PixelBufferPool pool(2);
  PixelBufferPtr first = pool.take(8, 4);
  ASSERT_NE(first, nullptr);
  const PixelBuffer* firstMemory = first.get();
  PixelBufferPtr second = pool.take(8, 4);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second.get(), firstMemory);
  EXPECT_EQ(pool.take(8, 4), nullptr);  // both in use, no room for a third

  // An image still reads the first: it is not handed out.
  const Image reader = Image::fromPixelBuffer(first);
  first.reset();
  EXPECT_EQ(pool.take(8, 4), nullptr);
  second.reset();
  EXPECT_NE(pool.take(8, 4).get(), firstMemory);  // the second came back, the first did not

  // Another size lets the kept buffers go.
  PixelBufferPtr larger = pool.take(16, 8);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(larger->width(), 16);
  EXPECT_EQ(pool.size(), 1u);
}

TEST(ImageTransforms, ShrinkingAveragesAndEnlargingRepeats) {
  // 4 x 2, blue channel = x, green = y.
  auto source = Image::fromPixelBuffer(numbered(4, 2));
  const Image half = source.scaled(0.5, 0.5);
  EXPECT_EQ(half.extent(), (Extent{0, 0, 2, 1}));
  auto small = renderedInto(half, 2, 1);
  EXPECT_EQ(pixelAt(*small, 0, 0)[0], 1);  // (0 + 1 + 0 + 1) / 4 rounded
  EXPECT_EQ(pixelAt(*small, 1, 0)[0], 3);  // (2 + 3 + 2 + 3) / 4 rounded: 2.5 -> 3
  EXPECT_EQ(pixelAt(*small, 1, 0)[1], 1);  // (0 + 0 + 1 + 1) / 4 rounded: 0.5 -> 1

  auto large = renderedInto(source.scaled(2, 2), 8, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixelAt(*large, x, y)[0], x / 2);
      EXPECT_EQ(pixelAt(*large, x, y)[1], y / 2);
    }
  }
}

// Averages are exact whatever the footprint: an even colour stays that colour,
// and reading a buffer in place gives what reading it through another step does.
TEST(ImageTransforms, ShrinkingIsExactForEveryFootprintSize) {
  const double scales[] = {0.82, 0.37, 0.05, 0.012};  // the last averages over 4096 pixels and more
  for (int value : {0, 1, 127, 254, 255}) {
    auto even = PixelBuffer::create(400, 300);
    std::memset(even->data(), value, even->bytesPerRow() * 300);
    for (double scale : scales) {
      const Image shrunk = Image::fromPixelBuffer(even).scaled(scale, scale);
      auto out = renderedInto(shrunk, shrunk.extent().width, shrunk.extent().height);
      for (int y = 0; y < out->height(); ++y) {
        for (int x = 0; x < out->width() * 4; ++x) ASSERT_EQ(out->row(y)[x], value) << scale << " at " << x / 4 << "," << y;
      }
    }
  }
  auto noisy = PixelBuffer::create(400, 300);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < noisy->bytesPerRow() * 300; ++i) noisy->data()[i] = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  const Image inPlace = Image::fromPixelBuffer(noisy);
  const Image throughCrop = inPlace.cropped({0, 0, 400, 300});  // computed, not read in place
  for (double scale : scales) {
    const Extent size = inPlace.scaled(scale, scale).extent();
    auto a = renderedInto(inPlace.scaled(scale, scale), size.width, size.height);
    auto b = renderedInto(throughCrop.scaled(scale, scale), size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
      ASSERT_EQ(std::memcmp(a->row(y), b->row(y), static_cast<std::size_t>(size.width) * 4), 0) << scale << " row " << y;
    }
  }
}

TEST(ImageTransforms, FlipTranslateAndCropMovePixelsWhereTheySay) {
  auto source = Image::fromPixelBuffer(numbered(5, 3));

  const Image flipped = source.flippedVertically();
  EXPECT_EQ(flipped.extent(), (Extent{0, 0, 5, 3}));
  auto upsideDown = renderedInto(flipped, 5, 3);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(pixelAt(*upsideDown, 4, y)[1], 2 - y);

  const Image moved = source.translated(2, 1);
  EXPECT_EQ(moved.extent(), (Extent{2, 1, 5, 3}));
  auto shifted = renderedInto(moved, 8, 5);
  EXPECT_EQ(pixelAt(*shifted, 1, 1)[3], 0);  // uncovered: cleared
  EXPECT_EQ(pixelAt(*shifted, 2, 1)[0], 0);
  EXPECT_EQ(pixelAt(*shifted, 6, 3)[0], 4);
  EXPECT_EQ(pixelAt(*shifted, 6, 3)[1], 2);

  const Image part = source.cropped({1, 1, 10, 1});
  EXPECT_EQ(part.extent(), (Extent{1, 1, 4, 1}));
  auto cropped = renderedInto(part, 5, 3);
  EXPECT_EQ(pixelAt(*cropped, 0, 1)[3], 0);
  EXPECT_EQ(pixelAt(*cropped, 1, 1)[0], 1);
  EXPECT_EQ(pixelAt(*cropped, 4, 1)[0], 4);
  EXPECT_EQ(pixelAt(*cropped, 2, 0)[3], 0);
  EXPECT_EQ(pixelAt(*cropped, 2, 2)[3], 0);
}

// The preview shows the whole frame, as large as fits, centred.
TEST(ImageTransforms, AspectFitScalesByTheSmallerRatioAndCentres) {
  struct Case {
    int imageWidth, imageHeight, width, height;
    Extent expected;
  };
  const Case cases[] = {
      {4032, 3024, 300, 400, {0, 88, 300, 225}},    // landscape frame in a portrait view: bands above and below
      {3024, 4032, 300, 400, {0, 0, 300, 400}},     // same aspect: fills
      {2160, 3840, 300, 400, {38, 0, 225, 400}},    // taller frame: bands left and right
      {100, 50, 1000, 1000, {0, 250, 1000, 500}},   // enlarged
  };
  for (const Case& c : cases) {
    auto frame = PixelBuffer::create(c.imageWidth, c.imageHeight);
    const Image fitted = aspectFitted(Image::fromPixelBuffer(frame), c.width, c.height);
    EXPECT_EQ(fitted.extent(), c.expected) << c.imageWidth << "x" << c.imageHeight << " in " << c.width << "x"
                                           << c.height;
  }
}

}  // namespace
}  // namespace tempello::imaging
