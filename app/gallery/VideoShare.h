#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tempello {

// Sharing videos: each is copied under a plain temporary name into the
// documents folder, the copies are handed to the share dialog, and they are
// removed once the share has ended.
//
// Error policy: failures are values (ShareFailure), never exceptions. Nothing
// is shared unless every video could be copied; then no copy is left behind.
// Removing the copies after the share is best effort: a copy left behind (the
// process killed meanwhile) is replaced by the next share of that position.

struct ShareFailure {
  std::filesystem::path file;  // the video that could not be shared (empty when none was given)
  QString reason;              // why, naming the file and what was being done
};

// Shows the share (the share dialog) and returns when it has ended.
using PresentShare = std::function<void(const std::vector<std::filesystem::path>& files)>;

// The temporary name of the video at `position` (from 0) of a share:
// "tmpVideo.mov", then "tmpVideo-2.mov", "tmpVideo-3.mov", ...
std::filesystem::path shareFileName(std::size_t position);

// Copies each of `sources`, in order, in chunks through a temporary file, to
// its shareFileName in `documentsFolder` (replacing a copy left there); calls
// `present` with the copies; removes them when it returns. None when shared.
std::optional<ShareFailure> shareVideos(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& documentsFolder, const PresentShare& present);

}  // namespace tempello
