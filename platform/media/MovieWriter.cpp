#include "platform/media/MovieWriter.h"

#include "platform/base/Log.h"
#include "platform/media/FragmentedMovieFile.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/HevcEncoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/PlainMovie.h"
#include "platform/media/ProgressMarker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace tempello::media {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Completion = std::function<void(bool success, const std::string& error)>;

namespace {

constexpr std::size_t kQueueCapacity = 2;             // a full-size BGRA frame is 48 MB
// The longest a frame waits in the muxer for its fragment to be written, and
// in the encoder for a next frame to push it out.
constexpr auto kFragmentDelay = std::chrono::seconds(2);

void checkSettings(const MovieSettings& settings) {
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 != 0 || settings.height % 2 != 0) {
    throw MediaError("cannot encode a " + std::to_string(settings.width) + " x " + std::to_string(settings.height) +
                     " movie: the sides must be positive and even");
  }
  if (settings.framesPerSecond <= 0) throw MediaError("the frame rate must be positive");
  if (settings.rotationDegrees % 90 != 0) throw MediaError("the rotation must be a multiple of 90 degrees");
}

}  // namespace

class MovieWriter::Impl {
 public:
  Impl(fs::path file, MovieSettings settings)
      : requested_(std::move(file)), settings_(std::move(settings)), queue_(kQueueCapacity), output_(requested_) {}
  ~Impl();

  bool start();
  bool isReady() const { return status_ == WriterStatus::writing && !queue_.full(); }
  bool append(std::shared_ptr<const imaging::PixelBuffer> buffer, std::int64_t frameIndex);
  void finish(Completion completion);

  WriterStatus status() const { return status_; }
  std::string error() const;
  fs::path output() const;
  const MovieSettings& settings() const { return settings_; }
  std::int64_t framesOnDisk() const { return framesOnDisk_; }

 private:
  void open();
  void run();
  Clock::time_point nextWake() const;
  void encode(const QueuedFrame& frame);
  void writePacket(AVPacket& packet);
  void flushDueData();
  void flushFragment();
  // Encodes what the encoder still holds and closes the file's last fragment.
  void writeRemainingFrames();
  void complete();
  void closeInterrupted();
  // Runs a step on the encoder thread; a failure ends the movie as failed.
  template <typename Step>
  void guarded(Step step);
  void fail(const std::string& message);

  const fs::path requested_;
  const MovieSettings settings_;
  FrameQueue queue_;
  std::atomic<WriterStatus> status_{WriterStatus::prepared};
  std::atomic<std::int64_t> framesOnDisk_{0};
  std::atomic<std::int64_t> lastIndex_{-1};
  std::atomic<bool> cancelling_{false};

  mutable std::mutex mutex_;  // guards the three below
  std::string error_;
  fs::path output_;
  std::optional<Completion> completion_;

  // Owned by the encoder thread once it runs.
  std::optional<ProgressMarker> marker_;
  std::unique_ptr<HevcEncoder> encoder_;
  std::unique_ptr<FragmentedMovieFile> file_;
  Clock::time_point fragmentDue_;
  Clock::time_point lastFrameEncoded_;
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
  checkSettings(settings_);
  CreatedFile created = createFileWithFreeName(requested_);
  {
    std::lock_guard lock(mutex_);
    output_ = created.path;
  }
  try {
    marker_ = ProgressMarker::create(created.path);
    encoder_ = std::make_unique<HevcEncoder>(settings_, true);
    file_ = std::make_unique<FragmentedMovieFile>(std::move(created.fd), *encoder_, settings_.rotationDegrees);
  } catch (const MediaError&) {
    file_.reset();
    encoder_.reset();
    if (marker_) marker_->remove();
    marker_.reset();
    std::error_code ignored;
    fs::remove(created.path, ignored);
    throw;
  }
}

bool MovieWriter::Impl::append(std::shared_ptr<const imaging::PixelBuffer> buffer, std::int64_t frameIndex) {
  if (status_ != WriterStatus::writing || !buffer || frameIndex <= lastIndex_) return false;
  if (!queue_.tryPush({std::move(buffer), frameIndex})) return false;
  lastIndex_ = frameIndex;
  return true;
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

std::string MovieWriter::Impl::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

fs::path MovieWriter::Impl::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

void MovieWriter::Impl::run() {
  for (;;) {
    const std::optional<QueuedFrame> frame = queue_.popUntil(nextWake());
    if (frame && status_ == WriterStatus::writing) guarded([&] { encode(*frame); });
    if (status_ == WriterStatus::writing) guarded([&] { flushDueData(); });
    if (!frame && queue_.closedAndEmpty()) break;
  }
  if (cancelling_) {
    closeInterrupted();
  } else {
    complete();  // calls the completion; nothing may follow
  }
}

Clock::time_point MovieWriter::Impl::nextWake() const {
  Clock::time_point wake = Clock::now() + std::chrono::hours(1);
  if (status_ != WriterStatus::writing) return wake;
  if (file_->hasUnflushedSamples()) wake = std::min(wake, fragmentDue_);
  if (encoder_->holdsFrames()) wake = std::min(wake, lastFrameEncoded_ + kFragmentDelay);
  return wake;
}

void MovieWriter::Impl::encode(const QueuedFrame& frame) {
  encoder_->encode(*frame.buffer, frame.index, [this](AVPacket& packet) { writePacket(packet); });
  lastFrameEncoded_ = Clock::now();
}

void MovieWriter::Impl::writePacket(AVPacket& packet) {
  if (!file_->hasUnflushedSamples()) fragmentDue_ = Clock::now() + kFragmentDelay;
  file_->write(packet, encoder_->timeBase());
}

void MovieWriter::Impl::flushDueData() {
  const Clock::time_point now = Clock::now();
  if (encoder_->holdsFrames() && now >= lastFrameEncoded_ + kFragmentDelay) {
    // No next frame came to push the held one out; the next sequence starts
    // with a key frame.
    encoder_->flush([this](AVPacket& packet) { writePacket(packet); });
    flushFragment();
  } else if (file_->hasUnflushedSamples() && now >= fragmentDue_) {
    flushFragment();
  }
}

void MovieWriter::Impl::flushFragment() {
  file_->flushFragment();
  framesOnDisk_ = file_->framesOnDisk();
}

void MovieWriter::Impl::writeRemainingFrames() {
  encoder_->drain([this](AVPacket& packet) { writePacket(packet); });
  file_->finish();
  framesOnDisk_ = file_->framesOnDisk();
}

void MovieWriter::Impl::complete() {
  if (status_ == WriterStatus::writing) {
    guarded([this] {
      writeRemainingFrames();
      file_.reset();
      encoder_.reset();
      const fs::path movie = output();
      try {
        makePlainInPlace(movie);
      } catch (const MediaError& error) {
        logLine("Kept " + movie.string() + " fragmented (it plays as it is): " + error.what());
      }
      marker_->remove();
      marker_.reset();
      status_ = WriterStatus::completed;
    });
  }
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
  guarded([this] { writeRemainingFrames(); });
  file_.reset();
  encoder_.reset();
  marker_.reset();  // unlocked, kept: recovery makes the file plain
  if (status_ == WriterStatus::writing) status_ = WriterStatus::cancelled;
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
  queue_.clear();
  // What reached the disk stays for recovery, as after a crash.
  file_.reset();
  encoder_.reset();
  marker_.reset();
  logLine("Movie " + output().string() + " failed: " + message);
}

MovieWriter::MovieWriter(fs::path file, MovieSettings settings)
    : impl_(std::make_unique<Impl>(std::move(file), std::move(settings))) {}
MovieWriter::~MovieWriter() = default;
bool MovieWriter::startWriting() { return impl_->start(); }
bool MovieWriter::isReadyForMoreMediaData() const { return impl_->isReady(); }
bool MovieWriter::append(std::shared_ptr<const imaging::PixelBuffer> buffer, std::int64_t frameIndex) {
  return impl_->append(std::move(buffer), frameIndex);
}
void MovieWriter::finishWriting(Completion completion) { impl_->finish(std::move(completion)); }
WriterStatus MovieWriter::status() const { return impl_->status(); }
std::string MovieWriter::errorMessage() const { return impl_->error(); }
fs::path MovieWriter::outputFile() const { return impl_->output(); }
const MovieSettings& MovieWriter::settings() const { return impl_->settings(); }
std::int64_t MovieWriter::framesOnDisk() const { return impl_->framesOnDisk(); }

}  // namespace tempello::media
