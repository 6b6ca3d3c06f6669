#include "platform/media/MovieRecovery.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/media/FrameJournal.h"
#include "platform/media/HevcEncoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieDate.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/PictureConverter.h"
#include "platform/media/PlainMovie.h"
#include "platform/media/ProgressMarker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kShortestMovie = 2;
constexpr auto kProgressEvery = std::chrono::seconds(5);

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Whether the file's top-level boxes fill it exactly and make a plain movie
// (an index and samples, no fragments): what a finished writer leaves.
bool isCompletePlainMovie(const fs::path& movie) {
  try {
    const files::UniqueFd fd = files::openForReading(movie);
    const std::uint64_t size = fs::file_size(movie);
    bool index = false, samples = false;
    for (std::uint64_t position = 0; position < size;) {
      std::array<unsigned char, 16> header{};
      if (files::readAt(fd.get(), header.data(), header.size(), static_cast<off_t>(position), movie) < 8) return false;
      std::uint64_t boxSize = bigEndian(header.data(), 4);
      const std::string type(reinterpret_cast<const char*>(header.data() + 4), 4);
      if (boxSize == 1) boxSize = bigEndian(header.data() + 8, 8);
      if (boxSize == 0) boxSize = size - position;  // to the end of the file
      if (boxSize < 8 || boxSize > size - position || type == "moof") return false;
      index = index || type == "moov";
      samples = samples || type == "mdat";
      position += boxSize;
    }
    return index && samples;
  } catch (const std::exception&) {
    return false;
  }
}

// The movie made plain with the journal's frames after its own, encoded
// with the movie's settings.
std::int64_t completeWithJournal(const fs::path& movie, const fs::path& journal) {
  const JournalHeader header = FrameJournalReader(journal, std::numeric_limits<std::int64_t>::max()).header();
  HevcEncoder encoder(header.width, header.height, header.framesPerSecond, header.tuning);
  std::int64_t added = 0;
  logLine("Recovering an interrupted capture: " + movie.string());
  MovieTail tail{encoder, [&](std::int64_t lastIndex, const HevcEncoder::PacketSink& sink) {
                   const FrameJournalReader reader(journal, lastIndex);
                   const Frame picture = allocatePicture(header.width, header.height);
                   const auto total = static_cast<std::int64_t>(reader.frames().size());
                   auto said = std::chrono::steady_clock::now();
                   for (const JournaledFrame& frame : reader.frames()) {
                     reader.load(frame, *picture);
                     encoder.encode(*picture, frame.index, sink);
                     ++added;
                     // A long journal takes minutes at full size: say how far it has got.
                     if (std::chrono::steady_clock::now() - said >= kProgressEvery && added < total) {
                       said = std::chrono::steady_clock::now();
                       logLine("Recovering " + movie.filename().string() + ": " + std::to_string(added) + " of " +
                               std::to_string(total) + " journaled frames encoded");
                     }
                   }
                   encoder.drain(sink);
                 }};
  const std::int64_t frames = makePlainInPlace(movie, &tail);
  if (added > 0) logLine("Added " + std::to_string(added) + " journaled frames to " + movie.string());
  return frames;
}

// A journal that is a symbolic link is neither read nor deleted.
bool usableJournal(const fs::path& journal) {
  if (files::isSymbolicLink(journal)) {
    logLine("Not reading the frame journal " + journal.string() + ": it is a symbolic link, left as it is");
    return false;
  }
  std::error_code ignored;
  return fs::exists(journal, ignored);
}

std::int64_t makeComplete(const fs::path& movie, const fs::path& journal) {
  if (usableJournal(journal)) {
    try {
      return completeWithJournal(movie, journal);
    } catch (const MediaError& error) {
      logLine("Recovering " + movie.string() + " without its journaled frames: " + error.what());
    }
  }
  if (!isCompletePlainMovie(movie)) return makePlainInPlace(movie);
  const auto info = probeMovie(movie);
  if (!info) throw MovieUnreadable(movie.string() + " cannot be read as a movie");
  return info->frameCount;
}

void removeJournal(const fs::path& journal) {
  if (files::isSymbolicLink(journal)) return;
  try {
    files::removeName(journal);
  } catch (const files::FileError& error) {
    logLine(std::string("Cannot delete a frame journal: ") + error.what());
  }
}

// The movie of one abandoned marker, made plain; none if there is nothing to keep.
std::optional<RecoveredMovie> recover(const fs::path& movie, ProgressMarker& marker) {
  std::error_code ignored;
  std::int64_t frames = 0;
  const fs::path journal = journalFileOf(movie);
  try {
    if (files::isSymbolicLink(movie)) {
      logLine("Not recovering " + movie.string() + ": it is a symbolic link, left as it is");
      return std::nullopt;
    }
    if (!fs::exists(movie)) {
      removeJournal(journal);
      marker.remove();
      return std::nullopt;
    }
    frames = makeComplete(movie, journal);
  } catch (const MovieUnreadable& error) {
    // An interrupted file holds at least its empty index once the writer has
    // started; anything else is not ours to delete.
    if (fs::file_size(movie, ignored) == 0) {
      frames = 0;
    } else {
      logLine("Cannot recover " + movie.string() + ", left as it is: " + error.what());
      return std::nullopt;
    }
  } catch (const std::exception& error) {  // MediaError, or a file error
    logLine("Cannot recover " + movie.string() + ", left as it is: " + error.what());
    return std::nullopt;
  }
  // The movie is safely written with every frame the journal held.
  removeJournal(journal);
  if (frames < kShortestMovie) {
    fs::remove(movie, ignored);
    marker.remove();
    logLine("Removed " + movie.string() + ": an interrupted movie with " + std::to_string(frames) + " frame(s)");
    return std::nullopt;
  }
  logLine("Recovered " + movie.string() + " with " + std::to_string(frames) + " frames");
  return RecoveredMovie{movie, frames, captureDateOf(movie), std::make_shared<ProgressMarker>(std::move(marker))};
}

}  // namespace

std::vector<RecoveredMovie> recoverInterruptedMovies(const fs::path& folder) {
  ProgressMarker::removeLeftovers(folder);
  std::vector<RecoveredMovie> recovered;
  for (const fs::path& markerFile : ProgressMarker::markersIn(folder)) {
    std::optional<ProgressMarker> marker = ProgressMarker::claimAbandoned(markerFile);
    if (!marker) continue;  // a live writer's, or already gone
    if (auto movie = recover(*ProgressMarker::movieOf(markerFile), *marker)) recovered.push_back(*movie);
  }
  return recovered;
}

}  // namespace tempello::media
