#pragma once

#include "platform/media/MovieWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tempello::media::testing {

struct Outcome {
  bool success = false;
  std::string error;
};

// Small movies in a temporary folder.
class WriterFixture : public ::testing::Test {
 protected:
  static MovieSettings smallSettings(int rotationDegrees = 0);

  std::filesystem::path folder() const { return folder_.path().toStdString(); }
  // Waits for finishWriting's completion.
  static Outcome finish(MovieWriter& writer);
  // Starts media_recording_helper (RecordingHelper.cpp) in its own process.
  static bool startRecordingHelper(QProcess& helper, const QStringList& arguments);
  // A finished movie of `frames` (one per index), written with `settings`,
  // its marker deleted as after storing it.
  std::filesystem::path writeMovie(const std::string& name, const MovieSettings& settings,
                                   const std::vector<imaging::PixelBufferPtr>& frames,
                                   const std::vector<std::int64_t>& indices);

 private:
  QTemporaryDir folder_;
};

}  // namespace tempello::media::testing
