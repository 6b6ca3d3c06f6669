#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace tempello::capture {

// Writes a 2-second clip, 64 × 48 at 10 frames per second, whose picture
// changes every frame, into `dir`.
inline std::filesystem::path makeTestClip(const QTemporaryDir& dir) {
  const QString file = dir.filePath("clip.mkv");
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "20",
                          "-c:v", "ffv1", "-y", file});
  EXPECT_TRUE(ffmpeg.waitForFinished(60000));
  EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  return file.toStdString();
}

}  // namespace tempello::capture
