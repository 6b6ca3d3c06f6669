#include "platform/media/PictureConverter.h"

#include <gtest/gtest.h>

namespace tempello::media {
namespace {

TEST(MediaPictureConverter, CropsTheCentredPartWithTheMovieAspect) {
  const struct {
    int sourceWidth, sourceHeight, width, height;
    CropArea expected;
  } cases[] = {
      {2160, 3840, 2016, 3840, {72, 0, 2016, 3840}},   // the cine 4K camera frame into the cine 4K movie
      {3840, 2160, 2016, 3840, {1353, 0, 1134, 2160}},  // landscape into portrait: the middle column
      {3024, 4032, 3024, 4032, {0, 0, 3024, 4032}},     // same size
      {1512, 2016, 3024, 4032, {0, 0, 1512, 2016}},     // same aspect, scaled up
      {3024, 4200, 3024, 4032, {0, 84, 3024, 4032}},    // taller: rows cut
      {256, 96, 128, 96, {64, 0, 128, 96}},
      {101, 100, 100, 100, {1, 0, 99, 100}},            // odd: margins as equal as they can be
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight));
    const CropArea crop = cropToFill(c.sourceWidth, c.sourceHeight, c.width, c.height);
    EXPECT_EQ(crop, c.expected) << crop.x << " " << crop.y << " " << crop.width << " " << crop.height;
    // Centred: the margins differ by at most one pixel.
    EXPECT_LE(std::abs((c.sourceWidth - crop.x - crop.width) - crop.x), 1);
    EXPECT_LE(std::abs((c.sourceHeight - crop.y - crop.height) - crop.y), 1);
  }
}

}  // namespace
}  // namespace tempello::media
