// media_journal_bench: what the frame journal costs at 3024 x 4032, one
// picture every 0.5 s, for two kinds of picture: the landscape with sensor
// noise that the encoder is measured on, and a smooth dusk-like gradient
// (the simulated camera's kind of scene). For each: the time add() takes on
// the appending thread, the time the journal's thread needs to make a picture
// durable (compress, checksum, write, fdatasync), and the bytes it writes per
// picture against the raw picture's 18.3 MB.
//   media_journal_bench <folder on the disk to measure> [pictures]
#include "bench/media/LandscapeFrames.h"
#include "platform/media/FrameJournal.h"
#include "platform/media/PictureConverter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

using namespace tempello::media;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 3024, kHeight = 4032;

void measure(const char* name, const std::filesystem::path& folder, const std::vector<Frame>& pictures) {
  const std::filesystem::path file = folder / "bench.MOV.frames";
  std::filesystem::remove(file);
  const int count = static_cast<int>(pictures.size());
  FrameJournal journal(file, JournalHeader{kWidth, kHeight, 30, 0, {"ultrafast", 12}, std::chrono::system_clock::now()});
  const std::int64_t headerBytes = journal.bytesWritten();
  double addTotal = 0, durableTotal = 0, durableMax = 0;
  const Clock::time_point start = Clock::now();
  for (int n = 0; n < count; ++n) {
    std::this_thread::sleep_until(start + n * std::chrono::milliseconds(500));
    const Clock::time_point before = Clock::now();
    journal.add(*pictures[n], n);
    const Clock::time_point added = Clock::now();
    while (journal.durableCount() <= n) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double durable = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    addTotal += std::chrono::duration<double, std::micro>(added - before).count();
    durableTotal += durable;
    durableMax = std::max(durableMax, durable);
    journal.release(n - 1);  // as the encoder would, a frame behind
  }
  const double perPicture = static_cast<double>(journal.bytesWritten() - headerBytes) / count / 1e6;
  const double raw = static_cast<double>(pictureBytes(kWidth, kHeight)) / 1e6;
  std::printf("%-9s %d pictures: add() %.1f us on average; durable after %.1f ms on average, %.1f ms at most; "
              "%.2f MB a picture (raw %.1f MB: %.1f times less)\n",
              name, count, addTotal / count, durableTotal / count, durableMax, perPicture, raw, raw / perPicture);
  journal.remove();
}

std::vector<Frame> pictures(int count, const std::function<void(int, AVFrame&)>& paint) {
  std::vector<Frame> made;
  for (int n = 0; n < count; ++n) {
    made.push_back(allocatePicture(kWidth, kHeight));
    paint(n, *made.back());
  }
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return EXIT_FAILURE;
  const int count = argc > 2 ? std::atoi(argv[2]) : 10;
  const tempello::bench::LandscapeFrames landscape(kWidth, kHeight);
  PictureConverter converter;
  measure("landscape", argv[1], pictures(count, [&](int n, AVFrame& picture) {
            converter.convert(*landscape.frame(n), picture);
          }));
  measure("gradient", argv[1], pictures(count, [](int n, AVFrame& picture) {
            for (int plane = 0; plane < 3; ++plane)
              for (int y = 0; y < (plane ? kHeight / 2 : kHeight); ++y)
                for (int x = 0; x < (plane ? kWidth / 2 : kWidth); ++x)
                  picture.data[plane][y * picture.linesize[plane] + x] =
                      static_cast<uint8_t>(plane ? 128 + (x + n) / 64 : 16 + (y * 3 + x + n) / 64);
          }));
  return EXIT_SUCCESS;
}
