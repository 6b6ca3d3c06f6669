#include "cli/CaptureCommand.h"
#include "cli/CaptureOptions.h"
#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace tempello::cli {
namespace {

CaptureOptions parsed(std::vector<std::string> arguments) {
  auto result = parseCaptureOptions(arguments);
  if (auto* error = std::get_if<UsageError>(&result)) ADD_FAILURE() << error->message;
  return std::get_if<CaptureOptions>(&result) ? std::get<CaptureOptions>(result) : CaptureOptions{};
}

TEST(CaptureOptions, DefaultsAreTheDefaultPlanAtFullResolution) {
  const CaptureOptions options = parsed({});
  EXPECT_EQ(options.plan, CapturePlan{});
  EXPECT_EQ(options.format, VideoFormaSelected::fullRes);
  EXPECT_EQ(options.timer, TimerOptions::timer0);
  EXPECT_EQ(options.lens, ActiveBackCamera::wideAngle);
  EXPECT_FALSE(options.camera.sceneVideo);
  EXPECT_EQ(options.orientation, DeviceOrientation::portrait);
}

TEST(CaptureOptions, FlagsInTheUsersUnits) {
  const CaptureOptions options =
      parsed({"--frames", "45", "--interval=12s", "--format", "cine4k", "--timer", "10", "--camera", "sim:clip.mp4",
              "--lens", "tele"});
  EXPECT_EQ(options.plan.nframes, 45);
  EXPECT_EQ(options.plan.delay, 12);
  EXPECT_EQ(options.format, VideoFormaSelected::cine4k);
  EXPECT_EQ(options.timer, TimerOptions::timer10);
  EXPECT_EQ(options.camera.sceneVideo, std::filesystem::path("clip.mp4"));
  EXPECT_EQ(options.lens, ActiveBackCamera::telefoto);
  EXPECT_EQ(parsed({"--lens", "ultraWide"}).lens, ActiveBackCamera::ultraWideAngle);
  EXPECT_FALSE(parsed({"--camera", "sim"}).camera.sceneVideo);

  using Kind = CameraChoice::Kind;
  const std::tuple<const char*, Kind, std::optional<std::string>> cameras[] = {
      {"auto", Kind::automatic, std::nullopt},
      {"sim", Kind::simulated, std::nullopt},
      {"v4l2", Kind::v4l2, std::nullopt},
      {"v4l2:/dev/video2", Kind::v4l2, "/dev/video2"},
  };
  for (const auto& [text, kind, device] : cameras) {
    const CameraChoice camera = parsed({"--camera", text}).camera;
    EXPECT_EQ(camera.kind, kind) << text;
    EXPECT_EQ(camera.device, device) << text;
  }
  EXPECT_EQ(parsed({}).camera.kind, Kind::automatic) << "a real camera when there is one";

  const std::pair<const char*, std::int64_t> intervals[] = {{"0.5s", 0}, {"0.5", 0}, {"1s", 1}, {"60s", 60}, {"7", 7}};
  for (auto [text, delay] : intervals) EXPECT_EQ(parsed({"--interval", text}).plan.delay, delay) << text;
  const std::pair<const char*, std::int64_t> exposures[] = {{"0.5s", 1}, {"1s", 2}, {"2", 3}, {"30s", 31}};
  for (auto [text, step] : exposures) EXPECT_EQ(parsed({"--exposure", text}).plan.longExposureTime, step) << text;
  EXPECT_EQ(parsed({"--effect", "lightTrails"}).plan.slowShutterMode, SlowShutterMode::lightTrails);
  EXPECT_EQ(parsed({"--speed", "unlimited"}).captureSpeed, 0);
  EXPECT_EQ(parsed({"--speed", "normal"}).captureSpeed, 3);
  EXPECT_FALSE(parsed({}).captureSpeed);
  EXPECT_EQ(parsed({"--quality", "best"}).quality, media::EncoderQuality::best);
  EXPECT_EQ(parsed({"--quality=fast"}).quality, media::EncoderQuality::fast);
  EXPECT_FALSE(parsed({}).quality);
  EXPECT_EQ(parsed({"--frames", "2"}).plan.nframes, 2);
  EXPECT_EQ(parsed({"--frames", "6000"}).plan.nframes, 6000);
  const std::pair<const char*, DeviceOrientation> orientations[] = {
      {"portrait", DeviceOrientation::portrait},
      {"landscapeLeft", DeviceOrientation::landscapeLeft},
      {"landscapeRight", DeviceOrientation::landscapeRight}};
  for (auto [name, orientation] : orientations) EXPECT_EQ(parsed({"--orientation", name}).orientation, orientation);
}

TEST(CaptureOptions, BadFlagsSayWhatIsWrong) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--frames", "1"}, "2 to 6000"},
      {{"--frames", "6001"}, "2 to 6000"},
      {{"--frames", "ten"}, "2 to 6000"},
      {{"--frames"}, "needs a value"},
      {{"--interval", "0s"}, "0.5s or a whole number"},
      {{"--interval", "61s"}, "0.5s or a whole number"},
      {{"--interval", "1.5s"}, "0.5s or a whole number"},
      {{"--format", "8k"}, "fullRes or cine4k"},
      {{"--timer", "5"}, "0, 3, 10 or 20"},
      {{"--exposure", "31s"}, "1s to 30s"},
      {{"--exposure", "0s"}, "1s to 30s"},
      {{"--effect", "blur"}, "motionBlur or lightTrails"},
      {{"--speed", "3"}, "unlimited, veryFast, fast or normal"},
      {{"--quality", "lossless"}, "fast, balanced or best"},
      {{"--camera="}, "sim or sim:FILE"},
      {{"--camera", "sim:"}, "sim or sim:FILE"},
      {{"--camera", "/dev/video0"}, "sim or sim:FILE"},
      {{"--camera", "v4l2:"}, "v4l2, v4l2:DEVICE"},
      {{"--lens", "fisheye"}, "wide, ultraWide or tele"},
      {{"--orientation", "portraitUpsideDown"}, "portrait, landscapeLeft or landscapeRight"},
      {{"--orientation", "LandscapeLeft"}, "portrait, landscapeLeft or landscapeRight"},
      {{"--fps", "30"}, "unknown option '--fps'"},
      {{"--fames", "60"}, "unknown option '--fames'; did you mean --frames?"},
      {{"--intreval=2s"}, "unknown option '--intreval=2s'; did you mean --interval?"},
      {{"--dryrun"}, "unknown option '--dryrun'; did you mean --dry-run?"},
      {{"capture"}, "unknown option 'capture'"},
  };
  for (const auto& [arguments, expected] : cases) {
    auto result = parseCaptureOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << arguments[0];
    EXPECT_NE(std::get<UsageError>(result).message.find(expected), std::string::npos)
        << std::get<UsageError>(result).message;
  }
  // A flag that resembles none is not given a guess.
  for (const char* unlike : {"--zoom", "--fps", "--ec"}) {
    EXPECT_EQ(std::get<UsageError>(parseCaptureOptions({unlike, "2"})).message, std::string("unknown option '") + unlike + "'");
  }
}

TEST(ProgressLine, ShowsFramesElapsedAndRemainingTime) {
  EXPECT_EQ(progressLine(12, 30, 6.2, 9.0, 0, 10), "[####------]  12/30 frames  elapsed 00:00:06  left 00:00:09");
  EXPECT_EQ(progressLine(0, 6000, 0, 3000, 0, 4), "[----]     0/6000 frames  elapsed 00:00:00  left 00:50:00");
  EXPECT_EQ(progressLine(30, 30, 15, -1, 0, 4), "[####]  30/30 frames  elapsed 00:00:15  left 00:00:00");
  EXPECT_EQ(progressLine(30, 30, 15, -1, 2, 4), "[####]  30/30 frames  2 dropped  elapsed 00:00:15  left 00:00:00");
}

// The last line says what the library holds, what never reached the movie and
// why writing stopped, never more than the file holds.
TEST(CaptureOutcome, SaysWhatWasStoredDroppedOrKept) {
  using Kind = RecordingOutcome::Kind;
  RecordingOutcome stored;
  stored.kind = Kind::stored;
  stored.frames = 30;
  EXPECT_EQ(outcomeText(stored), "Stored 30 frames in the video library.");

  RecordingOutcome dropped = stored;
  dropped.frames = 28;
  dropped.dropped = 2;
  EXPECT_EQ(outcomeText(dropped), "Stored 28 of 30 frames (2 lost on their way to the movie) in the video library.");

  RecordingOutcome kept;
  kept.kind = Kind::notStored;
  kept.frames = 109;
  kept.writeFailure = "cannot write the movie: the disk is full";
  kept.message = "The 109 frames written are kept in /d/HV_x.MOV and will be stored the next time tempello starts.";
  EXPECT_EQ(outcomeText(kept),
            "Writing stopped early: cannot write the movie: the disk is full. The 109 frames written are kept in "
            "/d/HV_x.MOV and will be stored the next time tempello starts.");

  RecordingOutcome failed;
  failed.kind = Kind::failed;
  failed.message = "cannot create /d/HV_x.MOV: Read-only file system";
  EXPECT_EQ(outcomeText(failed), "The movie could not be written: cannot create /d/HV_x.MOV: Read-only file system");
}

}  // namespace
}  // namespace tempello::cli
