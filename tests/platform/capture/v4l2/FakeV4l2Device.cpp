#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace tempello::capture::v4l2 {

namespace {

constexpr off_t offsetStep = 1 << 12;  // buffer n is mapped at offset n * offsetStep

int fail(int code) {
  errno = code;
  return -1;
}

bool isCompressed(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG || fourcc == V4L2_PIX_FMT_H264;
}

std::uint32_t bytesPerPixel(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_GREY: return 1;
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24: return 3;
    default: return 2;
  }
}

template <std::size_t size>
void copyText(__u8 (&field)[size], const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// ---- FakeV4l2Device: what the test sees

FakeV4l2Device::~FakeV4l2Device() { freeBuffers(); }

void FakeV4l2Device::disappear() {
  std::lock_guard lock(owner_.mutex_);
  gone_ = true;
  owner_.changed_.notify_all();
}

bool FakeV4l2Device::pushFrame(std::span<const std::uint8_t> bytes, bool errorFlag) {
  std::lock_guard lock(owner_.mutex_);
  const std::uint32_t sequence = sequence_++;
  if (!streaming_ || gone_ || queued_.empty()) return false;
  Buffer& buffer = buffers_[queued_.front()];
  const std::size_t size = std::min(bytes.size(), buffer.length);
  std::copy_n(bytes.begin(), size, buffer.contents);
  buffer.bytesUsed = std::uint32_t(size);
  buffer.sequence = sequence;
  buffer.error = errorFlag;
  buffer.state = BufferState::done;
  done_.push_back(queued_.front());
  queued_.pop_front();
  owner_.changed_.notify_all();
  return true;
}

bool FakeV4l2Device::streaming() const {
  std::lock_guard lock(owner_.mutex_);
  return streaming_;
}

int FakeV4l2Device::openFiles() const {
  std::lock_guard lock(owner_.mutex_);
  return openFiles_;
}

int FakeV4l2Device::buffers() const {
  std::lock_guard lock(owner_.mutex_);
  return int(buffers_.size());
}

int FakeV4l2Device::queuedBuffers() const {
  std::lock_guard lock(owner_.mutex_);
  return int(queued_.size());
}

int FakeV4l2Device::mappedBuffers() const {
  std::lock_guard lock(owner_.mutex_);
  return int(std::count_if(owner_.mappings_.begin(), owner_.mappings_.end(),
                           [this](const auto& entry) { return entry.second.device == this; }));
}

v4l2_fract FakeV4l2Device::frameInterval() const {
  std::lock_guard lock(owner_.mutex_);
  return interval_;
}

std::vector<std::string> FakeV4l2Device::calls() const {
  std::lock_guard lock(owner_.mutex_);
  return calls_;
}

// ---- FakeV4l2Device: the driver (called with the lock held)

bool FakeV4l2Device::multiplanar() const {
  return (deviceCaps & V4L2_CAP_VIDEO_CAPTURE_MPLANE) && !(deviceCaps & V4L2_CAP_VIDEO_CAPTURE);
}

__u32 FakeV4l2Device::bufferType() const {
  return multiplanar() ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
}

const FakePixelFormat* FakeV4l2Device::format(std::uint32_t fourcc) const {
  const auto found = std::find_if(formats.begin(), formats.end(),
                                  [fourcc](const FakePixelFormat& format) { return format.fourcc == fourcc; });
  return found == formats.end() ? nullptr : &*found;
}

bool FakeV4l2Device::hasSize(const FakePixelFormat& format, int width, int height) const {
  if (format.range) {
    const FakeSizeRange& range = *format.range;
    return width >= range.minWidth && width <= range.maxWidth && height >= range.minHeight &&
           height <= range.maxHeight && (width - range.minWidth) % range.step == 0 &&
           (height - range.minHeight) % range.step == 0;
  }
  return std::any_of(format.sizes.begin(), format.sizes.end(),
                     [&](const FakeFrameSize& size) { return size.width == width && size.height == height; });
}

void FakeV4l2Device::applyFormat(std::uint32_t fourcc, int width, int height) {
  current_ = {fourcc, width, height};
  bytesPerLine_ = isCompressed(fourcc) ? 0 : std::uint32_t(width) * bytesPerPixel(fourcc);
  sizeImage_ = std::uint32_t(width) * std::uint32_t(height) * (isCompressed(fourcc) ? 2 : bytesPerPixel(fourcc));
}

void FakeV4l2Device::writeFormat(v4l2_format& answer) const {
  if (multiplanar()) {
    answer.fmt.pix_mp.pixelformat = current_.fourcc;
    answer.fmt.pix_mp.width = current_.width;
    answer.fmt.pix_mp.height = current_.height;
    answer.fmt.pix_mp.field = V4L2_FIELD_NONE;
    answer.fmt.pix_mp.num_planes = 1;
    answer.fmt.pix_mp.plane_fmt[0].bytesperline = bytesPerLine_;
    answer.fmt.pix_mp.plane_fmt[0].sizeimage = sizeImage_;
  } else {
    answer.fmt.pix.pixelformat = current_.fourcc;
    answer.fmt.pix.width = current_.width;
    answer.fmt.pix.height = current_.height;
    answer.fmt.pix.field = V4L2_FIELD_NONE;
    answer.fmt.pix.bytesperline = bytesPerLine_;
    answer.fmt.pix.sizeimage = sizeImage_;
  }
}

void FakeV4l2Device::freeBuffers() {
  for (Buffer& buffer : buffers_) {
    ::munmap(buffer.contents, buffer.length);
    ::close(buffer.memory);
  }
  buffers_.clear();
  queued_.clear();
  done_.clear();
}

int FakeV4l2Device::ioctl(unsigned long request, void* argument) {
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& capability = *static_cast<v4l2_capability*>(argument);
      capability = {};
      copyText(capability.driver, driver);
      copyText(capability.card, card);
      copyText(capability.bus_info, busInfo);
      capability.version = (6 << 16) | (1 << 8);  // 6.1.0
      capability.device_caps = deviceCaps;
      capability.capabilities = deviceCaps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT: return enumFormat(*static_cast<v4l2_fmtdesc*>(argument));
    case VIDIOC_ENUM_FRAMESIZES: return enumFrameSize(*static_cast<v4l2_frmsizeenum*>(argument));
    case VIDIOC_ENUM_FRAMEINTERVALS: return enumFrameInterval(*static_cast<v4l2_frmivalenum*>(argument));
    case VIDIOC_G_FMT: {
      auto& answer = *static_cast<v4l2_format*>(argument);
      if (answer.type != bufferType()) return fail(EINVAL);
      writeFormat(answer);
      return 0;
    }
    case VIDIOC_S_FMT: return setFormat(*static_cast<v4l2_format*>(argument));
    case VIDIOC_G_PARM: return parameters(*static_cast<v4l2_streamparm*>(argument), false);
    case VIDIOC_S_PARM: return parameters(*static_cast<v4l2_streamparm*>(argument), true);
    case VIDIOC_REQBUFS: return requestBuffers(*static_cast<v4l2_requestbuffers*>(argument));
    case VIDIOC_QUERYBUF: return queryBuffer(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_QBUF: return queueBuffer(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_DQBUF: return dequeueBuffer(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON: return streamSwitch(static_cast<const int*>(argument), true);
    case VIDIOC_STREAMOFF: return streamSwitch(static_cast<const int*>(argument), false);
    default: return fail(ENOTTY);
  }
}

int FakeV4l2Device::enumFormat(v4l2_fmtdesc& entry) const {
  if (entry.type != bufferType() || entry.index >= formats.size()) return fail(EINVAL);
  const FakePixelFormat& format = formats[entry.index];
  entry.pixelformat = format.fourcc;
  entry.flags =
      (isCompressed(format.fourcc) ? V4L2_FMT_FLAG_COMPRESSED : 0) | (format.emulated ? V4L2_FMT_FLAG_EMULATED : 0);
  copyText(entry.description, std::string(reinterpret_cast<const char*>(&format.fourcc), 4) + " frames");
  return 0;
}

int FakeV4l2Device::enumFrameSize(v4l2_frmsizeenum& entry) const {
  const FakePixelFormat* found = format(entry.pixel_format);
  if (!found) return fail(EINVAL);
  if (found->range) {
    if (entry.index != 0) return fail(EINVAL);
    const FakeSizeRange& range = *found->range;
    entry.type = range.step == 1 ? V4L2_FRMSIZE_TYPE_CONTINUOUS : V4L2_FRMSIZE_TYPE_STEPWISE;
    entry.stepwise = {__u32(range.minWidth),  __u32(range.maxWidth),  __u32(range.step),
                      __u32(range.minHeight), __u32(range.maxHeight), __u32(range.step)};
    return 0;
  }
  if (entry.index >= found->sizes.size()) return fail(EINVAL);
  entry.type = V4L2_FRMSIZE_TYPE_DISCRETE;
  entry.discrete = {__u32(found->sizes[entry.index].width), __u32(found->sizes[entry.index].height)};
  return 0;
}

int FakeV4l2Device::enumFrameInterval(v4l2_frmivalenum& entry) const {
  const FakePixelFormat* found = format(entry.pixel_format);
  if (!found || !hasSize(*found, int(entry.width), int(entry.height))) return fail(EINVAL);
  if (found->range) {
    if (entry.index != 0) return fail(EINVAL);
    entry.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
    entry.stepwise.min = {1, __u32(found->range->fastestFramesPerSecond)};
    entry.stepwise.max = {1, 1};
    entry.stepwise.step = {1, 1};
    return 0;
  }
  const auto size = std::find_if(found->sizes.begin(), found->sizes.end(), [&](const FakeFrameSize& size) {
    return size.width == int(entry.width) && size.height == int(entry.height);
  });
  if (entry.index >= size->framesPerSecond.size()) return fail(EINVAL);
  entry.type = V4L2_FRMIVAL_TYPE_DISCRETE;
  entry.discrete = {1, __u32(size->framesPerSecond[entry.index])};
  return 0;
}

int FakeV4l2Device::setFormat(v4l2_format& requested) {
  if (requested.type != bufferType()) return fail(EINVAL);
  if (!buffers_.empty()) return fail(EBUSY);
  calls_.push_back("S_FMT");
  const bool planes = multiplanar();
  const std::uint32_t fourcc = planes ? requested.fmt.pix_mp.pixelformat : requested.fmt.pix.pixelformat;
  const int width = int(planes ? requested.fmt.pix_mp.width : requested.fmt.pix.width);
  const int height = int(planes ? requested.fmt.pix_mp.height : requested.fmt.pix.height);
  const FakePixelFormat* found = format(fourcc);
  if (formatAnswer) {
    applyFormat(formatAnswer->fourcc, formatAnswer->width, formatAnswer->height);
  } else if (found && hasSize(*found, width, height)) {
    applyFormat(fourcc, width, height);
  } else if (!formats.empty() && !formats.front().sizes.empty()) {
    // Like a driver: what was asked for is not there, so something else is given.
    applyFormat(formats.front().fourcc, formats.front().sizes.front().width, formats.front().sizes.front().height);
  }
  writeFormat(requested);
  return 0;
}

int FakeV4l2Device::parameters(v4l2_streamparm& parameters, bool set) {
  if (!takesFrameInterval) return fail(ENOTTY);
  if (parameters.type != bufferType()) return fail(EINVAL);
  if (set) {
    calls_.push_back("S_PARM");
    interval_ = parameters.parm.capture.timeperframe;
  }
  parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
  parameters.parm.capture.timeperframe = interval_;
  return 0;
}

int FakeV4l2Device::requestBuffers(v4l2_requestbuffers& request) {
  if (request.type != bufferType() || request.memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
  calls_.push_back("REQBUFS " + std::to_string(request.count));
  if (streaming_) return fail(EBUSY);
  for (const auto& [address, mapping] : owner_.mappings_) {
    if (mapping.device == this) {
      owner_.fault(path_ + ": REQBUFS while buffer " + std::to_string(mapping.buffer) + " is mapped");
      return fail(EBUSY);
    }
  }
  freeBuffers();
  const int count = std::min(int(request.count), maxBuffers);
  for (int index = 0; index < count; ++index) {
    Buffer buffer;
    buffer.length = std::max<std::uint32_t>(sizeImage_, 1);
    buffer.memory = memfd_create("fake-v4l2-buffer", MFD_CLOEXEC);
    if (buffer.memory == -1 || ftruncate(buffer.memory, off_t(buffer.length)) == -1) return fail(ENOMEM);
    void* contents = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, buffer.memory, 0);
    if (contents == MAP_FAILED) return fail(ENOMEM);
    buffer.contents = static_cast<std::uint8_t*>(contents);
    buffers_.push_back(buffer);
  }
  request.count = __u32(count);
  request.capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
  return 0;
}

bool FakeV4l2Device::describesBuffer(const v4l2_buffer& description) const {
  if (description.type != bufferType() || description.memory != V4L2_MEMORY_MMAP) return false;
  return !multiplanar() || (description.m.planes != nullptr && description.length >= 1);
}

int FakeV4l2Device::bufferIndex(const v4l2_buffer& description) const {
  return describesBuffer(description) && description.index < buffers_.size() ? int(description.index) : -1;
}

int FakeV4l2Device::queryBuffer(v4l2_buffer& description) {
  const int index = bufferIndex(description);
  if (index < 0) return fail(EINVAL);
  calls_.push_back("QUERYBUF " + std::to_string(index));
  const Buffer& buffer = buffers_[index];
  const auto offset = __u32(index * offsetStep);
  if (multiplanar()) {
    description.m.planes[0].length = __u32(buffer.length);
    description.m.planes[0].m.mem_offset = offset;
    description.length = 1;
  } else {
    description.length = __u32(buffer.length);
    description.m.offset = offset;
  }
  return 0;
}

int FakeV4l2Device::queueBuffer(v4l2_buffer& description) {
  const int index = bufferIndex(description);
  if (index < 0) return fail(EINVAL);
  calls_.push_back("QBUF " + std::to_string(index));
  if (buffers_[index].state != BufferState::idle) {
    owner_.fault(path_ + ": buffer " + std::to_string(index) + " queued while the device has it");
    return fail(EINVAL);
  }
  buffers_[index].state = BufferState::queued;
  queued_.push_back(index);
  return 0;
}

int FakeV4l2Device::dequeueBuffer(v4l2_buffer& description) {
  if (!describesBuffer(description)) return fail(EINVAL);
  if (done_.empty()) return fail(EAGAIN);
  const int index = done_.front();
  done_.pop_front();
  calls_.push_back("DQBUF " + std::to_string(index));
  Buffer& buffer = buffers_[index];
  buffer.state = BufferState::idle;
  description.index = __u32(index);
  description.flags =
      V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | (buffer.error ? V4L2_BUF_FLAG_ERROR : 0);
  description.field = V4L2_FIELD_NONE;
  description.sequence = buffer.sequence;
  // A steady 30 frames a second, counted from the first frame.
  const auto time = std::chrono::microseconds(std::int64_t(buffer.sequence) * 1'000'000 / 30);
  description.timestamp.tv_sec = time_t(time.count() / 1'000'000);
  description.timestamp.tv_usec = suseconds_t(time.count() % 1'000'000);
  if (multiplanar()) {
    description.m.planes[0].bytesused = buffer.bytesUsed;
    description.m.planes[0].data_offset = 0;
  } else {
    description.bytesused = buffer.bytesUsed;
  }
  return 0;
}

int FakeV4l2Device::streamSwitch(const int* type, bool on) {
  if (type == nullptr || __u32(*type) != bufferType()) return fail(EINVAL);
  calls_.push_back(on ? "STREAMON" : "STREAMOFF");
  if (on && buffers_.empty()) return fail(EINVAL);
  streaming_ = on;
  if (!on) {
    // Streaming off takes every buffer back from the device.
    for (Buffer& buffer : buffers_) buffer.state = BufferState::idle;
    queued_.clear();
    done_.clear();
  }
  return 0;
}

// ---- FakeV4l2Devices: the seam

FakeV4l2Devices::FakeV4l2Devices() { scope_.emplace(calls()); }

FakeV4l2Devices::~FakeV4l2Devices() {
  scope_.reset();
  // Whatever the code under test left mapped goes with the fake.
  for (const auto& [address, mapping] : mappings_) ::munmap(address, mapping.length);
}

FakeV4l2Device& FakeV4l2Devices::add(const std::string& path) {
  std::lock_guard lock(mutex_);
  devices_.push_back(std::unique_ptr<FakeV4l2Device>(new FakeV4l2Device(*this, path)));
  return *devices_.back();
}

FakeV4l2Device& FakeV4l2Devices::addMetadataNode(const std::string& path) {
  FakeV4l2Device& node = add(path);
  node.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  return node;
}

std::vector<std::string> FakeV4l2Devices::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

V4l2Calls FakeV4l2Devices::calls() {
  return {
      .open = [this](const char* path, int) { return open(path); },
      .close = [this](int fd) { return close(fd); },
      .ioctl = [this](int fd, unsigned long request, void* argument) { return ioctl(fd, request, argument); },
      .mmap = [this](std::size_t length, int, int flags, int fd,
                     off_t offset) { return mmap(length, flags, fd, offset); },
      .munmap = [this](void* address, std::size_t length) { return munmap(address, length); },
      .poll = [this](pollfd* fds, nfds_t count, int timeout) { return poll(fds, count, timeout); },
      .videoNodes = [this] { return videoNodes(); },
  };
}

FakeV4l2Device* FakeV4l2Devices::device(int fd) const {
  const auto found = files_.find(fd);
  return found == files_.end() ? nullptr : found->second;
}

int FakeV4l2Devices::open(const char* path) {
  std::lock_guard lock(mutex_);
  for (const auto& node : devices_) {
    if (node->path_ != path || node->gone_) continue;
    if (node->refuseOpenWith != 0) return fail(node->refuseOpenWith);
    ++node->openFiles_;
    files_[nextFd_] = node.get();
    return nextFd_++;
  }
  return fail(ENOENT);
}

int FakeV4l2Devices::close(int fd) {
  std::lock_guard lock(mutex_);
  FakeV4l2Device* node = device(fd);
  if (!node) {
    fault("close of " + std::to_string(fd) + ", which is not open");
    return fail(EBADF);
  }
  --node->openFiles_;
  files_.erase(fd);
  return 0;
}

int FakeV4l2Devices::ioctl(int fd, unsigned long request, void* argument) {
  std::function<int(unsigned long, void*)> other;
  {
    std::lock_guard lock(mutex_);
    FakeV4l2Device* node = device(fd);
    if (!node) return fail(EBADF);
    if (node->gone_) return fail(ENODEV);
    const int result = node->ioctl(request, argument);
    if (result == 0 || errno != ENOTTY || !node->otherIoctl) return result;
    other = node->otherIoctl;
  }
  return other(request, argument);
}

void* FakeV4l2Devices::mmap(std::size_t length, int flags, int fd, off_t offset) {
  std::lock_guard lock(mutex_);
  FakeV4l2Device* node = device(fd);
  if (!node) return errno = EBADF, MAP_FAILED;
  if (node->gone_) return errno = ENODEV, MAP_FAILED;
  const auto index = std::size_t(offset / offsetStep);
  if (!(flags & MAP_SHARED) || offset % offsetStep != 0 || index >= node->buffers_.size() || length == 0 ||
      length > node->buffers_[index].length)
    return errno = EINVAL, MAP_FAILED;
  void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, node->buffers_[index].memory, 0);
  if (address == MAP_FAILED) return MAP_FAILED;
  node->calls_.push_back("mmap " + std::to_string(index));
  mappings_[address] = {node, int(index), length};
  return address;
}

int FakeV4l2Devices::munmap(void* address, std::size_t length) {
  std::lock_guard lock(mutex_);
  const auto found = mappings_.find(address);
  if (found == mappings_.end() || found->second.length != length) {
    fault("munmap of memory that was not mapped as one buffer");
    return fail(EINVAL);
  }
  found->second.device->calls_.push_back("munmap " + std::to_string(found->second.buffer));
  ::munmap(address, length);
  mappings_.erase(found);
  return 0;
}

int FakeV4l2Devices::pollOnce(pollfd* fds, nfds_t count) const {
  int ready = 0;
  for (nfds_t i = 0; i < count; ++i) {
    const FakeV4l2Device* node = device(fds[i].fd);
    if (!node)
      fds[i].revents = POLLNVAL;
    else if (node->gone_ || !node->streaming_)
      fds[i].revents = POLLERR;
    else
      fds[i].revents = short(node->done_.empty() ? 0 : fds[i].events & POLLIN);
    ready += fds[i].revents != 0;
  }
  return ready;
}

int FakeV4l2Devices::poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return pollOnce(fds, count) > 0; };
  if (timeoutMilliseconds < 0)
    changed_.wait(lock, ready);
  else
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready);
  return pollOnce(fds, count);
}

std::vector<std::string> FakeV4l2Devices::videoNodes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& node : devices_)
    if (!node->gone_) paths.push_back(node->path_);
  return paths;
}

}  // namespace tempello::capture::v4l2
