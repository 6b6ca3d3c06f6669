#pragma once

#include <QtGlobal>
#include <filesystem>

namespace tempello::photos::testing {

// Tiny movies made once per test process by the ffmpeg command line.
enum class TestMovie {
  stripes,        // 96 x 32, six frames: red, green and blue thirds from left to right
  stripesTurned,  // the same frames, shown turned a quarter counterclockwise
  stripesDated,   // the same frames, with the creation time kTestMovieCreatedMs
  // Two seconds of a moving pattern, 96 x 128 at 30 fps, the index before the
  // frames as in the application's finished movies: most of its bytes are frames.
  patternIndexFirst,
};

// 2021-04-05 06:07:08 UTC
constexpr qint64 kTestMovieCreatedMs = 1'617'602'828'000;

// A fresh copy of the movie at `file`, for a test to store, move or spoil.
void copyTestMovie(TestMovie movie, const std::filesystem::path& file);

}  // namespace tempello::photos::testing
