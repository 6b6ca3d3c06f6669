// A recording process for the recovery tests, which kill it or limit its
// file size:
//   media_recording_helper record <file>
//     appends 64 x 96 frames (indices 0, 1, 2, 4, 5, 6, 8, ...: every fourth
//     is skipped) and prints "on disk <n>" whenever more frames reach the disk,
//     until it is killed (or after 20000 frames).
//   media_recording_helper fill <file> <max file bytes>
//     records 100 frames of noise with the file size limited, finishes and
//     prints "success" or "failure: <message>".
//   media_recording_helper paced <file> <frames>
//     appends 320 x 240 frames one every 100 ms, then 10 more at once, and
//     finishes; prints "appended <n>" after each frame taken, "finishing",
//     and "finished" when the movie is complete, then waits to be killed
//     without storing it (its marker stays).
//   media_recording_helper backlog <file> <frames> <preset>
//     appends 640 x 480 indexedFrame()s one every 100 ms with the x265
//     preset given (a slow one makes the encoder fall behind), printing
//     "appended <n>" after each frame taken, then waits to be killed.
#include "platform/base/Log.h"
#include "platform/media/MovieWriter.h"
#include "tests/platform/media/RecordingPattern.h"
#include "tests/platform/media/TestFrames.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using tempello::media::MovieSettings;
using tempello::media::MovieWriter;
namespace testing = tempello::media::testing;

namespace {

MovieSettings smallMovie() {
  MovieSettings settings;
  settings.width = 64;
  settings.height = 96;
  return settings;
}

// A failed writer takes nothing more, and may never be ready again.
void appendWhenReady(MovieWriter& writer, const tempello::imaging::PixelBufferPtr& frame, std::int64_t index) {
  while (!writer.isReadyForMoreMediaData()) {
    if (writer.status() == tempello::media::WriterStatus::failed) return;
    std::this_thread::yield();
  }
  writer.append(frame, index);
}

int record(const char* file) {
  MovieWriter writer(file, smallMovie());
  if (!writer.startWriting()) return EXIT_FAILURE;
  std::int64_t reported = 0;
  for (int frame = 0; frame < 20000; ++frame) {
    appendWhenReady(writer, testing::noiseFrame(64, 96, static_cast<std::uint32_t>(frame)),
                    testing::recordingIndex(frame));
    if (writer.framesOnDisk() > reported) {
      reported = writer.framesOnDisk();
      std::printf("on disk %lld\n", static_cast<long long>(reported));
      std::fflush(stdout);
    }
  }
  return EXIT_SUCCESS;
}

int fill(const char* file, long maxBytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
  const rlimit limit{static_cast<rlim_t>(maxBytes), static_cast<rlim_t>(maxBytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return EXIT_FAILURE;
  MovieWriter writer(file, smallMovie());
  if (!writer.startWriting()) {
    std::printf("not started: %s\n", writer.errorMessage().c_str());
    return EXIT_SUCCESS;
  }
  for (int frame = 0; frame < 100; ++frame) {
    appendWhenReady(writer, testing::noiseFrame(64, 96, static_cast<std::uint32_t>(frame)), frame);
  }
  std::promise<std::string> outcome;
  writer.finishWriting([&outcome](bool success, const std::string& error) {
    outcome.set_value(success ? "success" : "failure: " + error);
  });
  std::printf("%s\n", outcome.get_future().get().c_str());
  return EXIT_SUCCESS;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int paced(const char* file, int frames) {
  MovieSettings settings;
  settings.width = 320;
  settings.height = 240;
  MovieWriter writer(file, settings);
  writer.prepare();
  if (!writer.startWriting()) return EXIT_FAILURE;
  const auto frame = testing::noiseFrame(320, 240, 7);
  const auto appendFrame = [&](int index) {
    if (writer.append(frame, index)) say("appended " + std::to_string(index));
  };
  auto due = std::chrono::steady_clock::now();
  for (int index = 0; index < frames; ++index, due += std::chrono::milliseconds(100)) {
    std::this_thread::sleep_until(due);
    appendFrame(index);
  }
  for (int index = frames; index < frames + 10; ++index) appendFrame(index);
  say("finishing");
  std::promise<bool> finished;
  writer.finishWriting([&finished](bool success, const std::string&) { finished.set_value(success); });
  say(finished.get_future().get() ? "finished" : "failed");
  for (;;) pause();
}

int backlog(const char* file, int frames, const char* preset) {
  MovieSettings settings;
  settings.width = 640;
  settings.height = 480;
  settings.tuning = tempello::media::EncoderTuning{preset, 20};
  MovieWriter writer(file, settings);
  writer.prepare();
  if (!writer.startWriting()) return EXIT_FAILURE;
  auto due = std::chrono::steady_clock::now();
  for (int index = 0; index < frames; ++index, due += std::chrono::milliseconds(100)) {
    const auto frame = testing::indexedFrame(640, 480, index);
    std::this_thread::sleep_until(due);
    if (writer.append(frame, index)) say("appended " + std::to_string(index) + " encoded " +
                                         std::to_string(writer.framesOnDisk()));
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "record") == 0) return record(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "fill") == 0) return fill(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "paced") == 0) return paced(argv[2], std::atoi(argv[3]));
  if (argc == 5 && std::strcmp(argv[1], "backlog") == 0) return backlog(argv[2], std::atoi(argv[3]), argv[4]);
  tempello::logLine(std::string("usage: ") + argv[0] +
                    " record <file> | fill <file> <max file bytes> | paced <file> <frames> |"
                    " backlog <file> <frames> <preset>");
  return EXIT_FAILURE;
}
