#include "platform/imaging/Image.h"
#include "platform/imaging/RenderContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace tempello::imaging {
namespace {

std::shared_ptr<PixelBuffer> noise(int width, int height) {
  auto buffer = PixelBuffer::create(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 4; ++x) {
      state = state * 1664525u + 1013904223u;
      buffer->row(y)[x] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  return buffer;
}

// Every band on a thread of its own, all at once.
void onThreads(int count, const std::function<void(int)>& band) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(band, i);
  for (std::thread& thread : threads) thread.join();
}

// Rendering in bands side by side gives the very picture of one pass, for
// pictures that cover the destination, leave borders, or reach past it, and
// for more bands than rows.
TEST(RenderContext, BandsSideBySideMakeTheSamePictureAsOnePass) {
  const Image frame = Image::fromPixelBuffer(noise(61, 47));
  struct Case {
    const char* name;
    Image image;
    int width, height, bands;
  };
  const Case cases[] = {
      {"plain", frame, 61, 47, 4},
      {"shrunk, letterboxed", aspectFitted(frame, 23, 40), 23, 40, 7},
      {"moved past the edge", frame.translated(5, -9), 40, 30, 3},
      {"more bands than rows", aspectFitted(frame, 20, 5), 20, 5, 16},
  };
  for (const Case& c : cases) {
    auto whole = PixelBuffer::create(c.width, c.height);
    auto banded = PixelBuffer::create(c.width, c.height);
    std::memset(banded->data(), 0x5A, banded->bytesPerRow() * c.height);  // stale content must go
    ASSERT_TRUE(RenderContext().render(c.image, *whole));
    ASSERT_TRUE(RenderContext().render(c.image, *banded, c.bands, onThreads));
    for (int y = 0; y < c.height; ++y) {
      ASSERT_EQ(std::memcmp(whole->row(y), banded->row(y), c.width * 4), 0) << c.name << ", row " << y;
    }
  }
  auto destination = PixelBuffer::create(4, 4);
  EXPECT_FALSE(RenderContext().render(Image(), *destination, 2, onThreads));
}

}  // namespace
}  // namespace tempello::imaging
