#include "cli/CapturePreflight.h"

#include "app/recording/TimeLapseRecorder.h"
#include "platform/base/Files.h"
#include "platform/media/JournalCodec.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/PictureConverter.h"
#include "platform/photos/PhotoLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tempello::cli {

std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

namespace {

// Frames the journal holds even where the encoder keeps up on average.
constexpr std::uint64_t kFewFrames = 8;

// Creating and removing a file tells more than any permission bit: a full
// disk, a read-only file system, a file where the folder should be.
std::optional<std::string> whyFolderTakesNoFile(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / (".tempello-probe-" + std::to_string(::getpid()));
  try {
    files::createExclusive(probe);
    files::removeName(probe);
  } catch (const files::FileError& error) {
    return std::string("Movies cannot be written in ") + folder.string() + ": " + error.what() + ".";
  }
  return std::nullopt;
}

}  // namespace

media::EncoderQuality captureQuality(const CaptureOptions& options) {
  const auto [width, height] = movieSize(options.format);
  const std::chrono::duration<double> interval(captureDurationSeconds(options.plan) /
                                               static_cast<double>(options.plan.nframes));
  return options.quality.value_or(media::defaultQuality(interval, width, height));
}

std::uint64_t estimatedMovieBytes(const CaptureOptions& options) {
  const auto [width, height] = movieSize(options.format);
  return static_cast<std::uint64_t>(options.plan.nframes) *
         media::estimatedFrameBytes(captureQuality(options), width, height);
}

std::uint64_t neededSpace(const CaptureOptions& options) {
  const auto [width, height] = movieSize(options.format);
  const auto frames = static_cast<std::uint64_t>(options.plan.nframes);
  const std::uint64_t movie = estimatedMovieBytes(options);
  // The journal holds the frames waiting for the encoder, compressed: where
  // the encoder is slower than the interval, the share of the frames it falls
  // behind by, and always a few.
  const double interval = captureDurationSeconds(options.plan) / static_cast<double>(options.plan.nframes);
  const double encoding = media::estimatedSecondsPerFrame(captureQuality(options), width, height);
  const double behind = std::max(0.0, 1.0 - interval / encoding);
  const std::uint64_t waiting = std::min<std::uint64_t>(
      frames, kFewFrames + static_cast<std::uint64_t>(std::ceil(behind * static_cast<double>(frames))));
  const auto journal = static_cast<std::uint64_t>(static_cast<double>(waiting * media::pictureBytes(width, height)) *
                                                  media::JournalCodec::kLargestShare);
  return 2 * movie + journal;
}

std::optional<std::string> whyCaptureCannotStart(const CaptureOptions& options, const std::filesystem::path& documents,
                                                 photos::PhotoLibrary& library) {
  if (auto why = whyFolderTakesNoFile(documents)) return why;
  if (const photos::FetchResult videos = library.fetchVideos(); !videos.ok()) {
    return "The video library cannot be opened: " + videos.error().toStdString();
  }
  std::uint64_t free = 0;
  try {
    free = files::freeSpace(documents);
  } catch (const files::FileError& error) {
    return std::string(error.what());
  }
  const std::uint64_t needed = neededSpace(options);
  if (free >= needed) return std::nullopt;
  return "Not enough free space in " + documents.string() + " for this capture: its movie needs up to " +
         megabytes(needed) + " while it is written and finished, and " + megabytes(free) +
         " are free. Free some space, or plan fewer frames.";
}

}  // namespace tempello::cli
