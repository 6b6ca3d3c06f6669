#pragma once

#include <filesystem>

namespace tempello::media::testing {

// Overwrites the transform in the first track header of a QuickTime file with
// a pure rotation by `radians` in the track-matrix convention a = cos, b = sin,
// c = -sin, d = cos. False if the file has no track header.
bool overwriteTrackRotation(const std::filesystem::path& file, double radians);

}  // namespace tempello::media::testing
