/*
 * Rewraps the video track of a movie into a new QuickTime file without decoding it, and can append
 * freshly encoded packets. makePlainInPlace() runs copyToPlainMovie() into a neighbouring file and
 * then swaps it in. The copy opens the source, compares parameter sets if there is a tail, creates
 * the destination, writes the header, passes the packets through, and finishes with the trailer.
 * The FileAt and its failure string are shared by the muxer's I/O, the reader it reopens and
 * check(), so they must outlive the output context.
 */
#include "platform/media/PlainMovie.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/FileIo.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cerrno>
#include <vector>
#include <sys/stat.h>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

struct OutputFormatCloser {
  void operator()(AVFormatContext* context) const {
    // avformat_free_context() does not free a custom I/O context, so that goes first, while
    // `context` can still be read.
    freeIo(context->pb);
    context->pb = nullptr;
    avformat_free_context(context);
  }
};
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatCloser>;

// The muxer reopens its output to read it back (the second pass of
// "faststart"): it gets a reader over the same file.
int reopenForReading(AVFormatContext* context, AVIOContext** io, const char*, int flags, AVDictionary**) {
  // The one writer is the context already in `pb`; a second one is refused.
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);
  auto& output = *static_cast<FileAt*>(context->opaque);
  // The reader borrows the descriptor and the failure string but is a FileAt of its own, separate
  // from the writer's. On success it belongs to the I/O context until closeReader() deletes it.
  auto* reader = new FileAt{output.fd, output.name, 0, output.failure};
  *io = ioOver(*reader, false);
  if (!*io) {
    delete reader;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int closeReader(AVFormatContext*, AVIOContext* io) {
  // `opaque` has to be read before freeIo() releases the context that holds it.
  delete static_cast<FileAt*>(io->opaque);
  freeIo(io);
  return 0;
}

void check(int result, const std::string& what, const std::string& fileFailure) {
  // A recorded file failure takes precedence over the libav error text.
  if (result < 0) throw MediaError(fileFailure.empty() ? what + ": " + avErrorText(result) : fileFailure);
}

OutputFormat openPlainOutput(FileAt& file, const AVFormatContext& input, const AVStream& source) {
  AVFormatContext* raw = nullptr;
  check(avformat_alloc_output_context2(&raw, nullptr, "mov", file.name.c_str()), "cannot start a QuickTime file",
        *file.failure);
  // Owned from here on, so every later throw releases the context.
  OutputFormat output(raw);
  // The movie's own tags (the capture's creation_time among them) stay with it.
  av_dict_copy(&output->metadata, input.metadata, 0);
  AVStream* stream = avformat_new_stream(output.get(), nullptr);
  if (!stream) throw MediaError("out of memory for the movie file");
  check(avcodec_parameters_copy(stream->codecpar, source.codecpar), "cannot copy the stream parameters",
        *file.failure);
  av_dict_copy(&stream->metadata, source.metadata, 0);
  // Set after the parameter copy, which would overwrite it with the source's tag. 'hvc1' promises
  // that the parameter sets are in the sample description, which is why a tail must match them.
  stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  // Only a request: avformat_write_header() may choose another time base, so packets are rescaled
  // to the stream's value after the header.
  stream->time_base = source.time_base;
  for (int i = 0; i < source.nb_side_data; ++i) {  // the display matrix
    const AVPacketSideData& data = source.side_data[i];
    // The new block belongs to the stream. Without the matrix a rotated movie would play
    // unrotated.
    uint8_t* copy = av_stream_new_side_data(stream, data.type, data.size);
    if (!copy) throw MediaError("out of memory for the movie file");
    std::copy(data.data, data.data + data.size, copy);
  }
  output->pb = ioOver(file, true);
  if (!output->pb) throw MediaError("out of memory for the movie file");
  // reopenForReading() finds the file through this pointer when the trailer is written, so `file`
  // must still be alive then.
  output->opaque = &file;
  output->io_open = reopenForReading;
  output->io_close2 = closeReader;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "faststart", 0);
  const int header = avformat_write_header(output.get(), &options);
  // Freed before the check, so that a failed header does not leak the options left over.
  av_dict_free(&options);
  check(header, "cannot write " + file.name.string(), *file.failure);
  return output;
}

// A packet read at the end of a cut file can be shorter than its sample.
bool isWhole(AVStream& stream, const AVPacket& packet) {
  // The search gives the entry at or before this dts, and the position confirms that it is the
  // same sample. An indexed size of 5000 with 3200 bytes read means a cut sample; a packet without
  // a matching entry counts as whole.
  const int entry = av_index_search_timestamp(&stream, packet.dts, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* sample = entry >= 0 ? avformat_index_get_entry(&stream, entry) : nullptr;
  return !sample || sample->pos != packet.pos || sample->size <= packet.size;
}

using NalUnits = std::vector<std::vector<std::uint8_t>>;

// The units of a stream in the encoder's form: each after a start code
// 00 00 01 (a fourth 00 before it belongs to no unit).
NalUnits splitAtStartCodes(const std::uint8_t* bytes, std::size_t size) {
  NalUnits units;
  // npos means no start code has been met; bytes before the first one are dropped.
  std::size_t start = std::string::npos;
  for (std::size_t i = 0; i + 3 <= size; ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    if (start != std::string::npos) {
      // A unit never ends in a zero byte, so zeros before the next start code can go. In 00 00 00
      // 01 40 01 00 00 00 01 42 the units are 40 01 and 42.
      std::size_t end = i;
      while (end > start && bytes[end - 1] == 0) --end;
      units.emplace_back(bytes + start, bytes + end);
    }
    start = i + 3;
    i += 2;
  }
  if (start != std::string::npos && start < size) units.emplace_back(bytes + start, bytes + size);
  return units;
}

// The parameter sets of a stream, from the encoder's start-code form or from
// the movie's "hvcC" form (as the QuickTime demuxer gives them).
NalUnits nalUnitsOf(const AVCodecParameters& parameters) {
  const std::uint8_t* bytes = parameters.extradata;
  const std::size_t size = parameters.extradata ? static_cast<std::size_t>(parameters.extradata_size) : 0;
  NalUnits units;
  // The start-code form begins with a zero byte, so a leading 1 tells the two apart. Byte 22 holds
  // the number of arrays.
  if (size >= 23 && bytes[0] == 1) {  // hvcC: 22 bytes, then arrays of length-prefixed units
    std::size_t at = 23;
    for (int array = 0; array < bytes[22] && at + 3 <= size; ++array) {
      // Each array opens with a type byte, not needed here, and a two-byte big-endian count.
      const int count = (bytes[at + 1] << 8) | bytes[at + 2];
      at += 3;
      for (int n = 0; n < count && at + 2 <= size; ++n) {
        const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
        at += 2;
        // A length running past the end voids the whole list, and checkSameParameters() refuses an
        // empty list.
        if (at + length > size) return {};
        units.emplace_back(bytes + at, bytes + at + length);
        at += length;
      }
    }
    return units;
  }
  return splitAtStartCodes(bytes, size);
}

// The copied samples carry their units with 4-byte lengths, as the movie's
// "hvcC" says; the encoder hands them out after start codes.
void toLengthPrefixed(const AVPacket& encoded, AVPacket& sample) {
  const NalUnits units = splitAtStartCodes(encoded.data, static_cast<std::size_t>(encoded.size));
  std::size_t size = 0;
  for (const auto& unit : units) size += 4 + unit.size();
  if (av_new_packet(&sample, static_cast<int>(size)) < 0) throw MediaError("out of memory for the movie file");
  std::uint8_t* out = sample.data;
  for (const auto& unit : units) {
    // The length is written high byte first: a unit of 300 bytes gets 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<std::uint8_t>(unit.size() >> shift);
    out = std::copy(unit.begin(), unit.end(), out);
  }
  // Comes after av_new_packet(), which resets the timestamps and flags that this call copies.
  if (av_packet_copy_props(&sample, &encoded) < 0) throw MediaError("out of memory for the movie file");
}

void checkSameParameters(HevcEncoder& encoder, const AVCodecParameters& movie) {
  using Parameters = std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)>;
  Parameters own(avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
  if (!own) throw MediaError("out of memory for the movie file");
  encoder.copyParametersTo(*own);
  // The units must agree byte for byte and in order, since the added samples are decoded with the
  // movie's own sets.
  const bool same = own->width == movie.width && own->height == movie.height &&
                    !nalUnitsOf(movie).empty() && nalUnitsOf(*own) == nalUnitsOf(movie);
  if (!same) throw MediaError("the frames to add are encoded with other parameter sets than the movie's");
}

}  // namespace

std::int64_t copyToPlainMovie(const fs::path& source, const fs::path& destination, MovieTail* tail) {
  std::string reason;
  InputFormat input = openInput(source.string(), &reason);
  if (!input) throw MovieUnreadable(reason);
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw MovieUnreadable(source.string() + " has no video track");
  AVStream& stream = *input->streams[index];
  if (tail) checkSameParameters(tail->encoder, *stream.codecpar);

  // Created after the source and the tail have been accepted, so a refusal leaves no file behind.
  // Declared before `output`, it is closed after the muxer is gone.
  const files::UniqueFd fd = asMediaError([&] { return files::createExclusive(destination); });
  std::string fileFailure;
  FileAt file{fd.get(), destination, 0, &fileFailure};
  OutputFormat output = openPlainOutput(file, *input, stream);
  AVStream& copy = *output->streams[0];
  Packet packet(av_packet_alloc());
  std::int64_t frames = 0;
  const std::string writing = "cannot write " + destination.string();
  std::int64_t lastTime = AV_NOPTS_VALUE;  // in the source's time base
  // A read error ends the loop just as the end of the file does, so the samples before a cut are
  // kept.
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const bool wanted = packet->stream_index == index && isWhole(stream, *packet);
    if (wanted) {
      // Taken before the rescale changes the packet's times.
      lastTime = packet->pts;
      av_packet_rescale_ts(packet.get(), stream.time_base, copy.time_base);
      packet->stream_index = 0;
      // The position in the source means nothing in the new file.
      packet->pos = -1;
      check(av_write_frame(output.get(), packet.get()), writing, fileFailure);
      ++frames;
    }
    av_packet_unref(packet.get());
  }
  if (tail) {
    Packet prefixed(av_packet_alloc());
    if (!prefixed) throw MediaError("out of memory for the movie file");
    const AVRational tailBase = tail->encoder.timeBase();
    // In a 1/1000 time base 1983 becomes 118.98 in 1/60, rounded to frame 119. Without any copied
    // frame the tail starts after -1.
    const std::int64_t lastIndex =
        lastTime == AV_NOPTS_VALUE ? -1 : av_rescale_q_rnd(lastTime, stream.time_base, tailBase, AV_ROUND_NEAR_INF);
    tail->write(lastIndex, [&](AVPacket& added) {
      // `prefixed` must be blank here; the unref at the end of each round sees to that.
      toLengthPrefixed(added, *prefixed);
      av_packet_rescale_ts(prefixed.get(), tailBase, copy.time_base);
      prefixed->stream_index = 0;
      prefixed->pos = -1;
      check(av_write_frame(output.get(), prefixed.get()), writing, fileFailure);
      av_packet_unref(prefixed.get());
      ++frames;
    });
  }
  // The index moves to the front in this call, which reads the file back through
  // reopenForReading().
  check(av_write_trailer(output.get()), writing, fileFailure);
  // The I/O context remembers write errors, also those no earlier result reported.
  check(output->pb->error, writing, fileFailure);
  return frames;
}

std::int64_t makePlainInPlace(const fs::path& movie, MovieTail* tail) {
  fs::path beside = movie;
  beside += ".plain";
  // Tested before the removal below, which would otherwise delete the link.
  if (files::isSymbolicLink(beside)) {
    logLine("Not writing " + movie.string() + " through the link " + beside.string() + ", left as it is");
    throw MediaError(beside.string() + " is a symbolic link");
  }
  // Only a copy that was itself interrupted can be there: the caller holds the movie's marker.
  asMediaError([&] { files::removeName(beside); });
  try {
    const std::int64_t frames = copyToPlainMovie(movie, beside, tail);
    // The copy's descriptor and muxer are closed by now, and `movie` has only been read so far.
    asMediaError([&] { files::replaceFile(beside, movie); });
    return frames;
  } catch (const MediaError&) {
    // Clearing up must not hide the first failure, so its own error is dropped.
    std::error_code ignored;
    fs::remove(beside, ignored);
    throw;
  }
}

}  // namespace tempello::media
