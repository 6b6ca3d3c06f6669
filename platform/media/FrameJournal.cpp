/*
 * Keeps pictures on disk until the movie holds them, and finds them again after an interruption.
 * add() queues a picture's address; the journal's thread compresses it, appends a record and syncs
 * once per batch, while callers follow along through counters guarded by mutex_ and signalled by
 * changed_. A frame passes from copied to stored to durable, and release() then gives its disk
 * space back but leaves its record header. FrameJournalReader walks those headers from the first
 * block on and stops at the first record that does not check out.
 */
#include "platform/media/FrameJournal.h"

#include "platform/base/Files.h"
#include "platform/media/FragmentedMovieFile.h"
#include "platform/media/MediaError.h"
#include "platform/media/PictureConverter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kBlock = 4096;
constexpr char kFileMagic[8] = {'T', 'M', 'P', 'L', 'J', 'R', 'N', 'L'};
constexpr char kRecordMagic[4] = {'F', 'R', 'A', 'M'};
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kRawVersion = 1;  // raw pictures only
// Only read back: encodeRecordHeader() writes kCompressed.
constexpr std::uint32_t kRaw = 0;
constexpr std::uint32_t kCompressed = 1;
constexpr std::size_t kPresetBytes = 32;
constexpr std::size_t kRecordHeaderBytes = 4 + 4 + 8 + 8 + 8;  // before its checksum

// 0 stays 0, 1 and 4096 give 4096, and 4097 gives 8192.
std::int64_t roundUpToBlock(std::int64_t bytes) { return (bytes + kBlock - 1) / kBlock * kBlock; }

// FNV-1a over 64-bit words (then the last bytes one by one): fast enough
// for a whole picture on the journal's thread.
std::uint64_t checksum(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::uint64_t kPrime = 0x100000001b3ULL;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // memcpy because `bytes + i` need not be aligned for a 64-bit load.
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * kPrime;
  }
  // For 20 bytes the loop above takes two words and this one the last four bytes.
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * kPrime;
  return hash;
}

// Little-endian fields at increasing positions.
class Writer {
 public:
  explicit Writer(std::uint8_t* bytes) : bytes_(bytes) {}
  void raw(const void* data, std::size_t size) {
    std::memcpy(bytes_ + at_, data, size);
    at_ += size;
  }
  void u64(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  // The sum is computed before u64() moves the position, so it covers what was written before it
  // and not itself.
  void checksumSoFar() { u64(checksum(bytes_, at_)); }

 private:
  std::uint8_t* bytes_;
  std::size_t at_ = 0;
};

// Takes the fields in the order Writer put them. It checks no bounds, so the caller must supply
// enough bytes for the fields it asks for.
class Reader {
 public:
  explicit Reader(const std::uint8_t* bytes) : bytes_(bytes) {}
  // Steps over the bytes even when they differ, so that the fields after them are still read from
  // their right places.
  bool magic(const void* expected, std::size_t size) {
    at_ += size;
    return std::memcmp(bytes_ + at_ - size, expected, size) == 0;
  }
  std::uint64_t u64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{bytes_[at_++]} << (8 * i);
    return value;
  }
  std::uint32_t u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes_[at_++]} << (8 * i);
    return value;
  }
  std::string text(std::size_t size) {
    const auto* start = reinterpret_cast<const char*>(bytes_ + at_);
    at_ += size;
    // strnlen() keeps within the field even if it holds no NUL.
    return std::string(start, strnlen(start, size));
  }
  // Call it right after the last field before the checksum: it sums what has been consumed so far,
  // then reads the stored sum from the next eight bytes.
  bool checksumMatches() {
    const std::uint64_t expected = checksum(bytes_, at_);
    return u64() == expected;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t at_ = 0;
};

std::array<std::uint8_t, kBlock> encodeHeader(const JournalHeader& header) {
  // A name of 31 characters is the longest that fits, as the field keeps at least one NUL at its
  // end.
  if (header.tuning.preset.size() >= kPresetBytes) throw MediaError("the x265 preset name is too long");
  std::array<std::uint8_t, kBlock> block{};
  Writer out(block.data());
  out.raw(kFileMagic, sizeof kFileMagic);
  out.u32(kVersion);
  out.u32(static_cast<std::uint32_t>(header.width));
  out.u32(static_cast<std::uint32_t>(header.height));
  out.u32(static_cast<std::uint32_t>(header.framesPerSecond));
  // Negative values survive the unsigned field: -90 is stored as 4294967206, and decodeHeader()
  // casts it back through int32_t.
  out.u32(static_cast<std::uint32_t>(header.rotationDegrees));
  out.u32(static_cast<std::uint32_t>(header.tuning.crf));
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(header.creationTime.time_since_epoch()).count();
  out.u64(static_cast<std::uint64_t>(milliseconds));
  std::array<char, kPresetBytes> preset{};
  std::copy(header.tuning.preset.begin(), header.tuning.preset.end(), preset.begin());
  out.raw(preset.data(), preset.size());
  out.checksumSoFar();
  return block;
}

std::optional<JournalHeader> decodeHeader(const std::uint8_t* block) {
  Reader in(block);
  if (!in.magic(kFileMagic, sizeof kFileMagic)) return std::nullopt;
  const std::uint32_t version = in.u32();
  if (version != kVersion && version != kRawVersion) return std::nullopt;
  JournalHeader header;
  header.width = static_cast<int>(in.u32());
  header.height = static_cast<int>(in.u32());
  header.framesPerSecond = static_cast<int>(in.u32());
  header.rotationDegrees = static_cast<std::int32_t>(in.u32());
  header.tuning.crf = static_cast<std::int32_t>(in.u32());
  header.creationTime = std::chrono::system_clock::time_point(
      std::chrono::milliseconds(static_cast<std::int64_t>(in.u64())));
  header.tuning.preset = in.text(kPresetBytes);
  if (!in.checksumMatches()) return std::nullopt;
  // The sizes must be even because the U and V planes have half the picture's width and height.
  const bool sane = header.width > 0 && header.height > 0 && header.width % 2 == 0 && header.height % 2 == 0 &&
                    header.framesPerSecond > 0;
  if (!sane) return std::nullopt;
  return header;
}

void encodeRecordHeader(std::uint8_t* block, std::int64_t index, std::uint64_t bytes, std::uint64_t pictureSum) {
  Writer out(block);
  out.raw(kRecordMagic, sizeof kRecordMagic);
  out.u32(kCompressed);
  out.u64(static_cast<std::uint64_t>(index));
  out.u64(bytes);
  out.u64(pictureSum);
  out.checksumSoFar();
}

// `in` must hold a whole raw picture: at 1920x1080 that is 2073600 bytes of Y, then 518400 each of
// U and V. Rows are copied one by one because the frame's linesize may be larger than the row's
// width.
void unpackPicture(const std::uint8_t* in, AVFrame& picture) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? picture.width : picture.width / 2;
    const int height = plane == 0 ? picture.height : picture.height / 2;
    for (int row = 0; row < height; ++row) {
      std::memcpy(picture.data[plane] + static_cast<std::ptrdiff_t>(row) * picture.linesize[plane], in, width);
      in += width;
    }
  }
}

}  // namespace

fs::path journalFileOf(const fs::path& movie) {
  fs::path file = movie;
  // Appends to the whole name, so "a.mov" gives "a.mov.frames" and keeps its own extension.
  file += ".frames";
  return file;
}

FrameJournal::FrameJournal(fs::path file, const JournalHeader& header)
    : file_(std::move(file)),
      writing_(std::make_unique<JournalCodec>()),
      reading_(std::make_unique<JournalCodec>()) {
  // Encoded before the file is created, so that a preset name that is too long leaves no file
  // behind.
  const std::array<std::uint8_t, kBlock> block = encodeHeader(header);
  fd_ = asMediaError([&] { return files::createExclusive(file_); });
  try {
    asMediaError([&] {
      files::writeAllAt(fd_.get(), block.data(), block.size(), 0, file_);
      files::syncData(fd_.get(), file_);
      // Syncing the file does not make its name durable; the folder's entry needs a sync of its
      // own.
      files::syncFolder(file_.parent_path());
    });
  } catch (const MediaError&) {
    // No thread runs yet, so the half-made file can be closed and deleted here. An error from
    // deleting must not hide the one being rethrown.
    fd_.reset();
    std::error_code ignored;
    fs::remove(file_, ignored);
    throw;
  }
  end_ = kBlock;
  bytesWritten_ = kBlock;
  // Started last, since run() uses the descriptor and end_ at once.
  thread_ = std::thread([this] { run(); });
}

FrameJournal::~FrameJournal() { finish(); }

void FrameJournal::add(const AVFrame& picture, std::int64_t index) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({&picture, index, std::chrono::steady_clock::now()});
  }
  // Callers and the thread wait on the same condition variable, so notify_one() could wake a
  // caller and leave the thread asleep.
  changed_.notify_all();
}

bool FrameJournal::copied(std::int64_t index) const {
  std::lock_guard lock(mutex_);
  return copiedThrough_ >= index;
}

void FrameJournal::waitUntilCopied(std::int64_t index) {
  std::unique_lock lock(mutex_);
  // A picture copied before the journal failed still counts as copied; the failure is thrown only
  // for one that was not reached.
  changed_.wait(lock, [&] { return copiedThrough_ >= index || !failure_.empty(); });
  if (copiedThrough_ < index) throw MediaError(failure_);
}

// Waits for the record to be written, not synced: the file system returns written bytes before
// they reach the disk. A frame that was skipped or released has no entry in written_ and throws.
void FrameJournal::load(std::int64_t index, AVFrame& picture) {
  Written record{};
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return storedThrough_ >= index || !failure_.empty(); });
    if (storedThrough_ < index) throw MediaError(failure_);
    const auto found = std::find_if(written_.begin(), written_.end(),
                                    [&](const Written& written) { return written.index == index; });
    if (found == written_.end()) throw MediaError("frame " + std::to_string(index) + " is not in the frame journal");
    // Copied out because release() or the thread may drop the entry once the lock is gone. The
    // read and decompression below run unlocked, so they do not hold up the thread.
    record = *found;
  }
  readBack_.resize(static_cast<std::size_t>(record.storedBytes));
  const std::size_t got = asMediaError(
      [&] { return files::readAt(fd_.get(), readBack_.data(), readBack_.size(), record.storedOffset, file_); });
  if (got != readBack_.size() || checksum(readBack_.data(), readBack_.size()) != record.checksum)
    throw MediaError("frame " + std::to_string(index) + " of " + file_.string() + " did not read back as written");
  reading_->decompress(readBack_.data(), readBack_.size(), picture);
}

void FrameJournal::release(std::int64_t index) {
  {
    std::lock_guard lock(mutex_);
    // A smaller index than before changes nothing; the mark only moves up.
    releaseThrough_ = std::max(releaseThrough_, index);
  }
  freeReleased();
}

// Frees the written records up to releaseThrough_; a record still being
// written is freed by the thread once it is.
void FrameJournal::freeReleased() {
  std::vector<Written> records;
  {
    std::lock_guard lock(mutex_);
    // Records stand in index order, so the released ones are at the front. Taking them out under
    // the lock gives each to one caller, and the disk calls below run without it.
    while (!written_.empty() && written_.front().index <= releaseThrough_) {
      records.push_back(written_.front());
      written_.pop_front();
    }
  }
  for (const Written& record : records) {
    asMediaError([&] {
      // Rounding up takes in the padding and ends where the next record starts: 10000 stored bytes
      // free 12288, three whole blocks.
      files::releaseRange(fd_.get(), record.storedOffset, roundUpToBlock(record.storedBytes), file_);
    });
  }
}

std::int64_t FrameJournal::durableCount() const {
  std::lock_guard lock(mutex_);
  return durableCount_;
}

std::string FrameJournal::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::int64_t FrameJournal::bytesWritten() const {
  std::lock_guard lock(mutex_);
  return bytesWritten_;
}

std::chrono::steady_clock::duration FrameJournal::longestWait() const {
  std::lock_guard lock(mutex_);
  return longestWait_;
}

void FrameJournal::remove() {
  // The thread must have ended before the descriptor it writes to is closed.
  finish();
  fd_.reset();
  asMediaError([&] { files::removeName(file_); });
}

void FrameJournal::finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The thread empties the queue before it ends. A second call finds nothing to join, so the
  // destructor may follow finish() or remove().
  if (thread_.joinable()) thread_.join();
}

void FrameJournal::run() {
  for (;;) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      // Reached with an empty queue only when stopping; pictures queued before finish() are still
      // written first.
      if (pending_.empty()) return;
      batch.swap(pending_);
    }
    try {
      bool wrote = false;
      // write() stands before the `||` so that it runs for every picture; the other way round, the
      // first one written would skip the rest.
      for (const Pending& pending : batch) wrote = write(pending) || wrote;
      // One sync for all the pictures that came while the last was written.
      if (wrote) files::syncData(fd_.get(), file_);
      std::lock_guard lock(mutex_);
      // Raised only after the sync, and by the whole batch, skipped frames included. If a write or
      // the sync throws, no frame of the batch is counted.
      durableCount_ += static_cast<std::int64_t>(batch.size());
      // The front was queued first, so its wait is the longest of the batch.
      longestWait_ = std::max(longestWait_, std::chrono::steady_clock::now() - batch.front().added);
    } catch (const std::exception& error) {
      const auto* fileError = dynamic_cast<const files::FileError*>(&error);
      {
        std::lock_guard lock(mutex_);
        failure_ = "cannot keep a frame on disk: " + (fileError ? files::errnoText(fileError->code()) : error.what());
        // Drops the addresses of pictures that will not be written. Callers waiting for them wake
        // up, see failure_ and throw.
        pending_.clear();
      }
      changed_.notify_all();
      return;
    }
  }
}

void FrameJournal::copiedOut(std::int64_t index) {
  {
    // Its owner may reuse the picture now.
    std::lock_guard lock(mutex_);
    copiedThrough_ = index;
  }
  changed_.notify_all();
}

// Appends one record, or skips a frame the movie already holds. The counters move step by step, so
// a caller can reuse its picture after compression and load() can read the record before the batch
// is synced.
bool FrameJournal::write(const Pending& pending) {
  {
    std::unique_lock lock(mutex_);
    if (pending.index <= releaseThrough_) {
      // A skipped frame moves both marks too; otherwise a caller waiting for it would never wake.
      copiedThrough_ = storedThrough_ = pending.index;
      lock.unlock();
      changed_.notify_all();
      return false;
    }
  }
  const std::span<const std::uint8_t> stored = writing_->compress(*pending.picture);
  // From here on only `stored` is used, so the owner gets the picture back before the disk writes.
  copiedOut(pending.index);
  const auto storedBytes = static_cast<std::int64_t>(stored.size());
  const std::uint64_t storedSum = checksum(stored.data(), stored.size());
  std::array<std::uint8_t, kBlock> header{};
  encodeRecordHeader(header.data(), pending.index, stored.size(), storedSum);
  // The padding after the stored bytes is never written: the next record
  // starts past it, and the last one needs none.
  files::writeAllAt(fd_.get(), header.data(), header.size(), end_, file_);
  // Starts a block after the record header, so that freeing the stored bytes later leaves the
  // header readable.
  files::writeAllAt(fd_.get(), stored.data(), stored.size(), end_ + kBlock, file_);
  {
    std::lock_guard lock(mutex_);
    written_.push_back({pending.index, end_ + kBlock, storedBytes, storedSum});
    storedThrough_ = pending.index;
    bytesWritten_ += kBlock + storedBytes;
  }
  changed_.notify_all();
  // With end_ at 4096 and 10000 stored bytes, the header goes to 4096, the bytes to 8192 and the
  // next record to 20480. If a write above throws, end_ stays put.
  end_ += kBlock + roundUpToBlock(storedBytes);
  try {
    // release() may have come while this record was being written and not yet in written_, so its
    // blocks are freed here.
    freeReleased();
  } catch (const MediaError&) {
    // Not a failure of the journal: it only keeps more than it needs.
  }
  return true;
}

FrameJournalReader::FrameJournalReader(const fs::path& file, std::int64_t afterIndex)
    : file_(file), fd_(asMediaError([&] { return files::openForReading(file); })) {
  std::array<std::uint8_t, kBlock> block{};
  const std::size_t got = asMediaError([&] { return files::readAt(fd_.get(), block.data(), kBlock, 0, file_); });
  // A file shorter than one block is refused like one with a bad header.
  const std::optional<JournalHeader> header = got == kBlock ? decodeHeader(block.data()) : std::nullopt;
  if (!header) throw MediaError(file_.string() + " is not a frame journal");
  header_ = *header;
  struct stat status {};
  if (::fstat(fd_.get(), &status) != 0) throw MediaError("cannot read " + file_.string() + ": " + files::errnoText(errno));
  const std::uint64_t rawBytes = pictureBytes(header_.width, header_.height);
  // Compressed pictures are never much larger than raw ones.
  const std::uint64_t mostBytes = rawBytes + rawBytes / 64 + kBlock;

  std::vector<std::uint8_t> stored;
  // The lowest value lets the first record have an index below zero or above it; later ones must
  // increase, so a duplicate ends the list.
  std::int64_t lastIndex = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t at = kBlock; at + kBlock <= status.st_size;) {
    std::array<std::uint8_t, kRecordHeaderBytes + 8> record{};
    // A short read means the record header was cut off. This and the other breaks end the list
    // without an error, and the frames found so far stay usable.
    if (asMediaError([&] { return files::readAt(fd_.get(), record.data(), record.size(), at, file_); }) <
        record.size())
      break;
    Reader in(record.data());
    const bool magic = in.magic(kRecordMagic, sizeof kRecordMagic);
    const std::uint32_t encoding = in.u32();
    const auto index = static_cast<std::int64_t>(in.u64());
    const std::uint64_t bytes = in.u64();
    const std::uint64_t storedSum = in.u64();
    // Limits `bytes` before it is cast, added to an offset or used to size a buffer. A raw picture
    // must match its size exactly, a compressed one only stay under the limit.
    const bool sizeFits = encoding == kRaw ? bytes == rawBytes : encoding == kCompressed && bytes <= mostBytes;
    if (!magic || !in.checksumMatches() || !sizeFits || index <= lastIndex) break;
    // The last record's padding need not be there.
    if (at + kBlock + static_cast<std::int64_t>(bytes) > status.st_size) break;
    const std::int64_t next = at + kBlock + roundUpToBlock(static_cast<std::int64_t>(bytes));
    lastIndex = index;
    const JournaledFrame frame{index, at + kBlock, bytes, storedSum, encoding == kCompressed};
    at = next;
    // Stepped over without checking the stored bytes: freed ones read back as zeros, and the
    // failed checksum would end the list before the frames wanted.
    if (index <= afterIndex) continue;  // in the movie; its picture may be freed
    if (!readStored(frame, stored)) break;
    frames_.push_back(frame);
  }
}

bool FrameJournalReader::readStored(const JournaledFrame& frame, std::vector<std::uint8_t>& bytes) const {
  bytes.resize(frame.bytes);
  const std::size_t got =
      asMediaError([&] { return files::readAt(fd_.get(), bytes.data(), bytes.size(), frame.offset, file_); });
  return got == bytes.size() && checksum(bytes.data(), bytes.size()) == frame.checksum;
}

void FrameJournalReader::load(const JournaledFrame& frame, AVFrame& picture) const {
  // The planes are filled by the header's sizes, so a smaller picture would be written past its
  // end.
  if (picture.width != header_.width || picture.height != header_.height)
    throw MediaError("a journaled frame loaded into a picture of another size");
  std::vector<std::uint8_t> bytes;
  // Checked again although the constructor did so, because the file is read anew here.
  if (!readStored(frame, bytes)) throw MediaError("frame " + std::to_string(frame.index) + " of " +
                                                  file_.string() + " changed while it was read");
  if (frame.compressed) {
    codec_.decompress(bytes.data(), bytes.size(), picture);
  } else {
    unpackPicture(bytes.data(), picture);
  }
}

}  // namespace tempello::media
