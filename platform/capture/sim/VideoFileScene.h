#pragma once

#include "platform/capture/sim/Scene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tempello::capture {

// Replays a video file as the scene, looping at its end. Frames are taken in
// order at the file's own pace; each is scaled to fill the camera's frame and
// its centre kept, cutting off what sticks out (never stretched).
class VideoFileScene final : public Scene {
 public:
  // Throws std::runtime_error with a message for the user when the file cannot
  // be opened or has no decodable video.
  explicit VideoFileScene(const std::filesystem::path& file);
  ~VideoFileScene() override;

  bool render(double seconds, imaging::PixelBuffer& frame) override;

 private:
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace tempello::capture
