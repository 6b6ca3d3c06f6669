/*
 * Takes a finished movie through three asynchronous library calls in a row: asking for access,
 * storing the video, then asking for a file that can be played. Each step starts inside the
 * callback of the one before, and a refusal or a storing error ends the chain early through
 * notStored(). The callbacks hold the library by reference, so it has to outlive them, while the
 * outcome and handler travel as copies.
 */
#include "app/recording/MovieStorage.h"

#include "platform/base/Log.h"
#include "platform/photos/PhotoLibrary.h"

namespace tempello {

using photos::AuthorizationStatus;

namespace {

RecordingOutcome notStored(RecordingOutcome outcome, const std::string& reason) {
  outcome.kind = RecordingOutcome::Kind::notStored;
  outcome.message = reason + " The movie stays in " + outcome.file.string();
  return outcome;
}

}  // namespace

void storeInLibrary(photos::PhotoLibrary& library, RecordingOutcome finished, bool moveFile,
                    std::function<void(RecordingOutcome)> handler) {
  library.requestAuthorization([&library, finished, moveFile, handler](AuthorizationStatus status) {
    if (status != AuthorizationStatus::authorized && status != AuthorizationStatus::limited) {
      handler(notStored(finished, "Tempello may not add videos to the video library."));
      return;
    }
    library.storeVideo(finished.file, moveFile,
                       [&library, finished, handler](std::optional<photos::Asset> asset, const QString& error) {
                         if (!asset) {
                           logLine("Could not store the movie: " + error.toStdString());
                           handler(notStored(finished, "The video library could not store it: " +
                                                           error.toStdString() + "."));
                           return;
                         }
                         logLine("Saved in photo library");
                         // The movie counts as stored from here on: without a playable file the
                         // outcome is still stored and keeps the path it came with.
                         library.requestPlayableFile(*asset, [finished, handler](auto file) {
                           RecordingOutcome outcome = finished;
                           outcome.kind = RecordingOutcome::Kind::stored;
                           if (file) outcome.file = *file;
                           handler(outcome);
                         });
                       });
  });
}

}  // namespace tempello
