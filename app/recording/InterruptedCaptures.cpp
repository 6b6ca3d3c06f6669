#include "app/recording/InterruptedCaptures.h"

#include "app/recording/MovieStorage.h"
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
    outcomes.push_back(stored.get_future().get());
  }
  return outcomes;
}

}  // namespace tempello
