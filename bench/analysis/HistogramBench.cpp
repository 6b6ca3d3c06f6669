// analysis_histogram_bench: computeHistogram on camera-sized frames beside the
// memory floor (one read of the same frame, ReadOnce.h) and OpenCV's
// cv::calcHist (one 256-bin histogram per colour channel), timed in the same
// run. The measurements take turns round by round, so whatever else the
// machine runs weighs on all of them alike. README.md has the command.
#include "app/analysis/Histogram.h"
#include "bench/analysis/ReadOnce.h"
#include "bench/media/LandscapeFrames.h"
#include "platform/capture/sim/ProceduralScene.h"

#ifdef TEMPELLO_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tempello::analysis::bench {
namespace {

struct Content {
  std::string name;
  imaging::PixelBufferPtr frame;
};

// A detailed daylight landscape with a little sensor noise, what the
// simulated camera shows (a dusk sky over a skyline, drawn without noise, so
// runs of equal neighbours are long) and a covered lens (every pixel black).
std::vector<Content> cameraContent(int width, int height) {
  std::vector<Content> contents;
  contents.push_back({"landscape", tempello::bench::LandscapeFrames(width, height).frame(0)});
  auto dusk = imaging::PixelBuffer::create(width, height);
  capture::ProceduralScene().render(12.0, *dusk);
  contents.push_back({"dusk", dusk});
  auto black = imaging::PixelBuffer::create(width, height);
  std::memset(black->data(), 0, black->bytesPerRow() * static_cast<std::size_t>(height));
  contents.push_back({"black", black});
  return contents;
}

#ifdef TEMPELLO_BENCH_OPENCV
HistoData calcHist(const imaging::PixelBuffer& frame) {
  const cv::Mat image(frame.height(), frame.width(), CV_8UC4, const_cast<std::uint8_t*>(frame.data()),
                      frame.bytesPerRow());
  const int size = 256;
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  HistoData data;
  HistogramBins* const bins[] = {&data.blue, &data.green, &data.red};  // BGRA channels 0, 1, 2
  for (int channel = 0; channel < 3; ++channel) {
    cv::Mat counts;
    cv::calcHist(&image, 1, &channel, cv::Mat(), counts, 1, &size, ranges);
    for (int bin = 0; bin < size; ++bin) (*bins[channel])[bin] = static_cast<std::uint64_t>(counts.at<float>(bin));
  }
  return data;
}
#endif

struct Method {
  std::string name;
  std::function<void(const imaging::PixelBuffer&)> run;
  std::vector<double> milliseconds;
};

volatile std::uint64_t sink;  // keeps the timed results alive

double timeOnce(const Method& method, const imaging::PixelBuffer& frame) {
  const auto start = std::chrono::steady_clock::now();
  method.run(frame);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double minimum(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void measure(const Content& content, int rounds) {
  const imaging::PixelBuffer& frame = *content.frame;
  std::vector<Method> methods;
  methods.push_back({"read once (floor)", [](const imaging::PixelBuffer& f) { sink = readOnce(f); }, {}});
  methods.push_back({"computeHistogram", [](const imaging::PixelBuffer& f) { sink = computeHistogram(f).red[128]; }, {}});
#ifdef TEMPELLO_BENCH_OPENCV
  methods.push_back({"cv::calcHist x3", [](const imaging::PixelBuffer& f) { sink = calcHist(f).red[128]; }, {}});
  if (calcHist(frame) != computeHistogram(frame)) {
    std::fprintf(stderr, "computeHistogram and cv::calcHist disagree on %s\n", content.name.c_str());
    std::exit(1);
  }
#endif
  for (Method& method : methods) timeOnce(method, frame);  // warm up: pages, caches, thread pools
  for (int round = 0; round < rounds; ++round)
    for (Method& method : methods) method.milliseconds.push_back(timeOnce(method, frame));

  const double floorMs = minimum(methods[0].milliseconds);
  const double oursMs = minimum(methods[1].milliseconds);
  const double megabytes = static_cast<double>(frame.width()) * frame.height() * 4 / 1e6;
  std::printf("\n%dx%d %s (%.1f MB of pixels), %d rounds\n", frame.width(), frame.height(), content.name.c_str(),
              megabytes, rounds);
  std::printf("  %-20s %9s %9s %9s %12s\n", "", "min ms", "median ms", "x floor", "x ours");
  for (const Method& method : methods) {
    const double best = minimum(method.milliseconds);
    std::printf("  %-20s %9.2f %9.2f %9.2f %12.2f\n", method.name.c_str(), best, median(method.milliseconds),
                best / floorMs, best / oursMs);
  }
}

}  // namespace
}  // namespace tempello::analysis::bench

int main(int argc, char** argv) {
  using namespace tempello::analysis::bench;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
#ifdef TEMPELLO_BENCH_OPENCV
  std::printf("OpenCV %s, %d threads\n", CV_VERSION, cv::getNumThreads());
#else
  std::printf("OpenCV not found at build time (scripts/setup-bench.sh installs it): no cv::calcHist column\n");
#endif
  for (const auto& [width, height] : {std::pair{4032, 3024}, std::pair{1920, 1080}})
    for (const Content& content : cameraContent(width, height)) measure(content, rounds);
  return 0;
}
