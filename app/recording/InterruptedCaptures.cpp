#include "app/recording/InterruptedCaptures.h"

#include "app/recording/MovieStorage.h"
#include "platform/base/Log.h"
#include "platform/media/MovieRecovery.h"

#include <future>

namespace tempello {

std::vector<RecordingOutcome> storeInterruptedCaptures(photos::PhotoLibrary& library,
                                                       const std::filesystem::path& documents, bool moveFile) {
  std::vector<RecordingOutcome> outcomes;
  for (const media::RecoveredMovie& movie : media::recoverInterruptedMovies(documents)) {
    RecordingOutcome finished;
    finished.frames = movie.frameCount;
    finished.file = movie.file;
    std::promise<RecordingOutcome> stored;
    storeInLibrary(library, finished, moveFile, [&stored](RecordingOutcome outcome) { stored.set_value(outcome); });
    RecordingOutcome outcome = stored.get_future().get();
    const std::string what = "Recovered an interrupted capture of " + std::to_string(outcome.frames) + " frames";
    if (outcome.kind == RecordingOutcome::Kind::stored) {
      movie.markStored();
      logLine(what + ": " + outcome.file.string());
    } else {
      logLine(what + ". " + outcome.message + " It will be offered to the library again at the next start.");
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::vector<std::filesystem::path> capturesBeingWritten(const std::filesystem::path& documents) {
  std::vector<std::filesystem::path> movies;
  for (const std::filesystem::path& marker : media::ProgressMarker::markersIn(documents)) {
    // A marker nobody holds can be claimed for a moment (and is let go at once).
    if (media::ProgressMarker::claimAbandoned(marker)) continue;
    std::error_code gone;
    if (std::filesystem::exists(marker, gone)) movies.push_back(*media::ProgressMarker::movieOf(marker));
  }
  return movies;
}

}  // namespace tempello
