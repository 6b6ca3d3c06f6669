#pragma once

#include <QDateTime>
#include <filesystem>
#include <optional>

namespace tempello::media {

// When a movie was recorded, as the movie itself tells: the QuickTime
// creation_time of the file (or of its video track), else its name when it has
// the recorder's form "HV_dd_MM_yyyy_HH_mm_ss.MOV" or "..._ss-N.MOV" (local
// time). None when neither tells, or the file cannot be read.
std::optional<QDateTime> recordedDateOf(const std::filesystem::path& movie);

// recordedDateOf(movie), else the file's modification time; an invalid date
// when the file is gone.
QDateTime captureDateOf(const std::filesystem::path& movie);

}  // namespace tempello::media
