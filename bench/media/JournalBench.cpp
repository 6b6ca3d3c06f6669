// media_journal_bench: what the frame journal costs at 3024 x 4032, one
// picture every 0.5 s: the time add() takes on the appending thread, the
// time the journal's thread needs to make a picture durable (copy, checksum,
// write, fdatasync), and the bytes written per second.
//   media_journal_bench <folder on the disk to measure> [pictures]
#include "platform/media/FrameJournal.h"
#include "platform/media/PictureConverter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

using namespace tempello::media;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 2) return EXIT_FAILURE;
  const int count = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::filesystem::path file = std::filesystem::path(argv[1]) / "bench.MOV.frames";
  std::filesystem::remove(file);
  constexpr int kWidth = 3024, kHeight = 4032;
  std::vector<Frame> pictures;
  for (int n = 0; n < count; ++n) {
    pictures.push_back(allocatePicture(kWidth, kHeight));
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane ? kHeight / 2 : kHeight); ++y)
        for (int x = 0; x < (plane ? kWidth / 2 : kWidth); ++x)
          pictures.back()->data[plane][y * pictures.back()->linesize[plane] + x] = static_cast<uint8_t>(x * 7 + y + n);
  }
  FrameJournal journal(file, JournalHeader{kWidth, kHeight, 30, 0, {"ultrafast", 12}, std::chrono::system_clock::now()});
  double addTotal = 0, durableTotal = 0, durableMax = 0;
  const Clock::time_point start = Clock::now();
  for (int n = 0; n < count; ++n) {
    std::this_thread::sleep_until(start + n * std::chrono::milliseconds(500));
    const Clock::time_point before = Clock::now();
    journal.add(*pictures[n], n);
    const Clock::time_point added = Clock::now();
    while (journal.durableThrough() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double durable = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    addTotal += std::chrono::duration<double, std::micro>(added - before).count();
    durableTotal += durable;
    durableMax = std::max(durableMax, durable);
    journal.release(n - 1);  // as the encoder would, a frame behind
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double megabytes = count * (pictureBytes(kWidth, kHeight) / 1e6);
  std::printf("%d pictures: add() %.1f us on average; durable after %.1f ms on average, %.1f ms at most; "
              "%.1f MB/s written\n",
              count, addTotal / count, durableTotal / count, durableMax, megabytes / seconds);
  journal.remove();
  return EXIT_SUCCESS;
}
