#include "app/engine/ManualValueTables.h"

#include <algorithm>

namespace tempello {

namespace {

// Appends first, first + step, ... up to and including last.
void appendRange(std::vector<int>& table, int first, int last, int step) {
  for (int value = first; value <= last; value += step) table.push_back(value);
}

std::vector<int> makeShutterDenominators() {
  std::vector<int> table;
  appendRange(table, 1, 20, 1);
  appendRange(table, 22, 36, 2);
  table.push_back(42);
  appendRange(table, 46, 62, 4);
  table.push_back(64);
  appendRange(table, 72, 112, 8);
  table.push_back(128);
  appendRange(table, 145, 241, 16);
  appendRange(table, 256, 512, 32);
  appendRange(table, 576, 1024, 64);
  appendRange(table, 1152, 2048, 128);
  appendRange(table, 2304, 4096, 256);
  appendRange(table, 4608, 8192, 512);
  appendRange(table, 9216, 16384, 1024);
  return table;
}

// Values that are a whole number of steps in decimal come out a hair under it
// in binary (4.6 / 0.2 = 22.999...); this keeps such a step on the wheel.
constexpr double kWholeStepTolerance = 1e-6;

}  // namespace

const std::vector<int>& shutterDenominators() {
  static const std::vector<int> table = makeShutterDenominators();
  return table;
}

double shutterSecondsForStep(int step) { return 1.0 / shutterDenominators().at(static_cast<std::size_t>(step)); }

std::vector<float> isoSteps(float minISO, float maxISO) {
  std::vector<float> steps;
  if (minISO < maxISO) {
    float value = minISO;
    float increment = 4;
    for (int i = 0;; ++i) {
      if (i % 5 == 0) increment = 4.0f * static_cast<float>(i / 5 + 1);
      value += increment;
      if (value >= maxISO) break;
      steps.push_back(value);
    }
  }
  if (std::find(steps.begin(), steps.end(), maxISO) == steps.end()) steps.push_back(maxISO);
  return steps;
}

int biasHighestStep(float minBias, float maxBias) {
  const double steps = (static_cast<double>(maxBias) - minBias) / kBiasEVPerStep;
  return std::max(0, static_cast<int>(std::floor(steps + kWholeStepTolerance)));
}

double biasStartStep(int highestStep, float bias) { return highestStep / 2 + bias / kBiasEVPerStep; }

float biasForStep(int step) { return static_cast<float>((step - kBiasZeroStep) * kBiasEVPerStep); }

float lensPositionForStep(int step) { return static_cast<float>(step * kLensPositionPerStep); }

double focusStartStep(float lensPosition) {
  return std::round(static_cast<double>(lensPosition) * 100) / 100 / kLensPositionPerStep;
}

float temperatureForStep(int step) {
  const double kelvin = step * kKelvinPerStep + kWhiteBalanceLowestKelvin;
  return static_cast<float>(std::round(kelvin / 100) * 100);
}

int whiteBalanceStartStep(float temperature) {
  return static_cast<int>(std::lround(temperature / kKelvinPerStep) -
                          std::lround(kWhiteBalanceLowestKelvin / kKelvinPerStep));
}

}  // namespace tempello
