#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace tempello {

// The manual controls' wheels: which value each step stands for, and which
// step a device value sits on. Pure functions; step 0 is the wheel's left end.

// Exposure bias: 0.2 EV a step, step 40 is 0 EV whatever the device's range.
constexpr int kBiasZeroStep = 40;
constexpr double kBiasEVPerStep = 0.2;
// Focus: lens position 0 to 1 over 50 steps.
constexpr int kFocusHighestStep = 50;
constexpr double kLensPositionPerStep = 0.02;
// White balance: 2500 K to 9000 K in 100 K steps.
constexpr int kWhiteBalanceHighestStep = 65;
constexpr double kWhiteBalanceLowestKelvin = 2500;
constexpr double kKelvinPerStep = 100;

// Shutter speeds as denominators of a second (1/1 s to 1/16384 s), in wheel
// order: 98 entries.
const std::vector<int>& shutterDenominators();
// Exposure time of shutter step `step` (an index of shutterDenominators()).
double shutterSecondsForStep(int step);

// The ISO wheel of a format whose ISO runs from `minISO` to `maxISO`: steps 4
// apart for the first five values, then 8, 12, 16, ... apart; the first value
// is minISO + 4 (the minimum itself is not on the wheel) and the last is
// exactly maxISO.
std::vector<float> isoSteps(float minISO, float maxISO);

// The index of the entry closest to `value`; on a tie the lowest index. 0 for
// an empty list.
template <typename Number>
std::size_t nearestIndex(const std::vector<Number>& values, double value) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (std::abs(static_cast<double>(values[i]) - value) < std::abs(static_cast<double>(values[best]) - value)) best = i;
  }
  return best;
}

// The bias wheel's highest step: the whole number of 0.2 EV steps in the
// device's range.
int biasHighestStep(float minBias, float maxBias);
// Where the bias wheel starts for the current bias: the middle of the wheel
// plus the bias in steps (may be fractional).
double biasStartStep(int highestStep, float bias);
float biasForStep(int step);

float lensPositionForStep(int step);
// The current lens position rounded to two decimals, in steps (may be fractional).
double focusStartStep(float lensPosition);

// Colour temperature of white-balance step `step`, in kelvin (a whole hundred).
float temperatureForStep(int step);
// The step of the current colour temperature (outside 0..65 for a temperature
// beyond the wheel's).
int whiteBalanceStartStep(float temperature);

}  // namespace tempello
