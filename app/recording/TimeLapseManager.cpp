#include "app/recording/TimeLapseManager.h"

#include "app/recording/MovieStorage.h"
#include "platform/base/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/FrameJournal.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/ProgressMarker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

namespace tempello {

namespace fs = std::filesystem;

std::string movieFileName(const QDateTime& localTime) {
  return "HV_" + localTime.toString("dd_MM_yyyy_HH_mm_ss").toStdString() + ".MOV";
}

int trackRotationDegrees(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::landscapeLeft: return -90;
    case DeviceOrientation::landscapeRight: return 90;
    default: return 0;
  }
}

TimeLapseManager::TimeLapseManager(photos::PhotoLibrary& library, UserDefaults& defaults, fs::path documents,
                                   Clock clock)
    : library_(library), defaults_(defaults), documents_(std::move(documents)), clock_(std::move(clock)) {}

TimeLapseManager::~TimeLapseManager() = default;

void TimeLapseManager::setUp(int width, int height) {
  outputMovieURL_ = documents_ / movieFileName(clock_());
  media::MovieSettings settings;
  settings.width = width;
  settings.height = height;
  settings.rotationDegrees = trackRotationDegrees(currentOrientation_);
  settings.quality = quality();
  writer_ = std::make_shared<media::MovieWriter>(outputMovieURL_, settings);
  // Each movie has its own, so that its losses are counted apart.
  handOver_ = std::make_shared<FrameHandOver>();
  // x265 takes a while to open at full size: not while the first frame waits.
  writer_->prepare();
}

media::EncoderQuality TimeLapseManager::quality() const {
  if (qualityChoice_) return *qualityChoice_;
  const media::MovieSettings defaults;
  const int width = writer_ != nullptr ? writer_->settings().width : defaults.width;
  const int height = writer_ != nullptr ? writer_->settings().height : defaults.height;
  return media::defaultQuality(frameInterval_, width, height);
}

void TimeLapseManager::setFrameInterval(std::chrono::duration<double> interval) {
  frameInterval_ = interval;
  if (writer_ == nullptr || writer_->status() != media::WriterStatus::prepared) return;
  const media::MovieSettings& prepared = writer_->settings();
  if (prepared.quality != quality()) setUp(prepared.width, prepared.height);
}

MovieSink::AppendResult TimeLapseManager::append(std::int64_t index, const imaging::Image& image,
                                                 const imaging::RenderContext& context) {
  if (writer_ == nullptr || image.isNull()) return AppendResult::failed;
  if (handOver_->busy()) return AppendResult::notYet;
  if (index == 0) {
    if (!writer_->startWriting()) return AppendResult::failed;
    // The name actually taken: a suffix when another capture has the same second.
    outputMovieURL_ = writer_->outputFile();
    logLine("Movie file: " + outputMovieURL_.filename().string());
  }
  if (writer_->status() == media::WriterStatus::failed) return AppendResult::failed;
  // The writer takes every frame while it writes (a backlog waits on disk);
  // one it cannot take on the way is counted by the hand-over.
  handOver_->start(writer_, index, image, context);
  return AppendResult::appended;
}

std::int64_t TimeLapseManager::framesOnDisk() const { return writer_ != nullptr ? writer_->framesOnDisk() : 0; }

bool TimeLapseManager::writingFailed() const {
  return writer_ != nullptr && writer_->status() == media::WriterStatus::failed;
}

std::string TimeLapseManager::errorMessage() const {
  return writer_ != nullptr ? writer_->errorMessage() : "no movie is prepared";
}

namespace {

// "0.42 s"
std::string secondsText(std::chrono::steady_clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(duration).count());
  return text;
}

// Waits for the writer's completion, telling `progress` where finishing has
// got to every half second meanwhile.
std::pair<bool, std::string> waitForFinishing(media::MovieWriter& writer,
                                              std::future<std::pair<bool, std::string>> finished,
                                              const MovieSink::ProgressHandler& progress) {
  while (finished.wait_for(std::chrono::milliseconds(500)) != std::future_status::ready) {
    if (!progress) continue;
    const std::int64_t left = std::max<std::int64_t>(0, writer.framesAppended() - writer.framesEncoded());
    progress({writer.framesOnDisk(), left, writer.secondsPerFrame() * static_cast<double>(left)});
  }
  return finished.get();
}

}  // namespace

void TimeLapseManager::finishAndStore(std::int64_t frames, OutcomeHandler handler, ProgressHandler progress) {
  std::shared_ptr<media::MovieWriter> writer = std::move(writer_);
  writer_ = nullptr;
  std::shared_ptr<FrameHandOver> handOver = std::move(handOver_);
  const bool moveFile = !defaults_.boolForKey(UserDefaults::kBackupOn);
  photos::PhotoLibrary* library = &library_;
  // Finishing waits for the last frame's hand-over and for the encoder; it
  // runs on a worker so the main thread and the next recording go on meanwhile.
  dispatch::asyncGlobal(dispatch::QoS::userInitiated, [writer, frames, moveFile, library, handler, handOver,
                                                       progress]() mutable {
    RecordingOutcome outcome;
    outcome.frames = frames;
    std::chrono::steady_clock::duration handOverTime{};
    if (handOver != nullptr) {
      handOver->wait();
      outcome.dropped = handOver->takeLost();
      handOverTime = handOver->longestHandOver();
    }
    if (writer == nullptr || writer->status() == media::WriterStatus::prepared) {
      outcome.kind = RecordingOutcome::Kind::failed;
      outcome.message = "no movie was being written";
      handler(outcome);
      return;
    }
    std::promise<std::pair<bool, std::string>> finished;
    writer->finishWriting([&finished](bool success, const std::string& error) { finished.set_value({success, error}); });
    const auto [success, error] = waitForFinishing(*writer, finished.get_future(), progress);
    outcome.file = writer->outputFile();
    // What the movie holds, not what was handed to it.
    outcome.frames = writer->framesOnDisk();
    logLine("Frame journal: " + std::to_string(writer->journalBytes() / 1000000) + " MB written for " +
            std::to_string(writer->framesAppended()) + " frames; each on disk within " +
            secondsText(handOverTime + writer->longestJournalWait()) + " of being taken");
    if (!success) {
      outcome.writeFailure = error;
      if (outcome.frames < 2) {
        outcome.kind = RecordingOutcome::Kind::failed;
        outcome.message = error;
      } else {
        // The file and its marker stay: the next start makes it a movie and stores it.
        outcome.kind = RecordingOutcome::Kind::notStored;
        outcome.message = "The " + std::to_string(outcome.frames) + " frames written are kept in " +
                          outcome.file.string() +
                          " and will be stored the next time tempello starts with room on the disk.";
      }
      writer.reset();
      handler(outcome);
      return;
    }
    // One owner however often the completion is copied on its way, so that
    // letting go of it unlocks a marker left for the next start.
    auto finishedWriter = std::make_shared<std::shared_ptr<media::MovieWriter>>(std::move(writer));
    storeInLibrary(*library, std::move(outcome), moveFile, [finishedWriter, handler](RecordingOutcome stored) {
      // Until the library holds the movie its marker stays, so that a stop in
      // between leaves it to the next start.
      if (stored.kind == RecordingOutcome::Kind::stored) (*finishedWriter)->markStored();
      finishedWriter->reset();
      handler(stored);
    });
  });
}

void TimeLapseManager::abandon() {
  if (writer_ == nullptr) return;
  // Nothing may still be writing to the file about to be removed.
  handOver_.reset();
  const bool started = writer_->status() != media::WriterStatus::prepared;
  const fs::path file = writer_->outputFile();
  writer_.reset();
  if (started) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(media::journalFileOf(file), ignored);
    fs::remove(media::ProgressMarker::markerOf(file), ignored);
  }
}

}  // namespace tempello
