#pragma once

#include "platform/capture/v4l2/V4l2Calls.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <linux/videodev2.h>

namespace tempello::capture::v4l2 {

// Fake V4L2 device nodes behind the seam (V4l2Calls.h), for tests on machines
// without a camera. A webcam with MJPEG and YUYV and its metadata node:
//
//   FakeV4l2Devices devices;
//   FakeV4l2Device& webcam = devices.add("/dev/video0");
//   webcam.card = "HD Webcam";
//   webcam.formats = {
//       {.fourcc = V4L2_PIX_FMT_MJPEG, .sizes = {{1280, 720, {30, 15}}, {1920, 1080, {30}}}},
//       {.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{640, 480, {30}}, {1280, 720, {10}}}},
//   };
//   devices.addMetadataNode("/dev/video1");
//
// Once streaming, the test hands the device frames with pushFrame() and the
// code under test takes them out as a driver would give them. The device can
// fail on request: refuse to open, answer S_FMT with another format, disappear.
// Misuse of the API that a real driver would refuse or that would leak
// (unmapping what is not mapped, freeing buffers still mapped, queueing a
// buffer twice) is refused and recorded in FakeV4l2Devices::faults().
//
// Thread-safe: a capture thread may wait in poll while the test pushes frames.

// A size with its frame rates (frames a second, each an interval 1/rate).
struct FakeFrameSize {
  int width = 0;
  int height = 0;
  std::vector<int> framesPerSecond{};
};

// Sizes given as a range (stepwise; continuous when the step is 1), at rates
// from 1 to fastestFramesPerSecond frames a second.
struct FakeSizeRange {
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  int step = 1;
  int fastestFramesPerSecond = 30;
};

struct FakePixelFormat {
  std::uint32_t fourcc = 0;
  std::vector<FakeFrameSize> sizes{};    // discrete sizes ...
  std::optional<FakeSizeRange> range{};  // ... or a range instead
  bool emulated = false;                 // converted in software (libv4l)
};

// The format S_FMT answers with, whatever was asked for.
struct FakeFormatAnswer {
  std::uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
};

class FakeV4l2Devices;

class FakeV4l2Device {
 public:
  // What the node is; set before the code under test looks at it.
  std::string card = "Fake Camera";
  std::string driver = "uvcvideo";
  std::string busInfo = "usb-0000:00:14.0-1";
  // VIDIOC_QUERYCAP device_caps. With V4L2_CAP_VIDEO_CAPTURE_MPLANE alone the
  // node speaks the multi-planar API only.
  std::uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<FakePixelFormat> formats;
  bool takesFrameInterval = true;  // G_PARM / S_PARM answered, else ENOTTY
  int maxBuffers = 8;              // REQBUFS gives at most this many
  // Requests the device does not know (controls...) go here; without it they
  // fail with ENOTTY. Called without the fake's lock held.
  std::function<int(unsigned long request, void* argument)> otherIoctl;

  // Failures on request.
  int refuseOpenWith = 0;  // errno for open(), 0 to open
  std::optional<FakeFormatAnswer> formatAnswer;
  // Unplugged: from now on every call on its open files fails with ENODEV,
  // poll reports POLLERR, the node is no longer listed and cannot be opened.
  void disappear();

  // A frame: copied into the buffer queued first (cut to its length), which
  // then waits to be dequeued. False, and the frame dropped, when not
  // streaming or no buffer is queued.
  bool pushFrame(std::span<const std::uint8_t> bytes, bool errorFlag = false);

  // What the code under test has done.
  bool streaming() const;
  int openFiles() const;
  int buffers() const;               // given by REQBUFS
  int queuedBuffers() const;         // queued and not yet filled
  int mappedBuffers() const;         // mappings not yet unmapped
  v4l2_fract frameInterval() const;  // last set by S_PARM, 0/0 before
  // The streaming calls in order: "S_FMT", "S_PARM", "REQBUFS 4",
  // "QUERYBUF 0", "mmap 0", "QBUF 0", "STREAMON", "DQBUF 0", "STREAMOFF",
  // "munmap 0", "REQBUFS 0".
  std::vector<std::string> calls() const;

  const std::string& path() const { return path_; }
  // Whether the node speaks the multi-planar API only (deviceCaps).
  bool multiplanar() const;

  FakeV4l2Device(const FakeV4l2Device&) = delete;
  FakeV4l2Device& operator=(const FakeV4l2Device&) = delete;
  ~FakeV4l2Device();

 private:
  friend class FakeV4l2Devices;
  enum class BufferState { idle, queued, done };
  struct Buffer {
    std::size_t length = 0;
    int memory = -1;                   // memfd: the device's memory
    std::uint8_t* contents = nullptr;  // the device's own view of it
    BufferState state = BufferState::idle;
    std::uint32_t bytesUsed = 0;
    std::uint32_t sequence = 0;
    bool error = false;
  };

  FakeV4l2Device(FakeV4l2Devices& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
  __u32 bufferType() const;
  const FakePixelFormat* format(std::uint32_t fourcc) const;
  bool hasSize(const FakePixelFormat& format, int width, int height) const;
  void applyFormat(std::uint32_t fourcc, int width, int height);
  void writeFormat(v4l2_format& answer) const;
  void freeBuffers();

  int ioctl(unsigned long request, void* argument);
  int enumFormat(v4l2_fmtdesc& entry) const;
  int enumFrameSize(v4l2_frmsizeenum& entry) const;
  int enumFrameInterval(v4l2_frmivalenum& entry) const;
  int setFormat(v4l2_format& requested);
  int parameters(v4l2_streamparm& parameters, bool set);
  int requestBuffers(v4l2_requestbuffers& request);
  int queryBuffer(v4l2_buffer& description);
  int queueBuffer(v4l2_buffer& description);
  int dequeueBuffer(v4l2_buffer& description);
  int streamSwitch(const int* type, bool on);
  // Whether the description fits the node's API (type, memory, planes).
  bool describesBuffer(const v4l2_buffer& description) const;
  // The buffer it names, or -1.
  int bufferIndex(const v4l2_buffer& description) const;

  FakeV4l2Devices& owner_;
  std::string path_;
  bool gone_ = false;
  int openFiles_ = 0;
  FakeFormatAnswer current_;
  std::uint32_t bytesPerLine_ = 0;
  std::uint32_t sizeImage_ = 0;
  v4l2_fract interval_{0, 0};
  bool streaming_ = false;
  std::vector<Buffer> buffers_;
  std::deque<int> queued_;
  std::deque<int> done_;
  std::uint32_t sequence_ = 0;
  std::vector<std::string> calls_;
};

// The fake nodes, installed behind the seam for as long as this lives.
class FakeV4l2Devices {
 public:
  FakeV4l2Devices();
  ~FakeV4l2Devices();
  FakeV4l2Devices(const FakeV4l2Devices&) = delete;
  FakeV4l2Devices& operator=(const FakeV4l2Devices&) = delete;

  // A capture node at `path`, listed by videoNodes() in the order added.
  FakeV4l2Device& add(const std::string& path);
  // A webcam's metadata node: opens, but captures no video.
  FakeV4l2Device& addMetadataNode(const std::string& path);

  // Misuse seen, one line each; empty when the code behaved.
  std::vector<std::string> faults() const;

 private:
  friend class FakeV4l2Device;
  struct Mapping {
    FakeV4l2Device* device;
    int buffer;
    std::size_t length;
  };

  V4l2Calls calls();
  int open(const char* path);
  int close(int fd);
  int ioctl(int fd, unsigned long request, void* argument);
  void* mmap(std::size_t length, int flags, int fd, off_t offset);
  int munmap(void* address, std::size_t length);
  int poll(pollfd* fds, nfds_t count, int timeoutMilliseconds);
  std::vector<std::string> videoNodes() const;
  FakeV4l2Device* device(int fd) const;
  int pollOnce(pollfd* fds, nfds_t count) const;
  void fault(std::string what) { faults_.push_back(std::move(what)); }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<FakeV4l2Device>> devices_;
  std::map<int, FakeV4l2Device*> files_;
  int nextFd_ = 1000;
  std::map<void*, Mapping> mappings_;
  std::vector<std::string> faults_;
  std::optional<ScopedV4l2Calls> scope_;
};

}  // namespace tempello::capture::v4l2
