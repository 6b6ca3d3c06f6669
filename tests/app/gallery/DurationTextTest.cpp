#include "app/gallery/DurationText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tempello::gallery {
namespace {

TEST(DurationText, WholeMinutesAndSecondsAndNeverGarbage) {
  const std::pair<double, const char*> cases[] = {
      {0, "0:00"},
      {59.9, "0:59"},
      {61.4, "1:01"},
      {3600, "60:00"},
      {std::numeric_limits<double>::quiet_NaN(), "0:00"},
      {std::numeric_limits<double>::infinity(), "0:00"},
      {-3, "0:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(durationText(seconds), text) << seconds;
}

}  // namespace
}  // namespace tempello::gallery
