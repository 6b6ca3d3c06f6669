#include "platform/media/MovieWriter.h"

#include "platform/base/Log.h"
#include "platform/media/FragmentedMovieFile.h"
#include "platform/media/FrameJournal.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/HevcEncoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"
#include "platform/media/PlainMovie.h"
#include "platform/media/ProgressMarker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tempello::media {

namespace fs = std::filesystem;
using Completion = std::function<void(bool success, const std::string& error)>;

namespace {

bool validSize(const MovieSettings& settings) {
  return settings.width > 0 && settings.height > 0 && settings.width % 2 == 0 && settings.height % 2 == 0;
}

void checkSettings(const MovieSettings& settings) {
  if (!validSize(settings)) {
    throw MediaError("cannot encode a " + std::to_string(settings.width) + " x " + std::to_string(settings.height) +
                     " movie: the sides must be positive and even");
  }
  if (settings.framesPerSecond <= 0) throw MediaError("the frame rate must be positive");
  if (settings.rotationDegrees % 90 != 0) throw MediaError("the rotation must be a multiple of 90 degrees");
}

EncoderTuning tuningFor(const MovieSettings& settings) { return settings.tuning.value_or(tuningOf(settings.quality)); }

std::unique_ptr<HevcEncoder> openEncoder(const MovieSettings& settings) {
  checkSettings(settings);
  return std::make_unique<HevcEncoder>(settings.width, settings.height, settings.framesPerSecond,
                                       tuningFor(settings));
}

}  // namespace

// One picture being encoded, one being filled and one queued at the least,
// so that a queued frame can always give its picture up.
std::size_t queueCapacity(const MovieSettings& settings) {
  if (!validSize(settings)) return 3;
  return std::max<std::size_t>(3, settings.queueBudgetBytes / pictureBytes(settings.width, settings.height));
}

class MovieWriter::Impl {
 public:
  Impl(fs::path file, MovieSettings settings)
      : requested_(std::move(file)),
        settings_(std::move(settings)),
        queue_(queueCapacity(settings_), [this] { return allocatePicture(settings_.width, settings_.height); }),
        output_(requested_) {}
  ~Impl();

  void prepare();
  bool start();
  bool isReady() const { return status() == WriterStatus::writing; }
  bool append(const imaging::PixelBuffer& buffer, std::int64_t frameIndex);
  void finish(Completion completion);
  void markStored();

  WriterStatus status() const;
  std::string error() const;
  fs::path output() const;
  const MovieSettings& settings() const { return settings_; }
  std::int64_t framesOnDisk() const;
  std::int64_t framesEncoded() const { return framesEncoded_; }
  std::int64_t framesAppended() const { return framesAppended_; }
  double secondsPerFrame() const { return secondsPerFrame_; }
  std::int64_t journalBytes() const;
  std::chrono::steady_clock::duration longestJournalWait() const;

 private:
  void open();
  // The journal once writing has started; null before.
  const FrameJournal* startedJournal() const;
  files::CreatedFile createMovieFile();
  Frame takePicture();
  void run();
  void encode(QueuedPicture& queued);
  void writePacket(AVPacket& packet);
  void complete();
  void closeInterrupted();
  void releaseMarker();
  void releaseFromJournal(std::int64_t frameIndex);
  void removeJournal();
  // Runs a step on the encoder thread; a failure ends the movie as failed.
  template <typename Step>
  void guarded(Step step);
  void fail(const std::string& message);

  const fs::path requested_;
  const MovieSettings settings_;
  FrameQueue queue_;
  PictureConverter converter_;  // used by the appending thread
  std::future<std::unique_ptr<HevcEncoder>> openingEncoder_;
  std::atomic<WriterStatus> status_{WriterStatus::prepared};
  std::atomic<std::int64_t> framesInMovie_{0};
  std::atomic<std::int64_t> framesEncoded_{0};
  std::atomic<std::int64_t> framesAppended_{0};
  std::atomic<double> secondsPerFrame_{0};
  std::atomic<std::int64_t> lastIndex_{-1};
  std::atomic<bool> cancelling_{false};
  bool journalGrows_ = false;  // the encoder thread's

  mutable std::mutex mutex_;  // guards the four below
  std::string error_;
  fs::path output_;
  std::optional<Completion> completion_;
  std::optional<ProgressMarker> marker_;
  // Pictures from append() until the encoder has written them into the file;
  // reads the queue's pictures, so it is declared (and destroyed) after it.
  std::unique_ptr<FrameJournal> journal_;

  // Owned by the encoder thread once it runs.
  Frame fromDisk_;  // a frame read back from the journal
  std::unique_ptr<HevcEncoder> encoder_;
  std::unique_ptr<FragmentedMovieFile> file_;
  std::thread thread_;
};

MovieWriter::Impl::~Impl() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Destroyed from its own completion, the last thing the thread does.
    thread_.detach();
    return;
  }
  bool finishing;
  {
    std::lock_guard lock(mutex_);
    finishing = completion_.has_value();
  }
  if (!finishing) {
    cancelling_ = true;
    queue_.close();
  }
  thread_.join();
}

void MovieWriter::Impl::prepare() {
  if (status_ != WriterStatus::prepared || openingEncoder_.valid()) return;
  openingEncoder_ = std::async(std::launch::async, [settings = settings_] { return openEncoder(settings); });
}

bool MovieWriter::Impl::start() {
  if (status_ != WriterStatus::prepared) return false;
  try {
    open();
  } catch (const MediaError& error) {
    fail(error.what());
    return false;
  }
  status_ = WriterStatus::writing;
  thread_ = std::thread([this] { run(); });
  return true;
}

void MovieWriter::Impl::open() {
  prepare();
  std::unique_ptr<HevcEncoder> encoder = openingEncoder_.get();
  files::CreatedFile created = createMovieFile();
  {
    std::lock_guard lock(mutex_);
    output_ = created.path;
  }
  try {
    ProgressMarker marker = ProgressMarker::create(created.path);
    {
      std::lock_guard lock(mutex_);
      marker_ = std::move(marker);
    }
    const auto creationTime = settings_.creationTime.value_or(std::chrono::system_clock::now());
    journal_ = std::make_unique<FrameJournal>(
        journalFileOf(created.path), JournalHeader{settings_.width, settings_.height, settings_.framesPerSecond,
                                                   settings_.rotationDegrees, tuningFor(settings_), creationTime});
    // The new names survive a power loss.
    asMediaError([&] { files::syncFolder(created.path.parent_path()); });
    file_ = std::make_unique<FragmentedMovieFile>(std::move(created.fd), *encoder, settings_.rotationDegrees,
                                                  creationTime);
  } catch (const MediaError&) {
    file_.reset();
    if (journal_) {
      try {
        journal_->remove();
      } catch (const MediaError&) {
      }
      journal_.reset();
    }
    {
      std::lock_guard lock(mutex_);
      if (marker_) marker_->remove();
      marker_.reset();
    }
    std::error_code ignored;
    fs::remove(created.path, ignored);
    throw;
  }
  encoder_ = std::move(encoder);
}

// A movie name whose journal's name is free too: a name taken by something
// else (a file or a link planted there) is passed over.
files::CreatedFile MovieWriter::Impl::createMovieFile() {
  std::vector<files::CreatedFile> passedOver;
  for (;;) {
    files::CreatedFile created = asMediaError([&] { return files::createWithFreeName(requested_); });
    std::error_code error;
    const bool journalNameTaken = fs::symlink_status(journalFileOf(created.path), error).type() != fs::file_type::not_found;
    if (!journalNameTaken) {
      for (const files::CreatedFile& reserved : passedOver) fs::remove(reserved.path, error);
      return created;
    }
    logLine("Not writing " + created.path.filename().string() + ": " + journalFileOf(created.path).filename().string() +
            " is there already");
    passedOver.push_back(std::move(created));  // keeps the name from being chosen again
  }
}

bool MovieWriter::Impl::append(const imaging::PixelBuffer& buffer, std::int64_t frameIndex) {
  if (status() != WriterStatus::writing || frameIndex <= lastIndex_) return false;
  Frame picture;
  try {
    picture = takePicture();
    if (!picture) {
      logLine("Frame " + std::to_string(frameIndex) + " not taken: no picture memory is free");
      return false;
    }
    converter_.convert(buffer, *picture);
  } catch (const MediaError& error) {
    queue_.giveBack(std::move(picture));
    logLine("Frame " + std::to_string(frameIndex) + " not taken: " + error.what());
    return false;
  }
  const AVFrame& queued = *picture;
  if (!queue_.push(std::move(picture), frameIndex)) return false;
  journal_->add(queued, frameIndex);
  lastIndex_ = frameIndex;
  ++framesAppended_;
  return true;
}

// A free picture, or one whose frame the journal has copied out already: that
// frame waits on disk, and the encoder reads it back when it comes to it.
// When the journal has not copied out any queued picture yet, waits for it.
Frame MovieWriter::Impl::takePicture() {
  if (Frame picture = queue_.take()) return picture;
  const auto onDisk = [this](std::int64_t index) { return journal_->copied(index); };
  if (Frame picture = queue_.evictNewest(onDisk)) return picture;
  journal_->waitUntilCopied(lastIndex_);
  if (Frame picture = queue_.evictNewest(onDisk)) return picture;
  return queue_.take();  // the encoder gave one back meanwhile, or none
}

void MovieWriter::Impl::finish(Completion completion) {
  {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() && !completion_) {
      completion_ = std::move(completion);
      queue_.close();
      return;
    }
  }
  const std::string reason = status_ == WriterStatus::prepared ? "the movie was not started" : error();
  if (completion) completion(false, reason.empty() ? "the movie is already finishing" : reason);
}

void MovieWriter::Impl::markStored() {
  std::lock_guard lock(mutex_);
  if (status_ != WriterStatus::completed || !marker_) return;
  marker_->remove();
  marker_.reset();
}

// A journal that cannot keep frames fails the movie at once, not when the
// encoder comes to the frames it lost.
WriterStatus MovieWriter::Impl::status() const {
  const WriterStatus status = status_;
  if (status == WriterStatus::writing && !journal_->failure().empty()) return WriterStatus::failed;
  return status;
}

// Other threads read journal_ only once status_ says that open() has set it.
const FrameJournal* MovieWriter::Impl::startedJournal() const {
  return status_ == WriterStatus::prepared ? nullptr : journal_.get();
}

std::string MovieWriter::Impl::error() const {
  {
    std::lock_guard lock(mutex_);
    if (!error_.empty()) return error_;
  }
  const FrameJournal* journal = startedJournal();
  return journal != nullptr ? journal->failure() : std::string();
}

// The frames in the movie and those after them in the journal: both hold a
// beginning of the frames appended.
std::int64_t MovieWriter::Impl::framesOnDisk() const {
  const std::int64_t inMovie = framesInMovie_;
  const FrameJournal* journal = startedJournal();
  return journal != nullptr ? std::max(inMovie, journal->durableCount()) : inMovie;
}

std::int64_t MovieWriter::Impl::journalBytes() const {
  const FrameJournal* journal = startedJournal();
  return journal != nullptr ? journal->bytesWritten() : 0;
}

std::chrono::steady_clock::duration MovieWriter::Impl::longestJournalWait() const {
  const FrameJournal* journal = startedJournal();
  return journal != nullptr ? journal->longestWait() : std::chrono::steady_clock::duration{};
}

fs::path MovieWriter::Impl::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

void MovieWriter::Impl::run() {
  while (std::optional<QueuedPicture> next = queue_.pop()) {
    if (status_ == WriterStatus::writing && !journal_->failure().empty()) fail(journal_->failure());
    // Cancelled: what is queued stays in the journal for the next start.
    if (status_ == WriterStatus::writing && !cancelling_) guarded([&] { encode(*next); });
    queue_.giveBack(std::move(next->picture));
  }
  if (cancelling_) {
    closeInterrupted();
  } else {
    complete();  // calls the completion; nothing may follow
  }
}

void MovieWriter::Impl::encode(QueuedPicture& queued) {
  const auto started = std::chrono::steady_clock::now();
  AVFrame* picture = queued.picture.get();
  if (picture == nullptr) {
    if (!fromDisk_) fromDisk_ = allocatePicture(settings_.width, settings_.height);
    journal_->load(queued.index, *fromDisk_);
    picture = fromDisk_.get();
  }
  encoder_->encode(*picture, queued.index, [this](AVPacket& packet) { writePacket(packet); });
  // The frame's fragment is on disk (no frame waits in the encoder): a
  // journal that has not reached it yet skips it.
  releaseFromJournal(queued.index);
  if (queued.picture) journal_->waitUntilCopied(queued.index);  // before the picture is reused
  // A running average over the last few frames, for the time finishing takes.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double average = secondsPerFrame_;
  secondsPerFrame_ = average == 0 ? seconds : 0.8 * average + 0.2 * seconds;
}

// A file system without hole punching only makes the journal grow.
void MovieWriter::Impl::releaseFromJournal(std::int64_t frameIndex) {
  try {
    journal_->release(frameIndex);
  } catch (const MediaError& error) {
    if (!journalGrows_) logLine("The frame journal keeps its frames: " + std::string(error.what()));
    journalGrows_ = true;
  }
}

// Once the movie is complete: its frames are all in it.
void MovieWriter::Impl::removeJournal() {
  try {
    journal_->remove();
  } catch (const MediaError& error) {
    logLine("Cannot delete the frame journal: " + std::string(error.what()));
  }
}

void MovieWriter::Impl::writePacket(AVPacket& packet) {
  ++framesEncoded_;
  file_->writeFragment(packet, encoder_->timeBase());
  framesInMovie_ = file_->framesOnDisk();
}

void MovieWriter::Impl::complete() {
  if (status_ == WriterStatus::writing) {
    guarded([this] {
      encoder_->drain([this](AVPacket& packet) { writePacket(packet); });
      file_->finish();
      file_.reset();
      encoder_.reset();
      const fs::path movie = output();
      try {
        makePlainInPlace(movie);
      } catch (const MediaError& error) {
        logLine("Kept " + movie.string() + " fragmented (it plays as it is): " + error.what());
      }
      removeJournal();
      status_ = WriterStatus::completed;  // the marker stays until markStored()
    });
  }
  // What the journal holds is kept for the next start; its count is final
  // once it has written what it was given.
  if (status_ != WriterStatus::completed) journal_->finish();
  Completion completion;
  {
    std::lock_guard lock(mutex_);
    completion = std::move(*completion_);
  }
  const bool success = status_ == WriterStatus::completed;
  const std::string message = success ? std::string() : error();
  if (completion) completion(success, message);
}

void MovieWriter::Impl::closeInterrupted() {
  if (status_ != WriterStatus::writing) return;
  guarded([this] { encoder_->drain([this](AVPacket& packet) { writePacket(packet); }); });
  file_.reset();
  encoder_.reset();
  // Frames not encoded yet stay in the journal for the next start.
  journal_->finish();
  if (status_ == WriterStatus::writing && framesInMovie_ == framesAppended_) removeJournal();
  releaseMarker();
  if (status_ == WriterStatus::writing) status_ = WriterStatus::cancelled;
}

// Unlocked and kept: recovery makes the file plain.
void MovieWriter::Impl::releaseMarker() {
  std::lock_guard lock(mutex_);
  marker_.reset();
}

template <typename Step>
void MovieWriter::Impl::guarded(Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void MovieWriter::Impl::fail(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = message;
  }
  status_ = WriterStatus::failed;
  // The journal keeps the queued pictures for recovery; once it has copied
  // them out, they may go back to the queue.
  if (journal_) {
    try {
      journal_->waitUntilCopied(lastIndex_);
    } catch (const MediaError&) {
    }
  }
  queue_.clear();
  // What reached the disk stays for recovery, as after a crash.
  file_.reset();
  encoder_.reset();
  releaseMarker();
  logLine("Movie " + output().string() + " failed: " + message);
}

MovieWriter::MovieWriter(fs::path file, MovieSettings settings)
    : impl_(std::make_unique<Impl>(std::move(file), std::move(settings))) {}
MovieWriter::~MovieWriter() = default;
void MovieWriter::prepare() { impl_->prepare(); }
bool MovieWriter::startWriting() { return impl_->start(); }
bool MovieWriter::isReadyForMoreMediaData() const { return impl_->isReady(); }
bool MovieWriter::append(const std::shared_ptr<const imaging::PixelBuffer>& buffer, std::int64_t frameIndex) {
  return buffer && impl_->append(*buffer, frameIndex);
}
void MovieWriter::finishWriting(Completion completion) { impl_->finish(std::move(completion)); }
void MovieWriter::markStored() { impl_->markStored(); }
WriterStatus MovieWriter::status() const { return impl_->status(); }
std::string MovieWriter::errorMessage() const { return impl_->error(); }
fs::path MovieWriter::outputFile() const { return impl_->output(); }
const MovieSettings& MovieWriter::settings() const { return impl_->settings(); }
std::int64_t MovieWriter::framesOnDisk() const { return impl_->framesOnDisk(); }
std::int64_t MovieWriter::framesEncoded() const { return impl_->framesEncoded(); }
std::int64_t MovieWriter::framesAppended() const { return impl_->framesAppended(); }
double MovieWriter::secondsPerFrame() const { return impl_->secondsPerFrame(); }
std::int64_t MovieWriter::journalBytes() const { return impl_->journalBytes(); }
std::chrono::steady_clock::duration MovieWriter::longestJournalWait() const { return impl_->longestJournalWait(); }

}  // namespace tempello::media
