/*
 * Writes journals into a temporary directory with FrameJournal and reads them back with
 * FrameJournalReader, some of them after cutting, changing or faking the file. Picture content is
 * computed from the frame index, so a loaded picture can be checked without its original. Frames
 * go in through add() while the journal's own thread writes them, so a picture may be reused once
 * waitUntilCopied() has returned, and totals are read after finish(). The offsets used for damage
 * come from the block constants below, which have to change together with the file layout.
 */
#include "platform/media/FrameJournal.h"

#include "platform/base/SystemCalls.h"

#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tempello::media {
namespace {

namespace fs = std::filesystem;

// Both sizes are even, so the two half-size planes have whole dimensions, here 32 by 24.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 5;
// The documented layout: a header block, then per frame a header block and
// the stored picture rounded up to whole blocks. The test pictures are smooth
// ramps, which compress to far less than one block.
constexpr std::int64_t kBlock = 4096;
constexpr std::int64_t kRecord = kBlock + kBlock;
// Records count from 0: recordAt(0) is 4096 and recordAt(2) is 4096 + 2 * 8192 = 20480. This holds
// while each compressed picture fits into one block.
constexpr std::int64_t recordAt(int n) { return kBlock + n * kRecord; }

// The cast keeps the low byte: sample(10, 1, 2, 3) is 310 + 7 + 6 + 15 = 338, stored as 82. The
// factors for index and plane make a neighbouring frame or a swapped plane differ at each
// position.
std::uint8_t sample(std::int64_t index, int plane, int x, int y) {
  return static_cast<std::uint8_t>(index * 31 + plane * 7 + x * 3 + y * 5);
}

void paint(AVFrame& picture, std::int64_t index) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? kWidth : kWidth / 2;
    const int height = plane == 0 ? kHeight : kHeight / 2;
    // Rows start linesize bytes apart, which can be more than the visible width because FFmpeg may
    // pad them.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.data[plane][y * picture.linesize[plane] + x] = sample(index, plane, x, y);
  }
}

// Looks at visible samples and leaves row padding out, as its content is not part of the picture.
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
  // Opening for input as well keeps the existing content; std::ios::out without it would empty the
  // journal before the byte is put.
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
    // add() gets a reference and the writing happens on another thread, so the pictures stay here
    // untouched until waitUntilCopied() has returned. Declared after the journal, they are
    // destroyed before it.
    std::vector<Frame> pictures;
    for (int n = 0; n < kFrames; ++n) {
      pictures.push_back(allocatePicture(kWidth, kHeight));
      paint(*pictures.back(), 10 + n);
      journal.add(*pictures.back(), 10 + n);
    }
    // Waits for index 14, the last one added. The releases must come after this: a frame released
    // before the journal's thread reaches it is left out of the file instead of being written and
    // then freed.
    journal.waitUntilCopied(10 + kFrames - 1);
    for (int n = 0; n < released; ++n) journal.release(10 + n);
  }

  // Must stay declared before journal_: members are initialised in declaration order, and journal_
  // is built from folder().
  QTemporaryDir folder_;
  // The creation time ends in 123 milliseconds, so a header that kept whole seconds would fail the
  // comparison.
  const JournalHeader header_{kWidth, kHeight, 24, 90, EncoderTuning{"slow", 17},
                              std::chrono::system_clock::time_point(std::chrono::milliseconds(1734000000123))};
  fs::path journal_;
};

TEST_F(FrameJournalTest, ReadsBackTheHeaderAndEveryPicture) {
  writeFrames();
  // The second argument is the last index to step over; with -1 reading starts at the first
  // record.
  const FrameJournalReader reader(journal_, -1);
  EXPECT_EQ(reader.header().width, kWidth);
  EXPECT_EQ(reader.header().height, kHeight);
  EXPECT_EQ(reader.header().framesPerSecond, 24);
  EXPECT_EQ(reader.header().rotationDegrees, 90);
  EXPECT_EQ(reader.header().tuning.preset, "slow");
  EXPECT_EQ(reader.header().tuning.crf, 17);
  EXPECT_EQ(reader.header().creationTime, header_.creationTime);
  ASSERT_EQ(indicesOf(reader), (std::vector<std::int64_t>{10, 11, 12, 13, 14}));
  // One picture serves all loads, so each load has to replace every sample the one before it left.
  const Frame picture = allocatePicture(kWidth, kHeight);
  for (const JournaledFrame& frame : reader.frames()) {
    reader.load(frame, *picture);
    EXPECT_TRUE(shows(*picture, frame.index)) << frame.index;
  }
}

TEST_F(FrameJournalTest, IsReadUpToTheFirstDamage) {
  // The five records hold frames 10 to 14, so recordAt(2) is the header of frame 12. Damage there
  // leaves 10 and 11, even though the records of 13 and 14 are intact. Offset 16 in a record
  // header falls on the picture's length, after a 4-byte tag, 4 further bytes and the 8-byte
  // index.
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
       [](const fs::path& file) { overwrite(file, recordAt(2) + kBlock + 10, 'x'); }, {10, 11}},
      {"the third record's length changed", [](const fs::path& file) { overwrite(file, recordAt(2) + 16, 'x'); },
       {10, 11}},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.damage);
    // Each case needs a fresh journal, and the previous file has to go first because a journal is
    // not created over a taken name. In the first round there is nothing to remove, which is no
    // error.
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
  // st_size is the apparent length, which freed blocks inside the file do not reduce. It has to
  // exceed 36864 + 4096 = 40960, the end of the last record's header block.
  struct stat status {};
  ASSERT_EQ(::stat(journal_.c_str(), &status), 0);
  EXPECT_GT(status.st_size, recordAt(kFrames - 1) + kBlock);  // the file keeps its size
}

TEST_F(FrameJournalTest, IsCreatedOnlyUnderAFreeNameAndDeletedByRemove) {
  // The link's target does not exist, so a plain O_CREAT would follow the link and create the file
  // there. The name has to count as taken even with nothing behind it.
  fs::create_symlink(folder() / "elsewhere", journal_);
  EXPECT_THROW(FrameJournal(journal_, header_), MediaError);
  EXPECT_FALSE(fs::exists(folder() / "elsewhere"));
  // Removes the link itself, which makes the name free.
  fs::remove(journal_);
  FrameJournal journal(journal_, header_);
  EXPECT_TRUE(fs::exists(journal_));
  journal.remove();
  EXPECT_FALSE(fs::exists(journal_));
}

TEST_F(FrameJournalTest, ANonJournalIsRefused) {
  // Two whole blocks, so the refusal has to come from the content and not from a file too short
  // for a header.
  std::ofstream(journal_) << std::string(8192, 'x');
  EXPECT_THROW(FrameJournalReader(journal_, -1), MediaError);
}

// A journal of the first version (raw pictures), as an earlier Tempello left
// it, written here byte by byte after the documented layout: still read.
TEST_F(FrameJournalTest, ReadsAJournalOfRawPicturesFromTheFirstVersion) {
  std::string file;
  // Writes the low byte first: put(24, 4) appends 24, 0, 0, 0.
  const auto put = [&file](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>(value >> (8 * i)));
  };
  // FNV-1a's xor and multiply, but taking eight bytes per step and single bytes for a remainder,
  // so a bytewise FNV gives other values. The sizes hashed here, 72, 4608 and 32, are all
  // multiples of eight.
  const auto fnv = [](const std::string& bytes, std::size_t from, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::size_t i = from;
    for (; i + 8 <= from + size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      hash = (hash ^ word) * 0x100000001b3ULL;
    }
    for (; i < from + size; ++i) hash = (hash ^ static_cast<std::uint8_t>(bytes[i])) * 0x100000001b3ULL;
    return hash;
  };
  // Rounds up to the next multiple of 4096 and leaves a size that is one already: the 80-byte
  // header grows to 4096, and a picture ending at 12800 is padded to 16384.
  const auto padToBlock = [&file] { file.resize((file.size() + kBlock - 1) / kBlock * kBlock, '\0'); };
  file += "TMPLJRNL";
  // Version, width, height, frames per second, rotation and crf, four bytes each.
  for (const std::uint64_t field : {1, kWidth, kHeight, 24, 0, 20}) put(field, 4);
  put(1734000000123, 8);
  // The preset name fills a field of 32 bytes, zeros after the text.
  file += std::string("fast") + std::string(28, '\0');
  // Covers the 72 bytes before it and so has to be computed before the padding is added.
  put(fnv(file, 0, file.size()), 8);
  padToBlock();
  for (const std::int64_t index : {3, 4}) {
    std::string picture;
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane ? kHeight / 2 : kHeight); ++y)
        for (int x = 0; x < (plane ? kWidth / 2 : kWidth); ++x) picture.push_back(static_cast<char>(sample(index, plane, x, y)));
    const std::size_t start = file.size();
    file += "FRAM";
    put(0, 4);
    put(static_cast<std::uint64_t>(index), 8);
    put(picture.size(), 8);
    put(fnv(picture, 0, picture.size()), 8);
    // Covers the record header from its tag to the picture's checksum, 4 + 4 + 8 + 8 + 8 = 32
    // bytes, counted from the record's start and not the file's.
    put(fnv(file, start, 32), 8);
    padToBlock();
    file += picture;
    padToBlock();
  }
  // The temporary stream closes at the end of this statement, so the reader finds the whole file.
  std::ofstream(journal_, std::ios::binary) << file;

  const FrameJournalReader reader(journal_, -1);
  EXPECT_EQ(reader.header().tuning.preset, "fast");
  EXPECT_EQ(reader.header().tuning.crf, 20);
  ASSERT_EQ(indicesOf(reader), (std::vector<std::int64_t>{3, 4}));
  const Frame picture = allocatePicture(kWidth, kHeight);
  // Loads the second frame without the first, so a load must not depend on reading in order.
  reader.load(reader.frames()[1], *picture);
  EXPECT_TRUE(shows(*picture, 4));
}

// The writer's own read-back: a frame added is loaded back bit for bit while
// the journal runs, and counts as durable once synced.
TEST_F(FrameJournalTest, LoadsBackAFrameItHoldsWhileItRuns) {
  FrameJournal journal(journal_, header_);
  std::vector<Frame> pictures;
  for (int n = 0; n < 3; ++n) {
    pictures.push_back(allocatePicture(kWidth, kHeight));
    paint(*pictures.back(), n);
    journal.add(*pictures.back(), n);
  }
  journal.waitUntilCopied(2);
  for (const Frame& picture : pictures) paint(*picture, 99);  // the owner reuses them
  const Frame loaded = allocatePicture(kWidth, kHeight);
  // The originals show 99 by now, so samples that match index 1 can come only from the journal's
  // stored copy.
  journal.load(1, *loaded);
  EXPECT_TRUE(shows(*loaded, 1));
  journal.finish();
  EXPECT_EQ(journal.durableCount(), 3);
  EXPECT_TRUE(journal.failure().empty());
  // The header, then per frame its header block and its few compressed bytes.
  EXPECT_GT(journal.bytesWritten(), kBlock + 3 * kBlock);
  // The bounds are 16384 and 19384 bytes. Counting each picture as a whole block would give 4096 +
  // 3 * 8192 = 28672, so the padding is not part of bytesWritten().
  EXPECT_LT(journal.bytesWritten(), kBlock + 3 * (kBlock + 1000));
}

// A frame the movie holds before the journal's thread reaches it is not
// written; it still counts as durable (the movie has it).
TEST_F(FrameJournalTest, SkipsFramesTheMovieHoldsAlready) {
  const Frame picture = allocatePicture(kWidth, kHeight);
  paint(*picture, 0);
  {
    // The inner scope destroys the journal before the reader opens the file.
    FrameJournal journal(journal_, header_);
    journal.release(0);
    journal.add(*picture, 0);
    journal.add(*picture, 1);
    journal.finish();
    EXPECT_EQ(journal.durableCount(), 2);
    // Two records would take at least 4096 + 2 * 4096 = 12288 bytes for the header blocks alone,
    // so staying below that proves one was skipped.
    EXPECT_LT(journal.bytesWritten(), kBlock + 2 * kBlock);  // one record
  }
  EXPECT_EQ(indicesOf(FrameJournalReader(journal_, -1)), (std::vector<std::int64_t>{1}));
}

// A full disk stops the journal: it says why, counts only what it synced, and
// the frames it wrote before stay readable.
TEST_F(FrameJournalTest, AFullDiskStopsItAndKeepsWhatItWrote) {
  files::SystemCalls calls = files::SystemCalls::native();
  int writes = 0;
  // Keeps the real pwrite in its own capture, because the member it came from is being replaced;
  // the first five writes still reach the file.
  calls.pwrite = [&writes, pwrite = calls.pwrite](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
    if (++writes > 5) {  // the header, then two frames of two writes each
      errno = ENOSPC;
      return -1;
    }
    return pwrite(fd, data, size, offset);
  };
  // Declared before the journal and so destroyed after it: the journal's thread must not outlive
  // the replaced calls or the counter they use.
  files::ScopedSystemCalls seam(calls);
  FrameJournal journal(journal_, header_);
  std::vector<Frame> pictures;
  for (int n = 0; n < 4; ++n) {
    pictures.push_back(allocatePicture(kWidth, kHeight));
    paint(*pictures.back(), n);
    journal.add(*pictures.back(), n);
    // The first two are synced before the next comes.
    for (int waited = 0; n < 2 && journal.durableCount() <= n && waited < 5000; ++waited) {
      // Gives each of the first two frames up to about five seconds. Without the wait, the failure
      // on the sixth write could come before both were synced, and the count of 2 below would not
      // be certain. Later frames skip the loop, as their count does not rise.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Adding frames 2 and 3 did not throw; the failure reaches the caller here, when it waits for a
  // frame that cannot be stored.
  EXPECT_THROW(journal.waitUntilCopied(3), MediaError);
  journal.finish();
  EXPECT_NE(journal.failure().find("the disk is full"), std::string::npos) << journal.failure();
  EXPECT_EQ(journal.durableCount(), 2);
  EXPECT_EQ(indicesOf(FrameJournalReader(journal_, -1)), (std::vector<std::int64_t>{0, 1}));
}

}  // namespace
}  // namespace tempello::media
