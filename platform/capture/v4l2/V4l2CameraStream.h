#pragma once

#include "platform/capture/CameraBackend.h"
#include "platform/capture/v4l2/V4l2Formats.h"
#include "platform/capture/v4l2/V4l2FrameConverter.h"

#include <atomic>
#include <thread>

namespace tempello::capture::v4l2 {

class V4l2Node;

// How a camera frame becomes a delivered one: the centre of the frame with
// the delivered frame's proportions once turned upright, scaled to its size.
// A landscape camera asked for portrait frames gives the middle of its picture.
ConversionOptions framingFor(Dimensions camera, Dimensions delivered, int uprightQuarterTurns);

// The frames of one V4L2 camera, converted and delivered to a session's
// handler (FrameDelivery) from a thread of their own. A camera that fails or
// is unplugged, or sends nothing for kSilenceSeconds, ends the stream: the
// request's `lost` hears why, and the camera is marked gone.
class V4l2CameraStream final : public FrameStream {
 public:
  static constexpr double kSilenceSeconds = 5;

  struct Source {
    const V4l2Node& node;  // outlives the stream
    bool multiplanar = false;
    V4l2CaptureMode mode;
    int uprightQuarterTurns = 0;
    std::atomic<bool>& gone;  // set when the camera is lost
  };

  V4l2CameraStream(Source source, StreamRequest request);  // starts
  ~V4l2CameraStream() override;  // stops and waits for the frame in flight

 private:
  void run();
  void lose(const std::string& why);

  Source source_;
  StreamRequest request_;
  std::atomic<bool> running_ = true;
  std::thread thread_;
};

}  // namespace tempello::capture::v4l2
