#pragma once

#include <filesystem>

namespace tempello::photos::testing {

// Tiny movies made once per test process by the ffmpeg command line.
enum class TestMovie {
  stripes,        // 96 x 32, six frames: red, green and blue thirds from left to right
  stripesTurned,  // the same frames, shown turned a quarter counterclockwise
};

// A fresh copy of the movie at `file`, for a test to store, move or spoil.
void copyTestMovie(TestMovie movie, const std::filesystem::path& file);

}  // namespace tempello::photos::testing
