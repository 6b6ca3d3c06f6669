#include "app/engine/ManualValueTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tempello {
namespace {

using ::testing::ElementsAre;

TEST(ManualValueTables, ShutterTableRunsFromOneSecondToOneSixteenThousandth) {
  const std::vector<int>& table = shutterDenominators();
  ASSERT_EQ(table.size(), 98u);
  EXPECT_EQ(table.front(), 1);
  EXPECT_EQ(table[19], 20);
  EXPECT_EQ(table.back(), 16384);
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  EXPECT_DOUBLE_EQ(shutterSecondsForStep(0), 1.0);
  EXPECT_DOUBLE_EQ(shutterSecondsForStep(97), 1.0 / 16384);

  auto after = [&](int value) {
    const auto found = std::find(table.begin(), table.end(), value);
    return found == table.end() || found + 1 == table.end() ? -1 : *(found + 1);
  };
  EXPECT_EQ(after(36), 42) << "no 38 or 40";
  EXPECT_EQ(after(42), 46);
  EXPECT_EQ(after(62), 64);
  EXPECT_EQ(after(64), 72);
  EXPECT_EQ(after(128), 145);
  EXPECT_EQ(after(241), 256);
  EXPECT_EQ(after(1024), 1152);
  EXPECT_EQ(after(8192), 9216);
  for (int missing : {38, 40, 44, 66, 136, 144}) {
    EXPECT_EQ(std::count(table.begin(), table.end(), missing), 0) << missing;
  }
}

TEST(ManualValueTables, IsoWheelStartsFourAboveTheMinimumAndEndsOnTheMaximum) {
  const std::vector<float> steps = isoSteps(34, 3264);
  ASSERT_GE(steps.size(), 12u);
  EXPECT_THAT(std::vector<float>(steps.begin(), steps.begin() + 12),
              ElementsAre(38, 42, 46, 50, 54, 62, 70, 78, 86, 94, 106, 118));
  EXPECT_EQ(steps.back(), 3264);
  EXPECT_LT(steps[steps.size() - 2], 3264);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

  // A maximum that the increments land on exactly is not listed twice.
  EXPECT_THAT(isoSteps(34, 46), ElementsAre(38, 42, 46));
  // No room for a step: only the maximum.
  EXPECT_THAT(isoSteps(100, 100), ElementsAre(100));
  EXPECT_THAT(isoSteps(100, 102), ElementsAre(102));
}

TEST(ManualValueTables, NearestIndexPrefersTheLowestOnATie) {
  const std::vector<float> values{10, 20, 30, 40};
  const std::pair<double, std::size_t> cases[] = {
      {-5, 0}, {10, 0}, {14, 0}, {15, 0}, {16, 1}, {25, 1}, {26, 2}, {40, 3}, {1000, 3},
  };
  for (auto [value, index] : cases) EXPECT_EQ(nearestIndex(values, value), index) << value;
  EXPECT_EQ(nearestIndex(std::vector<int>{5, 5, 5}, 5), 0u);
  EXPECT_EQ(nearestIndex(std::vector<float>{}, 3), 0u);
  // 1/250 s lies between 1/241 and 1/256 and is nearer 256.
  EXPECT_EQ(shutterDenominators()[nearestIndex(shutterDenominators(), 250)], 256);
}

TEST(ManualValueTables, ExposureBiasCentresOnStepForty) {
  EXPECT_EQ(biasHighestStep(-8, 8), 80);
  EXPECT_EQ(biasHighestStep(-2, 2.6f), 23) << "4.6 EV is 23 whole steps, not 22.999";
  EXPECT_EQ(biasHighestStep(-2, 2.5f), 22);
  EXPECT_EQ(biasHighestStep(0, 0), 0);
  EXPECT_DOUBLE_EQ(biasStartStep(80, 0), 40);
  EXPECT_NEAR(biasStartStep(80, 1), 45, 1e-6);
  EXPECT_NEAR(biasStartStep(23, -0.3f), 11 - 1.5, 1e-6) << "half of an odd step count is whole; the offset is not";
  EXPECT_FLOAT_EQ(biasForStep(40), 0);
  EXPECT_FLOAT_EQ(biasForStep(45), 1.0f);
  EXPECT_FLOAT_EQ(biasForStep(0), -8);
  EXPECT_FLOAT_EQ(biasForStep(80), 8);
  // Step 40 is 0 EV even on a wheel of another length.
  EXPECT_FLOAT_EQ(biasForStep(40), 0);
}

TEST(ManualValueTables, FocusAndWhiteBalanceSteps) {
  EXPECT_FLOAT_EQ(lensPositionForStep(0), 0);
  EXPECT_FLOAT_EQ(lensPositionForStep(25), 0.5f);
  EXPECT_FLOAT_EQ(lensPositionForStep(kFocusHighestStep), 1);
  EXPECT_NEAR(focusStartStep(0.6f), 30, 1e-9);
  EXPECT_NEAR(focusStartStep(0.613f), 30.5, 1e-9) << "rounded to two decimals first";
  EXPECT_NEAR(focusStartStep(1), 50, 1e-9);

  EXPECT_FLOAT_EQ(temperatureForStep(0), 2500);
  EXPECT_FLOAT_EQ(temperatureForStep(30), 5500);
  EXPECT_FLOAT_EQ(temperatureForStep(kWhiteBalanceHighestStep), 9000);
  EXPECT_EQ(whiteBalanceStartStep(5500), 30);
  EXPECT_EQ(whiteBalanceStartStep(5549), 30);
  EXPECT_EQ(whiteBalanceStartStep(5551), 31);
  EXPECT_EQ(whiteBalanceStartStep(2500), 0);
  EXPECT_EQ(whiteBalanceStartStep(9000), 65);
  for (int step = 0; step <= kWhiteBalanceHighestStep; ++step) {
    EXPECT_EQ(whiteBalanceStartStep(temperatureForStep(step)), step);
  }
}

}  // namespace
}  // namespace tempello
