#include "platform/capture/v4l2/V4l2Stream.h"

#include "platform/capture/v4l2/V4l2Calls.h"
#include "platform/capture/v4l2/V4l2Node.h"
#include "tests/platform/capture/v4l2/FakeV4l2Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <numeric>
#include <thread>

namespace tempello::capture::v4l2 {
namespace {

// A YUYV frame of the fake's 4x2 size is 16 bytes.
constexpr std::size_t frameBytes = 16;

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::vector<std::uint8_t> contents(const V4l2Frame& frame) { return {frame.data, frame.data + frame.bytesUsed}; }

// The calls in use, with one request failing with `code` before it reaches
// the device.
V4l2Calls failing(unsigned long request, int code) {
  V4l2Calls calls = v4l2Calls();
  calls.ioctl = [inner = calls.ioctl, request, code](int fd, unsigned long asked, void* argument) {
    if (asked != request) return inner(fd, asked, argument);
    errno = code;
    return -1;
  };
  return calls;
}

// The calls in use, with the device's answers to one request edited.
V4l2Calls editing(unsigned long request, std::function<void(void* argument)> edit) {
  V4l2Calls calls = v4l2Calls();
  calls.ioctl = [inner = calls.ioctl, request, edit](int fd, unsigned long asked, void* argument) {
    const int result = inner(fd, asked, argument);
    if (asked == request && result == 0) edit(argument);
    return result;
  };
  return calls;
}

// The calls from the first `name` on.
std::vector<std::string> callsFrom(const std::vector<std::string>& calls, const std::string& name) {
  return {std::find(calls.begin(), calls.end(), name), calls.end()};
}

class V4l2StreamTest : public testing::TestWithParam<bool> {
 protected:
  V4l2StreamTest() {
    webcam.deviceCaps = V4L2_CAP_STREAMING | (multiplanar() ? V4L2_CAP_VIDEO_CAPTURE_MPLANE : V4L2_CAP_VIDEO_CAPTURE);
    webcam.formats = {{.fourcc = V4L2_PIX_FMT_YUYV, .sizes = {{4, 2, {30, 15}}}},
                      {.fourcc = V4L2_PIX_FMT_MJPEG, .sizes = {{640, 480, {30}}}}};
  }

  bool multiplanar() const { return GetParam(); }
  V4l2Result<V4l2Stream> start(int buffers = 3) {
    return V4l2Stream::start(node, multiplanar(), V4L2_PIX_FMT_YUYV, 4, 2, {1, 15}, buffers);
  }
  V4l2Frame take(V4l2Stream& stream) {
    const V4l2Next next = stream.next(0);
    EXPECT_EQ(next.outcome, V4l2Outcome::frame) << next.error.message;
    return next.frame;
  }

  FakeV4l2Devices devices;
  FakeV4l2Device& webcam = devices.add("/dev/video0");
  V4l2Node node = V4l2Node::open("/dev/video0").value();
};

TEST_P(V4l2StreamTest, FramesComeOutInOrderWithTheirBytes) {
  auto started = start();
  ASSERT_TRUE(started.ok()) << started.error().message;
  V4l2Stream& stream = started.value();
  EXPECT_EQ(webcam.frameInterval().numerator, 1u);
  EXPECT_EQ(webcam.frameInterval().denominator, 15u);
  EXPECT_EQ(stream.bufferCount(), 3);
  EXPECT_EQ(webcam.queuedBuffers(), 3);
  EXPECT_EQ(stream.next(0).outcome, V4l2Outcome::timeout);

  const auto first = pattern(frameBytes, 1), second = pattern(10, 100), third = pattern(40, 7);
  ASSERT_TRUE(webcam.pushFrame(first));
  ASSERT_TRUE(webcam.pushFrame(second, true));
  ASSERT_TRUE(webcam.pushFrame(third));

  const V4l2Frame one = take(stream);
  EXPECT_EQ(contents(one), first);
  EXPECT_EQ(one.width, 4);
  EXPECT_EQ(one.height, 2);
  EXPECT_EQ(one.pixelFormat, V4L2_PIX_FMT_YUYV);
  EXPECT_EQ(one.bytesPerLine, 8u);
  EXPECT_EQ(one.sequence, 0u);
  EXPECT_FALSE(one.errorFlag);
  ASSERT_TRUE(stream.release(one).ok());

  const V4l2Frame two = take(stream);
  EXPECT_EQ(contents(two), second);
  EXPECT_EQ(two.sequence, 1u);
  EXPECT_TRUE(two.errorFlag);
  EXPECT_GT(two.timestamp, one.timestamp);
  ASSERT_TRUE(stream.release(two).ok());

  const V4l2Frame three = take(stream);
  EXPECT_EQ(contents(three), pattern(frameBytes, 7));  // cut to the buffer
  EXPECT_EQ(three.sequence, 2u);
  EXPECT_EQ(stream.next(0).outcome, V4l2Outcome::timeout);
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, AFramePushedFromAnotherThreadReachesAWaitingNext) {
  auto started = start();
  ASSERT_TRUE(started.ok()) << started.error().message;
  std::promise<void> waiting;
  V4l2Calls calls = v4l2Calls();
  calls.poll = [inner = calls.poll, &waiting](pollfd* fds, nfds_t count, int timeout) {
    waiting.set_value();
    return inner(fds, count, timeout);
  };
  ScopedV4l2Calls announcing(calls);
  std::thread pusher([&] {
    waiting.get_future().wait();
    webcam.pushFrame(pattern(frameBytes, 40));
  });
  const V4l2Next next = started.value().next(30000);
  pusher.join();
  ASSERT_EQ(next.outcome, V4l2Outcome::frame);
  EXPECT_EQ(contents(next.frame), pattern(frameBytes, 40));
}

TEST_P(V4l2StreamTest, AFrameIsHeldUntilReleasedAndReleasingRequeuesIt) {
  auto started = start(2);
  ASSERT_TRUE(started.ok()) << started.error().message;
  V4l2Stream& stream = started.value();
  ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 10)));
  ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 50)));
  const V4l2Frame first = take(stream);
  const V4l2Frame second = take(stream);
  EXPECT_EQ(webcam.queuedBuffers(), 0);
  EXPECT_FALSE(webcam.pushFrame(pattern(frameBytes, 90)));  // nowhere to put it: dropped

  ASSERT_TRUE(stream.release(first).ok());
  EXPECT_EQ(webcam.queuedBuffers(), 1);
  ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 200)));
  const V4l2Frame third = take(stream);
  EXPECT_EQ(contents(third), pattern(frameBytes, 200));
  EXPECT_EQ(third.sequence, 3u);                         // the dropped frame shows as a gap
  EXPECT_EQ(contents(second), pattern(frameBytes, 50));  // untouched while held

  const V4l2Status again = stream.release(first);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, EINVAL);
  EXPECT_TRUE(stream.release(second).ok());
  EXPECT_TRUE(stream.release(third).ok());
  EXPECT_EQ(webcam.queuedBuffers(), 2);
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, EndingTheStreamTurnsItOffThenUnmapsThenFreesTheBuffers) {
  {
    auto started = start(3);
    ASSERT_TRUE(started.ok()) << started.error().message;
    ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 1)));
    take(started.value());  // still held when the stream ends
    EXPECT_EQ(webcam.mappedBuffers(), 3);
  }
  EXPECT_EQ(callsFrom(webcam.calls(), "STREAMOFF"),
            (std::vector<std::string>{"STREAMOFF", "munmap 0", "munmap 1", "munmap 2", "REQBUFS 0"}));
  EXPECT_FALSE(webcam.streaming());
  EXPECT_EQ(webcam.mappedBuffers(), 0);
  EXPECT_EQ(webcam.buffers(), 0);
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, ADeviceThatDisappearsMidStreamIsLostAndTheStreamStillEnds) {
  {
    auto started = start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    V4l2Stream& stream = started.value();
    ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 1)));
    const V4l2Frame held = take(stream);
    ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 2)));
    webcam.disappear();

    const V4l2Next next = stream.next(0);
    EXPECT_EQ(next.outcome, V4l2Outcome::lost);
    EXPECT_EQ(next.error.message, "The camera /dev/video0 stopped streaming: it was unplugged or failed");
    const V4l2Status released = stream.release(held);
    ASSERT_FALSE(released.ok());
    EXPECT_EQ(released.error().message, "The camera /dev/video0 was unplugged");
  }
  EXPECT_EQ(webcam.mappedBuffers(), 0);
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, ADequeueThatFailsOrNamesAStrangeBufferLosesTheStream) {
  const std::pair<std::function<V4l2Calls()>, const char*> cases[] = {
      {[] { return failing(VIDIOC_DQBUF, EIO); }, "The camera /dev/video0 could not take a frame: input/output error"},
      {[] { return failing(VIDIOC_DQBUF, ENODEV); }, "The camera /dev/video0 was unplugged"},
      {[] { return editing(VIDIOC_DQBUF, [](void* argument) { static_cast<v4l2_buffer*>(argument)->index = 7; }); },
       "The camera /dev/video0 returned a frame buffer it did not have"},
  };
  for (const auto& [calls, message] : cases) {
    SCOPED_TRACE(message);
    {
      auto started = start();
      ASSERT_TRUE(started.ok()) << started.error().message;
      ScopedV4l2Calls tampered(calls());
      ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 1)));
      const V4l2Next next = started.value().next(0);
      EXPECT_EQ(next.outcome, V4l2Outcome::lost);
      EXPECT_EQ(next.error.message, message);
    }
    EXPECT_EQ(webcam.mappedBuffers(), 0);
    EXPECT_EQ(webcam.buffers(), 0);
  }
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, AFrameNeverReachesBeyondItsBufferWhateverTheDriverSays) {
  auto started = start();
  ASSERT_TRUE(started.ok()) << started.error().message;
  ScopedV4l2Calls tampered(editing(VIDIOC_DQBUF, [this](void* argument) {
    auto& description = *static_cast<v4l2_buffer*>(argument);
    (multiplanar() ? description.m.planes[0].bytesused : description.bytesused) = 1u << 30;
  }));
  ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 3)));
  EXPECT_EQ(contents(take(started.value())), pattern(frameBytes, 3));
}

TEST_P(V4l2StreamTest, ADriverThatGivesAnotherFormatIsRefusedBeforeAnyBufferIsTaken) {
  webcam.formatAnswer = FakeFormatAnswer{V4L2_PIX_FMT_MJPEG, 640, 480};
  const auto started = start();
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().code, EINVAL);
  EXPECT_EQ(started.error().message, "The camera /dev/video0 cannot stream 4x2 YUYV: it offered 640x480 MJPG instead");
  EXPECT_EQ(webcam.calls(), std::vector<std::string>{"S_FMT"});
}

TEST_P(V4l2StreamTest, AFailureWhileStartingUndoesWhatWasDone) {
  const std::pair<unsigned long, const char*> failures[] = {
      {VIDIOC_QUERYBUF, "The camera /dev/video0 could not describe its frame buffers: input/output error"},
      {VIDIOC_QBUF, "The camera /dev/video0 could not queue a frame buffer: input/output error"},
      {VIDIOC_STREAMON, "The camera /dev/video0 could not start streaming: input/output error"},
  };
  for (const auto& [request, message] : failures) {
    SCOPED_TRACE(message);
    {
      ScopedV4l2Calls tampered(failing(request, EIO));
      const auto started = start();
      ASSERT_FALSE(started.ok());
      EXPECT_EQ(started.error().message, message);
    }
    EXPECT_EQ(webcam.mappedBuffers(), 0);
    EXPECT_EQ(webcam.buffers(), 0);
    EXPECT_FALSE(webcam.streaming());
  }
  EXPECT_TRUE(devices.faults().empty()) << devices.faults().front();
}

TEST_P(V4l2StreamTest, ADriverThatKeepsItsOwnRateStillStreams) {
  webcam.takesFrameInterval = false;
  auto started = start();
  ASSERT_TRUE(started.ok()) << started.error().message;
  ASSERT_TRUE(webcam.pushFrame(pattern(frameBytes, 5)));
  EXPECT_EQ(contents(take(started.value())), pattern(frameBytes, 5));
}

INSTANTIATE_TEST_SUITE_P(Api, V4l2StreamTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "MultiPlanar" : "SinglePlanar";
});

}  // namespace
}  // namespace tempello::capture::v4l2
