// Kills recordings at many instants, from the first frame to after finishing,
// and checks what the next start recovers.
#include "platform/media/MovieProbe.h"
#include "platform/media/MovieRecovery.h"
#include "tests/platform/media/TestFrames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tempello::media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What MovieWriter promises: a frame appended this long before a kill is on disk.
constexpr auto kBound = std::chrono::seconds(1);
constexpr int kPacedFrames = 30;  // one every 100 ms, then 10 more at once
// The frame journal's sync follows an append within this time, however far
// behind the encoder is.
constexpr auto kJournalBound = milliseconds(500);

// The recording helper in its own process, read line by line.
class Recording {
 public:
  // Killed `delay` after the helper says a line starting with `event`.
  Recording(fs::path movie, std::string event, milliseconds delay, std::vector<std::string> mode = {"paced"},
            std::vector<std::string> options = {std::to_string(kPacedFrames)})
      : movie_(std::move(movie)), event_(std::move(event)), delay_(delay) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<const char*> arguments{MEDIA_RECORDING_HELPER};
    for (const std::string& word : mode) arguments.push_back(word.c_str());
    arguments.push_back(movie_.c_str());
    for (const std::string& word : options) arguments.push_back(word.c_str());
    arguments.push_back(nullptr);
    EXPECT_EQ(
        posix_spawn(&pid_, MEDIA_RECORDING_HELPER, &actions, nullptr, const_cast<char**>(arguments.data()), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
  }
  ~Recording() {
    if (pid_ > 0) kill();
    ::close(output_);
  }

  int output() const { return output_; }
  bool killed() const { return pid_ < 0; }
  std::optional<Clock::time_point> killDue() const { return killDue_; }
  const std::vector<Clock::time_point>& appendedAt() const { return appendedAt_; }
  Clock::time_point killedAt() const { return killedAt_; }
  const fs::path& movie() const { return movie_; }
  const std::string& event() const { return event_; }
  milliseconds delay() const { return delay_; }

  // Reads what the helper said; false at its end.
  bool read() {
    char bytes[4096];
    const ssize_t count = ::read(output_, bytes, sizeof bytes);
    if (count <= 0) return false;
    const Clock::time_point now = Clock::now();  // no earlier than the helper's append
    pending_.append(bytes, static_cast<std::size_t>(count));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
      const std::string line = pending_.substr(0, end);
      if (line.rfind("appended ", 0) == 0) {
        appendedAt_.push_back(now);
        lastLine_ = line;
      }
      if (!killDue_ && line.rfind(event_, 0) == 0) killDue_ = now + delay_;
    }
    return true;
  }

  void kill() {
    killedAt_ = Clock::now();
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // Reports the helper wrote before it died but that were not read yet, on a
    // busy machine: those frames were appended too (though not, as far as
    // anyone can tell, long before the kill).
    while (read()) {
    }
  }

  // Frames appended at least `bound` before the kill.
  std::int64_t framesOlderThan(Clock::duration bound = kBound) const {
    std::int64_t count = 0;
    for (const Clock::time_point& appended : appendedAt_) count += appended + bound <= killedAt_ ? 1 : 0;
    return count;
  }
  const std::string& lastAppendLine() const { return lastLine_; }

 private:
  fs::path movie_;
  std::string event_;
  milliseconds delay_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string lastLine_;
  std::vector<Clock::time_point> appendedAt_;
  std::optional<Clock::time_point> killDue_;
  Clock::time_point killedAt_;
};

// Runs the recordings side by side, killing each when due.
void runUntilKilled(std::vector<std::unique_ptr<Recording>>& recordings) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
  for (;;) {
    std::vector<pollfd> waiting;
    std::vector<Recording*> owners;
    Clock::time_point wake = giveUp;
    for (auto& recording : recordings) {
      if (recording->killed()) continue;
      if (recording->killDue() && Clock::now() >= *recording->killDue()) {
        recording->kill();
        continue;
      }
      if (recording->killDue()) wake = std::min(wake, *recording->killDue());
      waiting.push_back({recording->output(), POLLIN, 0});
      owners.push_back(recording.get());
    }
    if (owners.empty()) return;
    ASSERT_LT(Clock::now(), giveUp) << "a recording never reached its kill";
    const auto timeout = std::chrono::duration_cast<milliseconds>(wake - Clock::now()).count();
    ::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<std::int64_t>(0, timeout)));
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      if (waiting[i].revents != 0 && !owners[i]->read()) owners[i]->kill();  // ended on its own
    }
  }
}

TEST(MediaCrash, AKilledRecordingKeepsEveryFrameAppendedMoreThanASecondBefore) {
  const struct {
    const char* event;
    int delayMs;
  } instants[] = {{"appended 0", 0},    {"appended 0", 150},  {"appended 0", 1050}, {"appended 0", 1300},
                  {"appended 0", 2200}, {"appended 25", 50},  {"finishing", 0},     {"finishing", 40},
                  {"finished", 0}};
  QTemporaryDir folder;
  std::vector<std::unique_ptr<Recording>> recordings;
  for (std::size_t i = 0; i < std::size(instants); ++i) {
    const fs::path sub = fs::path(folder.path().toStdString()) / std::to_string(i);
    fs::create_directory(sub);
    recordings.push_back(
        std::make_unique<Recording>(sub / "HV_killed.MOV", instants[i].event, milliseconds(instants[i].delayMs)));
  }
  runUntilKilled(recordings);

  for (const auto& recording : recordings) {
    SCOPED_TRACE(recording->event() + " + " + std::to_string(recording->delay().count()) + " ms");
    const std::int64_t appended = static_cast<std::int64_t>(recording->appendedAt().size());
    const std::int64_t required = recording->framesOlderThan();
    const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(recording->movie().parent_path());
    const std::int64_t frames = recovered.empty() ? 0 : recovered[0].frameCount;
    // Recovery keeps no movie of fewer than 2 frames.
    if (required >= 2) {
      ASSERT_EQ(recovered.size(), 1u);
    }
    EXPECT_GE(frames, required < 2 ? 0 : required) << appended << " appended";
    // The helper may be killed between an append and its report of it.
    EXPECT_LE(frames, appended + 1);
    if (recording->event() == "finished") {
      EXPECT_EQ(frames, kPacedFrames + 10);
    }
    std::printf("killed at %s + %lld ms: %lld appended, %lld older than 1 s, %lld recovered\n",
                recording->event().c_str(), static_cast<long long>(recording->delay().count()),
                static_cast<long long>(appended), static_cast<long long>(required), static_cast<long long>(frames));
    if (frames == 0) continue;
    const auto info = probeMovie(recording->movie());
    ASSERT_TRUE(info);
    ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(frames));
    for (std::size_t n = 0; n < info->frameTimes.size(); ++n) ASSERT_NEAR(info->frameTimes[n], n / 30.0, 1e-6) << n;
  }
}

// An encoder at half the capture's pace leaves a growing queue (the helper
// reports how many frames are in the movie file at each append); the journal
// keeps the queued frames, and recovery encodes them after the movie's own.
TEST(MediaCrash, AKilledRecordingKeepsTheFramesTheEncoderHadNotReached) {
  const struct {
    const char* event;
    int delayMs;
  } instants[] = {{"appended 12", 0}, {"appended 19", 50}};
  QTemporaryDir folder;
  std::vector<std::unique_ptr<Recording>> recordings;
  for (std::size_t i = 0; i < std::size(instants); ++i) {
    const fs::path sub = fs::path(folder.path().toStdString()) / std::to_string(i);
    fs::create_directory(sub);
    recordings.push_back(std::make_unique<Recording>(sub / "HV_backlog.MOV", instants[i].event,
                                                     milliseconds(instants[i].delayMs),
                                                     std::vector<std::string>{"backlog"},
                                                     std::vector<std::string>{"40", "medium"}));
  }
  runUntilKilled(recordings);

  for (const auto& recording : recordings) {
    SCOPED_TRACE(recording->event() + " + " + std::to_string(recording->delay().count()) + " ms");
    const std::int64_t appended = static_cast<std::int64_t>(recording->appendedAt().size());
    const std::int64_t required = recording->framesOlderThan(kJournalBound);
    const std::vector<RecoveredMovie> recovered = recoverInterruptedMovies(recording->movie().parent_path());
    ASSERT_EQ(recovered.size(), 1u);
    const std::int64_t frames = recovered[0].frameCount;
    std::printf("killed at %s + %lld ms (last: %s): %lld appended, %lld older than %lld ms, %lld recovered\n",
                recording->event().c_str(), static_cast<long long>(recording->delay().count()),
                recording->lastAppendLine().c_str(), static_cast<long long>(appended),
                static_cast<long long>(required), static_cast<long long>(kJournalBound.count()),
                static_cast<long long>(frames));
    EXPECT_GE(frames, required);
    // The helper may be killed between an append and its report of it.
    EXPECT_LE(frames, appended + 1);
    EXPECT_FALSE(fs::exists(recording->movie().string() + ".frames"));
    const auto info = probeMovie(recording->movie());
    ASSERT_TRUE(info);
    ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(frames));
    for (std::size_t n = 0; n < info->frameTimes.size(); ++n) ASSERT_NEAR(info->frameTimes[n], n / 30.0, 1e-6) << n;
    // The pictures are the appended ones, in order (indexedFrame() shows its index).
    EXPECT_EQ(testing::indexShownBy(decodeFrame(recording->movie(), 0)), 0);
    EXPECT_EQ(testing::indexShownBy(decodeFrame(recording->movie(), frames - 1)), (frames - 1) % 40);
    EXPECT_EQ(testing::indexShownBy(decodeFrame(recording->movie(), frames / 2)), (frames / 2) % 40);
    recovered[0].markStored();
  }
}

}  // namespace
}  // namespace tempello::media
