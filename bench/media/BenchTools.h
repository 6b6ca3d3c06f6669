#pragma once

#include "platform/imaging/PixelBuffer.h"
#include "platform/media/MovieWriter.h"

#include <QStringList>
#include <QtGlobal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tempello::bench {

// Processor time this process has used so far, user and system, all threads.
double cpuSeconds();

// Resident memory of this process now, and its peak, in MiB (/proc/self/status).
double residentMiB();
double peakResidentMiB();

// Writes the frames one after the other, top row first, without row padding,
// as ffmpeg's rawvideo input reads them.
void writeRawFrames(const std::vector<imaging::PixelBufferPtr>& frames, const std::filesystem::path& file);

struct WriteRun {
  double seconds = 0;     // from the first append (the encoder open) to the completion
  double cpuSeconds = 0;  // used by the whole process meanwhile, on all cores
  bool success = false;
  std::string error;
};

// Appends frames[i % frames.size()] for i in 0..count-1 as soon as the writer
// is ready for each, finishes, and times the whole. `afterAppend(i)` runs
// after frame i was taken.
WriteRun writeMovie(const std::filesystem::path& file, const media::MovieSettings& settings,
                    const std::vector<imaging::PixelBufferPtr>& frames, int count,
                    const std::function<void(int)>& afterAppend = {});

// Runs a command line tool to its end; its wall time in seconds, or a negative
// number if it failed (the reason is logged).
double timedRun(const QString& program, const QStringList& arguments);

// The average SSIM over all planes (ffmpeg's ssim filter, "All") of `movie`
// against the raw BGRA frames it was made from, converted as the writer
// converts them (and logs the planes' own); -1 if ffmpeg failed.
double ssimAll(const std::filesystem::path& movie, const std::filesystem::path& rawFrames, int width, int height);

// Keeps one core busy (a shell loop) for as long as it lives.
class BusyCore {
 public:
  BusyCore();
  ~BusyCore();
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;

 private:
  qint64 pid_ = 0;
};

// The average luma PSNR of `movie` against the raw BGRA frames it was made from
// (converted as the writer converts them), measured by ffmpeg.
double lumaPsnr(const std::filesystem::path& movie, const std::filesystem::path& rawFrames, int width, int height);

}  // namespace tempello::bench
