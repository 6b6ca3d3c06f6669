#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace tempello::capture {

// Runs the ffmpeg command line with `arguments`; expects it to succeed.
inline void runFfmpeg(const QStringList& arguments) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", QStringList{"-v", "error"} + arguments);
  EXPECT_TRUE(ffmpeg.waitForFinished(60000));
  EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

// Writes a 2-second clip, 64 × 48 at 10 frames per second, whose picture
// changes every frame, into `dir`.
inline std::filesystem::path makeTestClip(const QTemporaryDir& dir) {
  const QString file = dir.filePath("clip.mkv");
  runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "20", "-c:v", "ffv1", "-y", file});
  return file.toStdString();
}

// Writes a 5-frame clip of `width` × `height` square pixels (4:2:0 colour), black with a
// white disc of `radius` pixels in its centre, into `dir`.
inline std::filesystem::path makeDiscClip(const QTemporaryDir& dir, int width, int height, int radius) {
  const QString file = dir.filePath(QString("disc-%1x%2.mkv").arg(width).arg(height));
  const QString disc = QString("if(lt(hypot(X-%1+0.5,Y-%2+0.5),%3),235,16)").arg(width / 2).arg(height / 2).arg(radius);
  runFfmpeg({"-f", "lavfi", "-i",
             QString("nullsrc=size=%1x%2:rate=10,format=yuv420p,geq=lum='%3':cb=128:cr=128").arg(width).arg(height).arg(disc),
             "-frames:v", "5", "-c:v", "ffv1", "-y", file});
  return file.toStdString();
}

}  // namespace tempello::capture
