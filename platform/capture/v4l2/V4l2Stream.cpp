/*
 * Takes frames from a V4L2 capture device without copying them, through driver buffers mapped into
 * this process. start() agrees the format, maps the buffers, queues them and turns streaming on;
 * next() then dequeues a filled buffer and release() queues it again. A buffer is thus with the
 * driver or held by the caller, and while all are held no new frame can arrive. State keeps the
 * descriptor, the agreed format and the buffer table, and its destructor undoes as much of the
 * setup as was done.
 */
#include "platform/capture/v4l2/V4l2Stream.h"

#include "platform/capture/v4l2/V4l2Calls.h"
#include "platform/capture/v4l2/V4l2Node.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <linux/videodev2.h>
#include <sys/mman.h>

namespace tempello::capture::v4l2 {

namespace {

// One driver buffer as this process sees it. The address stays MAP_FAILED until mmap succeeds,
// which tells the destructor which entries setup never reached.
struct Mapping {
  void* address = MAP_FAILED;
  std::size_t length = 0;
  bool held = false;          // dequeued and handed out by next()
  std::uint64_t handout = 0;  // next()'s count when it was
};

std::string describe(std::uint32_t pixelFormat, int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height) + " " + fourccText(pixelFormat);
}

}  // namespace

// The descriptor is borrowed from the V4l2Node and not closed here. buffersRequested and streaming
// are set only after their ioctl succeeds, so that only steps that took effect are undone.
struct V4l2Stream::State {
  int fd = -1;
  std::string path;
  bool multiplanar = false;
  std::uint32_t pixelFormat = 0;
  int width = 0;
  int height = 0;
  std::size_t bytesPerLine = 0;
  bool buffersRequested = false;
  bool streaming = false;
  std::vector<Mapping> buffers;
  // Raised before use, so the first frame gets 1 and the 0 of a default V4l2Frame matches no
  // hand-out.
  std::uint64_t handouts = 0;

  ~State();

  __u32 type() const { return multiplanar ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE; }
  int ioctl(unsigned long request, void* argument) const { return retryingIoctl(fd, request, argument); }
  V4l2Error failure(int code, std::string_view what) const { return callFailure(code, path, what); }

  // A buffer description for QUERYBUF, QBUF and DQBUF; in the multi-planar
  // API its one plane is `plane`.
  v4l2_buffer buffer(__u32 index, v4l2_plane& plane) const {
    v4l2_buffer description{};
    description.index = index;
    description.type = type();
    description.memory = V4L2_MEMORY_MMAP;
    if (multiplanar) {
      plane = {};
      // The kernel reads and writes the plane through this pointer, so callers keep the plane
      // alive beside the description. The length set below counts planes, not bytes.
      description.m.planes = &plane;
      description.length = 1;
    }
    return description;
  }

  V4l2Status setFormat(std::uint32_t wantedFormat, int wantedWidth, int wantedHeight);
  void setFrameInterval(V4l2Fraction interval) const;
  V4l2Status mapBuffers(int count);
  V4l2Status queue(__u32 index) const;
};

// Streaming stops before the mappings go, since until then the driver may be filling them. The
// request for 0 buffers, which frees them, comes last because a driver may refuse it while they
// are still mapped.
V4l2Stream::State::~State() {
  // Each step may fail on a device that is gone; the next is tried anyway.
  if (streaming) {
    int bufferType = int(type());
    ioctl(VIDIOC_STREAMOFF, &bufferType);
  }
  for (const Mapping& mapping : buffers)
    if (mapping.address != MAP_FAILED) v4l2Calls().munmap(mapping.address, mapping.length);
  if (buffersRequested) {
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = type();
    request.memory = V4L2_MEMORY_MMAP;
    ioctl(VIDIOC_REQBUFS, &request);
  }
}

// VIDIOC_S_FMT may adjust a request instead of failing, so what the driver wrote back is compared
// with what was asked. If 1280x720 is wanted and 640x480 comes back, the ioctl succeeds but the
// result here is EINVAL. The members are stored only after every check has passed.
V4l2Status V4l2Stream::State::setFormat(std::uint32_t wantedFormat, int wantedWidth, int wantedHeight) {
  v4l2_format format{};
  format.type = type();
  if (multiplanar) {
    format.fmt.pix_mp.width = wantedWidth;
    format.fmt.pix_mp.height = wantedHeight;
    format.fmt.pix_mp.pixelformat = wantedFormat;
    format.fmt.pix_mp.field = V4L2_FIELD_ANY;
    format.fmt.pix_mp.num_planes = 1;
  } else {
    format.fmt.pix.width = wantedWidth;
    format.fmt.pix.height = wantedHeight;
    format.fmt.pix.pixelformat = wantedFormat;
    format.fmt.pix.field = V4L2_FIELD_ANY;
  }
  const std::string wanted = describe(wantedFormat, wantedWidth, wantedHeight);
  if (ioctl(VIDIOC_S_FMT, &format) == -1) return failure(errno, "stream " + wanted);

  const __u32 gotFormat = multiplanar ? format.fmt.pix_mp.pixelformat : format.fmt.pix.pixelformat;
  const __u32 gotWidth = multiplanar ? format.fmt.pix_mp.width : format.fmt.pix.width;
  const __u32 gotHeight = multiplanar ? format.fmt.pix_mp.height : format.fmt.pix.height;
  if (gotFormat != wantedFormat || gotWidth != __u32(wantedWidth) || gotHeight != __u32(wantedHeight))
    return V4l2Error{EINVAL, "The camera " + path + " cannot stream " + wanted + ": it offered " +
                                 describe(gotFormat, int(gotWidth), int(gotHeight)) + " instead"};
  // buffer() describes a single plane, so a frame split over several could not be mapped or
  // dequeued whole.
  if (multiplanar && format.fmt.pix_mp.num_planes != 1)
    return V4l2Error{EINVAL, "The camera " + path + " streams " + wanted + " in " +
                                 std::to_string(format.fmt.pix_mp.num_planes) +
                                 " planes; only one-plane formats are supported"};
  pixelFormat = wantedFormat;
  width = wantedWidth;
  height = wantedHeight;
  // The stride is the driver's choice and may include padding, so it cannot be worked out from the
  // width.
  bytesPerLine = multiplanar ? format.fmt.pix_mp.plane_fmt[0].bytesperline : format.fmt.pix.bytesperline;
  return v4l2Success();
}

void V4l2Stream::State::setFrameInterval(V4l2Fraction interval) const {
  // Not every driver lets the rate be chosen; those stream at their own.
  v4l2_streamparm parameters{};
  parameters.type = type();
  // This is the time per frame, not the rate: 1/30 asks for 30 frames a second.
  parameters.parm.capture.timeperframe = {interval.numerator, interval.denominator};
  ioctl(VIDIOC_S_PARM, &parameters);
}

V4l2Status V4l2Stream::State::mapBuffers(int count) {
  v4l2_requestbuffers request{};
  // Asking for 0 buffers would free them instead of allocating, so a count of 0 or less becomes 1.
  request.count = __u32(std::clamp(count, 1, VIDEO_MAX_FRAME));
  request.type = type();
  request.memory = V4L2_MEMORY_MMAP;
  if (ioctl(VIDIOC_REQBUFS, &request) == -1) return failure(errno, "set up its frame buffers");
  // Set before the count is looked at, so that any later failure still gives the buffers back.
  buffersRequested = true;
  if (request.count == 0) return V4l2Error{ENOMEM, "The camera " + path + " gave no frame buffers"};

  // A driver may give more than asked for; more than the API allows are not used.
  buffers.resize(std::min<__u32>(request.count, VIDEO_MAX_FRAME));
  for (__u32 index = 0; index < buffers.size(); ++index) {
    v4l2_plane plane;
    v4l2_buffer description = buffer(index, plane);
    if (ioctl(VIDIOC_QUERYBUF, &description) == -1) return failure(errno, "describe its frame buffers");
    const std::size_t length = multiplanar ? plane.length : description.length;
    // The offset is the driver's handle for this buffer, to be passed to mmap unchanged.
    const off_t offset = multiplanar ? plane.m.mem_offset : description.m.offset;
    if (length == 0) return V4l2Error{EINVAL, "The camera " + path + " gave an empty frame buffer"};
    void* address = v4l2Calls().mmap(length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    if (address == MAP_FAILED) return failure(errno, "map its frame buffers");
    // Stored at once, so that a failure on a later buffer still unmaps this one.
    buffers[index] = {address, length, false};
  }
  return v4l2Success();
}

V4l2Status V4l2Stream::State::queue(__u32 index) const {
  v4l2_plane plane;
  v4l2_buffer description = buffer(index, plane);
  if (ioctl(VIDIOC_QBUF, &description) == -1) return failure(errno, "queue a frame buffer");
  return v4l2Success();
}

// The format comes before the buffers because the driver sizes them by it, and the buffers are
// queued before VIDIOC_STREAMON so that the first frames have somewhere to go.
V4l2Result<V4l2Stream> V4l2Stream::start(const V4l2Node& node, bool multiplanar, std::uint32_t pixelFormat, int width,
                                         int height, V4l2Fraction frameInterval, int bufferCount) {
  // On any failure the state's destructor undoes what was done so far.
  auto state = std::make_unique<State>();
  state->fd = node.fd();
  state->path = node.path();
  state->multiplanar = multiplanar;
  if (auto status = state->setFormat(pixelFormat, width, height); !status.ok()) return status.error();
  if (frameInterval.known()) state->setFrameInterval(frameInterval);
  if (auto status = state->mapBuffers(bufferCount); !status.ok()) return status.error();
  for (__u32 index = 0; index < state->buffers.size(); ++index)
    if (auto status = state->queue(index); !status.ok()) return status.error();
  int bufferType = int(state->type());
  if (state->ioctl(VIDIOC_STREAMON, &bufferType) == -1) return state->failure(errno, "start streaming");
  state->streaming = true;
  return V4l2Stream(std::move(state));
}

V4l2Stream::V4l2Stream(std::unique_ptr<State> state) : state_(std::move(state)) {}
V4l2Stream::~V4l2Stream() = default;
V4l2Stream::V4l2Stream(V4l2Stream&&) noexcept = default;
V4l2Stream& V4l2Stream::operator=(V4l2Stream&&) noexcept = default;

V4l2Next V4l2Stream::next(int timeoutMilliseconds) {
  auto lost = [](V4l2Error error) { return V4l2Next{.outcome = V4l2Outcome::lost, .error = std::move(error)}; };
  State& state = *state_;

  pollfd waiting{.fd = state.fd, .events = POLLIN, .revents = 0};
  const int ready = v4l2Calls().poll(&waiting, 1, timeoutMilliseconds);
  if (ready == -1 && errno != EINTR) return lost(state.failure(errno, "wait for a frame"));
  // Both a wait that ran out and an interrupted one return the default outcome, timeout. The time
  // left after an interruption is not waited for.
  if (ready <= 0) return {};
  // Tested before dequeuing, so an error ends the stream even when POLLIN is set as well.
  if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))
    return lost({EIO, "The camera " + state.path + " stopped streaming: it was unplugged or failed"});

  v4l2_plane plane;
  v4l2_buffer description = state.buffer(0, plane);
  if (state.ioctl(VIDIOC_DQBUF, &description) == -1) {
    // The node is opened non-blocking, so when no buffer is ready after all, the call gives EAGAIN
    // and this counts as a timeout.
    if (errno == EAGAIN) return {};
    return lost(state.failure(errno, "take a frame"));
  }
  // The index comes from the driver and is about to select an entry, so its range is checked
  // first. A held buffer has not been queued again and so cannot properly come back.
  if (description.index >= state.buffers.size() || state.buffers[description.index].held)
    return lost({EIO, "The camera " + state.path + " returned a frame buffer it did not have"});

  Mapping& mapping = state.buffers[description.index];
  mapping.held = true;
  mapping.handout = ++state.handouts;
  // The driver's figures are bounded by what was mapped.
  const std::size_t used =
      std::min<std::size_t>(state.multiplanar ? plane.bytesused : description.bytesused, mapping.length);
  // The bytes used count from the start of the plane and include the offset: 1000 used with an
  // offset of 64 leave 936 bytes of picture. Limiting the offset to the used bytes keeps the
  // unsigned subtraction below from wrapping; at worst the frame is empty.
  const std::size_t offset = std::min<std::size_t>(state.multiplanar ? plane.data_offset : 0, used);
  V4l2Frame frame{
      .data = static_cast<const std::uint8_t*>(mapping.address) + offset,
      .bytesUsed = used - offset,
      .bytesPerLine = state.bytesPerLine,
      .width = state.width,
      .height = state.height,
      .pixelFormat = state.pixelFormat,
      .sequence = description.sequence,
      .timestamp =
          std::chrono::seconds(description.timestamp.tv_sec) + std::chrono::microseconds(description.timestamp.tv_usec),
      .errorFlag = (description.flags & V4L2_BUF_FLAG_ERROR) != 0,
      .buffer = int(description.index),
      .handout = mapping.handout,
  };
  return {.outcome = V4l2Outcome::frame, .frame = frame};
}

// The hand-out number tells apart two uses of one buffer. If buffer 2 goes out as hand-out 5, is
// released and goes out again as 9, an old copy carrying 5 is refused and the reader of 9 keeps
// its bytes.
V4l2Status V4l2Stream::release(const V4l2Frame& frame) {
  State& state = *state_;
  if (frame.buffer < 0 || std::size_t(frame.buffer) >= state.buffers.size() || !state.buffers[frame.buffer].held ||
      state.buffers[frame.buffer].handout != frame.handout)
    return V4l2Error{EINVAL, "A frame of the camera " + state.path + " was handed back twice or never taken"};
  // Whether or not the driver takes it back, the frame is no longer ours.
  state.buffers[frame.buffer].held = false;
  // If this fails, the buffer is neither held nor queued, and releasing the same frame again is
  // refused.
  return state.queue(__u32(frame.buffer));
}

int V4l2Stream::bufferCount() const { return int(state_->buffers.size()); }
std::size_t V4l2Stream::bytesPerLine() const { return state_->bytesPerLine; }

}  // namespace tempello::capture::v4l2
