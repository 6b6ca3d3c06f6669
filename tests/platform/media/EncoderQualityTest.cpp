#include "platform/media/EncoderQuality.h"

#include <gtest/gtest.h>

namespace tempello::media {
namespace {

using std::chrono::duration;

TEST(MediaEncoderQuality, NamesGoBothWays) {
  for (const EncoderQuality quality : {EncoderQuality::fast, EncoderQuality::balanced, EncoderQuality::best}) {
    EXPECT_EQ(qualityFromName(qualityName(quality)), quality);
  }
  EXPECT_EQ(qualityName(EncoderQuality::balanced), "balanced");
  for (const char* unknown : {"", "Best", "medium", "fast "}) EXPECT_FALSE(qualityFromName(unknown)) << unknown;
}

// Slower levels spend more time on a frame for a better picture or a smaller file.
TEST(MediaEncoderQuality, LevelsUseSlowerPresetsOrLowerRates) {
  const EncoderTuning fast = tuningOf(EncoderQuality::fast), balanced = tuningOf(EncoderQuality::balanced),
                      best = tuningOf(EncoderQuality::best);
  EXPECT_TRUE(fast.preset != balanced.preset || fast.crf > balanced.crf);
  EXPECT_TRUE(balanced.preset != best.preset || balanced.crf > best.crf);
  for (const EncoderTuning& tuning : {fast, balanced, best}) {
    EXPECT_GE(tuning.crf, 0);
    EXPECT_LE(tuning.crf, 28);  // x265's default rate smears the fine detail of a camera picture
  }
}

// A longer interval or a smaller movie never gets a faster level; the
// slowest captures get the best, and no default smears a camera picture's
// detail, however little time there is per frame.
TEST(MediaEncoderQuality, TheDefaultLevelFollowsTheTimeThereIsPerFrame) {
  const auto rank = [](EncoderQuality quality) { return static_cast<int>(quality); };
  const struct {
    int width, height;
  } sizes[] = {{3024, 4032}, {2016, 3840}, {320, 240}};
  const double intervals[] = {0.05, 0.5, 1, 2, 5, 30, 60};
  for (const auto& size : sizes) {
    int previous = -1;
    for (const double seconds : intervals) {
      const int level = rank(defaultQuality(duration<double>(seconds), size.width, size.height));
      EXPECT_GE(level, previous) << seconds << " s at " << size.width;
      previous = level;
    }
    EXPECT_EQ(defaultQuality(duration<double>(60), size.width, size.height), EncoderQuality::best);
  }
  for (const double seconds : intervals) {
    EXPECT_GE(rank(defaultQuality(duration<double>(seconds), 2016, 3840)),
              rank(defaultQuality(duration<double>(seconds), 3024, 4032)));
  }
  EXPECT_EQ(defaultQuality(duration<double>(0.05), 3024, 4032), EncoderQuality::balanced);
  EXPECT_EQ(defaultQuality(duration<double>(0.5), 3024, 4032), EncoderQuality::balanced);
}

TEST(MediaEncoderQuality, FrameSizeEstimatesGrowWithQualityAndPixels) {
  EXPECT_LT(estimatedFrameBytes(EncoderQuality::fast, 3024, 4032),
            estimatedFrameBytes(EncoderQuality::balanced, 3024, 4032));
  EXPECT_LT(estimatedFrameBytes(EncoderQuality::balanced, 3024, 4032),
            estimatedFrameBytes(EncoderQuality::best, 3024, 4032));
  EXPECT_LT(estimatedFrameBytes(EncoderQuality::balanced, 2016, 3840),
            estimatedFrameBytes(EncoderQuality::balanced, 3024, 4032));
  // The measured textured frame (1468 KiB at balanced) fits in the estimate.
  EXPECT_GE(estimatedFrameBytes(EncoderQuality::balanced, 3024, 4032), 1468u * 1024);
}

}  // namespace
}  // namespace tempello::media
