#include "platform/media/FragmentedMovieFile.h"

#include "platform/base/Files.h"
#include "platform/media/FileIo.h"
#include "platform/media/HevcEncoder.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <ctime>

namespace tempello::media {

namespace {

constexpr int kOutputBufferBytes = 1 << 20;

// The track transform turning the picture `degrees` clockwise (a multiple of
// 90), shifted so that the turned picture starts at the origin as QuickTime
// players expect: a point (x, y) goes to (a x + c y + tx, b x + d y + ty).
void setTrackRotation(int32_t matrix[9], int degrees, int width, int height) {
  av_display_rotation_set(matrix, degrees);  // a = cos, b = sin, c = -sin, d = cos
  const int quarterTurns = ((degrees / 90) % 4 + 4) % 4;
  const int64_t tx[4] = {0, height, width, 0};
  const int64_t ty[4] = {0, 0, height, width};
  matrix[6] = static_cast<int32_t>(tx[quarterTurns] * 65536);
  matrix[7] = static_cast<int32_t>(ty[quarterTurns] * 65536);
}

// "2024-12-31T23:59:07.000000Z", as libavformat writes and reads it.
std::string iso8601Utc(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return text;
}

}  // namespace

struct FragmentedMovieFile::State {
  std::string failure;  // read by the callbacks, through `file`
  FileAt file;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;

  explicit State(int fd) : file{fd, "the movie", 0, &failure} {}
  ~State() {
    if (format) avformat_free_context(format);
    freeIo(io);
  }
};

FragmentedMovieFile::FragmentedMovieFile(files::UniqueFd file, const HevcEncoder& encoder, int rotationDegrees,
                                         std::chrono::system_clock::time_point creationTime)
    : file_(std::move(file)), state_(std::make_unique<State>(file_.get())) {
  State& s = *state_;
  s.io = ioOver(s.file, true, kOutputBufferBytes);
  if (!s.io) throw MediaError("out of memory for the movie file");
  checkOutput(avformat_alloc_output_context2(&s.format, nullptr, "mov", nullptr), "cannot start a QuickTime file");
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  av_dict_set(&s.format->metadata, "creation_time", iso8601Utc(creationTime).c_str(), 0);

  s.stream = avformat_new_stream(s.format, nullptr);
  if (!s.stream) throw MediaError("out of memory for the movie file");
  encoder.copyParametersTo(*s.stream->codecpar);
  s.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  s.stream->time_base = encoder.timeBase();
  if (rotationDegrees % 360 != 0) {
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(s.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (!matrix) throw MediaError("out of memory for the movie file");
    setTrackRotation(matrix, rotationDegrees, s.stream->codecpar->width, s.stream->codecpar->height);
  }

  AVDictionary* options = nullptr;
  // Fragments only when told (writeFragment), after an index without samples.
  av_dict_set(&options, "movflags", "empty_moov+frag_custom", 0);
  const int header = avformat_write_header(s.format, &options);
  av_dict_free(&options);
  checkOutput(header, "cannot write the movie header");
  flushToDisk("cannot write the movie header");
}

FragmentedMovieFile::~FragmentedMovieFile() = default;

void FragmentedMovieFile::checkOutput(int result, const char* what) {
  if (result >= 0 && !(state_->io && state_->io->error < 0)) return;
  const int code = result < 0 ? result : state_->io->error;
  const int errnoCode = AVUNERROR(code);
  const bool systemError = code != AVERROR_EOF && errnoCode > 0 && errnoCode < 4096;
  throw MediaError(std::string(what) + ": " + (systemError ? files::errnoText(errnoCode) : avErrorText(code)));
}

void FragmentedMovieFile::flushToDisk(const char* what) {
  avio_flush(state_->io);
  checkOutput(0, what);
  try {
    files::syncFile(file_.get(), "the movie");
  } catch (const files::FileError& error) {
    throw MediaError(std::string(what) + ": " + files::errnoText(error.code()));
  }
}

void FragmentedMovieFile::writeFragment(AVPacket& packet, AVRational timeBase) {
  av_packet_rescale_ts(&packet, timeBase, state_->stream->time_base);
  packet.stream_index = state_->stream->index;
  // The fragment's start time is the packet's own, so that a skipped frame
  // index leaves its gap (a one-sample fragment cannot carry it otherwise).
  checkOutput(av_opt_set(state_->format->priv_data, "movflags", "+frag_discont", 0), "cannot write a frame");
  checkOutput(av_write_frame(state_->format, &packet), "cannot write a frame");
  checkOutput(av_write_frame(state_->format, nullptr), "cannot write a frame");  // ends the fragment
  flushToDisk("cannot write a frame");
  ++onDisk_;
}

void FragmentedMovieFile::finish() {
  checkOutput(av_write_trailer(state_->format), "cannot end the movie");
  flushToDisk("cannot end the movie");
}

}  // namespace tempello::media
