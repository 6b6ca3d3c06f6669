#include "platform/media/FrameJournal.h"

#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tempello::media {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 5;
// The documented layout: a header block, then per frame a header block and
// the picture (64 x 48 x 1.5 = 4608 bytes) rounded up to two blocks.
constexpr std::int64_t kBlock = 4096;
constexpr std::int64_t kRecord = kBlock + 2 * kBlock;
constexpr std::int64_t recordAt(int n) { return kBlock + n * kRecord; }

std::uint8_t sample(std::int64_t index, int plane, int x, int y) {
  return static_cast<std::uint8_t>(index * 31 + plane * 7 + x * 3 + y * 5);
}

void paint(AVFrame& picture, std::int64_t index) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? kWidth : kWidth / 2;
    const int height = plane == 0 ? kHeight : kHeight / 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.data[plane][y * picture.linesize[plane] + x] = sample(index, plane, x, y);
  }
}

bool shows(const AVFrame& picture, std::int64_t index) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? kWidth : kWidth / 2;
    const int height = plane == 0 ? kHeight : kHeight / 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (picture.data[plane][y * picture.linesize[plane] + x] != sample(index, plane, x, y)) return false;
  }
  return true;
}

void overwrite(const fs::path& file, std::int64_t offset, char byte) {
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(offset);
  out.put(byte);
}

std::vector<std::int64_t> indicesOf(const FrameJournalReader& reader) {
  std::vector<std::int64_t> indices;
  for (const JournaledFrame& frame : reader.frames()) indices.push_back(frame.index);
  return indices;
}

class FrameJournalTest : public ::testing::Test {
 protected:
  FrameJournalTest() : journal_(folder() / "HV_a.MOV.frames") {}

  fs::path folder() const { return folder_.path().toStdString(); }

  // Frames 10, 11, ... written and synced; `released` of them freed after.
  void writeFrames(int released = 0) {
    FrameJournal journal(journal_, header_);
    std::vector<Frame> pictures;
    for (int n = 0; n < kFrames; ++n) {
      pictures.push_back(allocatePicture(kWidth, kHeight));
      paint(*pictures.back(), 10 + n);
      journal.add(*pictures.back(), 10 + n);
    }
    journal.waitUntilWritten(10 + kFrames - 1);
    for (int n = 0; n < released; ++n) journal.release(10 + n);
  }

  QTemporaryDir folder_;
  const JournalHeader header_{kWidth, kHeight, 24, 90, EncoderTuning{"slow", 17},
                              std::chrono::system_clock::time_point(std::chrono::milliseconds(1734000000123))};
  fs::path journal_;
};

TEST_F(FrameJournalTest, ReadsBackTheHeaderAndEveryPicture) {
  writeFrames();
  const FrameJournalReader reader(journal_, -1);
  EXPECT_EQ(reader.header().width, kWidth);
  EXPECT_EQ(reader.header().height, kHeight);
  EXPECT_EQ(reader.header().framesPerSecond, 24);
  EXPECT_EQ(reader.header().rotationDegrees, 90);
  EXPECT_EQ(reader.header().tuning.preset, "slow");
  EXPECT_EQ(reader.header().tuning.crf, 17);
  EXPECT_EQ(reader.header().creationTime, header_.creationTime);
  ASSERT_EQ(indicesOf(reader), (std::vector<std::int64_t>{10, 11, 12, 13, 14}));
  const Frame picture = allocatePicture(kWidth, kHeight);
  for (const JournaledFrame& frame : reader.frames()) {
    reader.load(frame, *picture);
    EXPECT_TRUE(shows(*picture, frame.index)) << frame.index;
  }
}

TEST_F(FrameJournalTest, IsReadUpToTheFirstDamage) {
  const struct {
    const char* damage;
    std::function<void(const fs::path&)> apply;
    std::vector<std::int64_t> expected;
  } cases[] = {
      {"the last record cut short", [](const fs::path& file) { fs::resize_file(file, recordAt(4) + kBlock + 100); },
       {10, 11, 12, 13}},
      {"the last record's header only", [](const fs::path& file) { fs::resize_file(file, recordAt(4) + 40); },
       {10, 11, 12, 13}},
      {"a byte of the third picture changed",
       [](const fs::path& file) { overwrite(file, recordAt(2) + kBlock + 1000, 'x'); }, {10, 11}},
      {"the third record's length changed", [](const fs::path& file) { overwrite(file, recordAt(2) + 16, 'x'); },
       {10, 11}},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.damage);
    fs::remove(journal_);
    writeFrames();
    damaged.apply(journal_);
    EXPECT_EQ(indicesOf(FrameJournalReader(journal_, -1)), damaged.expected);
  }
}

TEST_F(FrameJournalTest, ReleasedFramesAreSteppedOverWithoutTheirPictures) {
  writeFrames(2);
  EXPECT_EQ(indicesOf(FrameJournalReader(journal_, 11)), (std::vector<std::int64_t>{12, 13, 14}));
  // Their pictures' blocks are freed (read as zeros), so asking for them finds damage.
  EXPECT_TRUE(FrameJournalReader(journal_, -1).frames().empty());
  struct stat status {};
  ASSERT_EQ(::stat(journal_.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, recordAt(kFrames));  // the file keeps its size
}

TEST_F(FrameJournalTest, IsCreatedOnlyUnderAFreeNameAndDeletedByRemove) {
  fs::create_symlink(folder() / "elsewhere", journal_);
  EXPECT_THROW(FrameJournal(journal_, header_), MediaError);
  EXPECT_FALSE(fs::exists(folder() / "elsewhere"));
  fs::remove(journal_);
  FrameJournal journal(journal_, header_);
  EXPECT_TRUE(fs::exists(journal_));
  journal.remove();
  EXPECT_FALSE(fs::exists(journal_));
}

TEST_F(FrameJournalTest, ANonJournalIsRefused) {
  std::ofstream(journal_) << std::string(8192, 'x');
  EXPECT_THROW(FrameJournalReader(journal_, -1), MediaError);
}

}  // namespace
}  // namespace tempello::media
