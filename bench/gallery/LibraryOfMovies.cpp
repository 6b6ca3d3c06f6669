/*
 * Tops up a photo library to a wanted number of videos by storing three tiny generated movies over
 * and over. It first answers the access request, then counts what is there, makes source movies
 * not yet on disk, and stores the shortfall one video at a time. Each asynchronous library call is
 * turned into a blocking one with a promise, which the callback fills.
 */
#include "bench/gallery/LibraryOfMovies.h"

#include "platform/photos/PhotoLibrary.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <future>
#include <iostream>

namespace tempello::bench {

namespace fs = std::filesystem;

namespace {

// Three portrait HEVC movies of different scenes, 3 frames each.
bool makeMovie(const fs::path& file, const char* scene) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QString("%1=s=180x240:r=30").arg(scene), "-frames:v", "3", "-c:v", "libx265", "-preset",
                          "ultrafast", "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v", "hvc1",
                          QString::fromStdString(file.string())});
  // False as well when ffmpeg cannot be started or runs longer than 60 seconds.
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

}  // namespace

bool makeLibraryOfMovies(const fs::path& root, int count) {
  auto library = photos::PhotoLibrary::open(
      {root / "Videos", root / "index.sqlite", root / "thumbnails", root / "authorization"});
  library->setAuthorizationPrompt([] { return true; });
  // The callback holds this local by reference, so the function must not go on before the future
  // is ready.
  std::promise<photos::AuthorizationStatus> asked;
  library->requestAuthorization([&](photos::AuthorizationStatus status) { asked.set_value(status); });
  asked.get_future().get();
  int have = library->fetchVideos().count();
  if (have >= count) return true;
  const char* scenes[] = {"testsrc2", "smptebars", "mandelbrot"};
  fs::create_directories(root / "movies");
  for (int i = 0; i < 3; ++i) {
    if (!fs::exists(root / "movies" / (std::to_string(i) + ".MOV")) &&
        !makeMovie(root / "movies" / (std::to_string(i) + ".MOV"), scenes[i])) {
      std::cerr << "gallery_bench: ffmpeg could not make the test movies" << std::endl;
      return false;
    }
  }
  std::fprintf(stderr, "storing %d videos...\n", count - have);
  // Continues from the stored count, so an interrupted run is resumed. With 9998 of 10000 present
  // it stores 2.MOV (9998 % 3 = 2), then 0.MOV.
  for (; have < count; ++have) {
    std::promise<QString> stored;
    library->storeVideo(root / "movies" / (std::to_string(have % 3) + ".MOV"), false,
                        [&](std::optional<photos::Asset> asset, const QString& error) {
                          // An empty string stands for success here, and any other text is the
                          // library's error.
                          stored.set_value(asset ? QString() : error);
                        });
    const QString error = stored.get_future().get();
    if (!error.isEmpty()) {
      std::cerr << "gallery_bench: the library refused a video: " << error.toStdString() << std::endl;
      return false;
    }
    if (have % 1000 == 999) std::fprintf(stderr, "  %d\n", have + 1);
  }
  return true;
}

}  // namespace tempello::bench
