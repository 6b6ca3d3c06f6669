/*
 * Drives a MovieWriter from start to finish so that a test gets a complete movie file from one
 * call. Frames are appended in the order of their indices as the writer becomes ready, then the
 * asynchronous finish is turned into a blocking one.
 */
#include "tests/platform/media/WriterFixture.h"

#include <future>

namespace tempello::media::testing {

MovieSettings WriterFixture::smallSettings(int rotationDegrees) {
  MovieSettings settings;
  settings.width = 64;  // the smallest sizes x265 takes are a few blocks wide
  settings.height = 96;
  settings.rotationDegrees = rotationDegrees;
  return settings;
}

bool WriterFixture::startRecordingHelper(QProcess& helper, const QStringList& arguments) {
  helper.start(MEDIA_RECORDING_HELPER, arguments);
  return helper.waitForStarted();
}

Outcome WriterFixture::finish(MovieWriter& writer) {
  // The completion refers to this local promise, so the function must not return before get() has
  // the outcome.
  std::promise<Outcome> done;
  writer.finishWriting([&done](bool success, const std::string& error) { done.set_value({success, error}); });
  return done.get_future().get();
}

std::filesystem::path WriterFixture::writeMovie(const std::string& name, const MovieSettings& settings,
                                                const std::vector<imaging::PixelBufferPtr>& frames,
                                                const std::vector<std::int64_t>& indices) {
  MovieWriter writer(folder() / name, settings);
  EXPECT_TRUE(writer.startWriting()) << writer.errorMessage();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    while (!writer.isReadyForMoreMediaData()) std::this_thread::yield();
    // Frames repeat when there are fewer than indices: two frames over five indices go 0, 1, 0, 1,
    // 0.
    EXPECT_TRUE(writer.append(frames[i % frames.size()], indices[i]));
  }
  const Outcome outcome = finish(writer);
  EXPECT_TRUE(outcome.success) << outcome.error;
  EXPECT_EQ(writer.status(), WriterStatus::completed);
  writer.markStored();
  return writer.outputFile();
}

}  // namespace tempello::media::testing
