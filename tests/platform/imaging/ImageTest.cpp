#include "platform/imaging/Image.h"
#include "platform/imaging/PixelBuffer.h"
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
