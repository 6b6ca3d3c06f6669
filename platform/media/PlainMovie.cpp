#include "platform/media/PlainMovie.h"

#include "platform/media/DurableFiles.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaError.h"

#include <system_error>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

struct OutputFormatCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatCloser>;

void check(int result, const std::string& what) {
  if (result < 0) throw MediaError(what + ": " + avErrorText(result));
}

OutputFormat openPlainOutput(const fs::path& destination, const AVStream& source) {
  AVFormatContext* raw = nullptr;
  check(avformat_alloc_output_context2(&raw, nullptr, "mov", destination.c_str()), "cannot start a QuickTime file");
  OutputFormat output(raw);
  AVStream* stream = avformat_new_stream(output.get(), nullptr);
  if (!stream) throw MediaError("out of memory for the movie file");
  check(avcodec_parameters_copy(stream->codecpar, source.codecpar), "cannot copy the stream parameters");
  stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  stream->time_base = source.time_base;
  for (int i = 0; i < source.nb_side_data; ++i) {  // the display matrix
    const AVPacketSideData& data = source.side_data[i];
    uint8_t* copy = av_stream_new_side_data(stream, data.type, data.size);
    if (!copy) throw MediaError("out of memory for the movie file");
    std::copy(data.data, data.data + data.size, copy);
  }
  check(avio_open(&output->pb, destination.c_str(), AVIO_FLAG_WRITE), "cannot create " + destination.string());
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "faststart", 0);
  const int header = avformat_write_header(output.get(), &options);
  av_dict_free(&options);
  check(header, "cannot write " + destination.string());
  return output;
}

// A packet read at the end of a cut file can be shorter than its sample.
bool isWhole(AVStream& stream, const AVPacket& packet) {
  const int entry = av_index_search_timestamp(&stream, packet.dts, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* sample = entry >= 0 ? avformat_index_get_entry(&stream, entry) : nullptr;
  return !sample || sample->pos != packet.pos || sample->size <= packet.size;
}

}  // namespace

std::int64_t copyToPlainMovie(const fs::path& source, const fs::path& destination) {
  std::string reason;
  InputFormat input = openInput(source.string(), &reason);
  if (!input) throw MovieUnreadable(reason);
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw MovieUnreadable(source.string() + " has no video track");
  AVStream& stream = *input->streams[index];

  OutputFormat output = openPlainOutput(destination, stream);
  AVStream& copy = *output->streams[0];
  Packet packet(av_packet_alloc());
  std::int64_t frames = 0;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const bool wanted = packet->stream_index == index && isWhole(stream, *packet);
    if (wanted) {
      av_packet_rescale_ts(packet.get(), stream.time_base, copy.time_base);
      packet->stream_index = 0;
      packet->pos = -1;
      check(av_write_frame(output.get(), packet.get()), "cannot write " + destination.string());
      ++frames;
    }
    av_packet_unref(packet.get());
  }
  check(av_write_trailer(output.get()), "cannot write " + destination.string());
  check(output->pb->error, "cannot write " + destination.string());
  return frames;
}

std::int64_t makePlainInPlace(const fs::path& movie) {
  fs::path beside = movie;
  beside += ".plain";
  try {
    const std::int64_t frames = copyToPlainMovie(movie, beside);
    replaceFile(beside, movie);
    return frames;
  } catch (const MediaError&) {
    std::error_code ignored;
    fs::remove(beside, ignored);
    throw;
  }
}

}  // namespace tempello::media
