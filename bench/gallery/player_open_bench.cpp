// The player page's time from preparePlayer, with play asked for at once, to
// the first video frame its picture receives, for one movie (a paused page
// gets no frame from Qt 6.4's GStreamer backend before it plays), beside the ffmpeg command line decoding
// that movie's first frame (process start and probing included).
//
//   player_open_bench MOVIE [runs]
#include "app/gallery/CustomPlayerVC.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "platform/photos/PhotoLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QProcess>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

namespace {

using namespace tempello;
namespace fs = std::filesystem;

// Runs the event loop until `done` or 60 s; returns `done()`.
template <typename Done>
bool runUntil(Done done) {
  // The limit keeps a movie that never delivers from hanging the benchmark.
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  // Asked again rather than assumed, because the loop also ends on the time limit.
  return done();
}

// Takes its own copy, since sorting would otherwise reorder the caller's runs. The list must not
// be empty. The median is the element at size / 2: the 4th of 7 values, or the upper of the middle
// two when the count is even.
void printFigures(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.1f ms  min %7.1f ms  max %7.1f ms  (%zu runs)\n", what, ms[ms.size() / 2], ms.front(),
              ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, which is when Qt picks its platform plugin. The final
  // 0 leaves a value already in the environment alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  setenv("TEMPELLO_HOME", home.path().toLocal8Bit().constData(), 0);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: player_open_bench MOVIE [runs]\n");
    return 2;
  }
  const fs::path movie = argv[1];
  // At least one run, so that printFigures has a value to show. Text that is not a number reads as
  // 0 and becomes 1.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

  const fs::path root = home.path().toStdString();
  // The library is handed this copy in the temporary directory, not the movie named on the command
  // line.
  const fs::path copy = root / "movie.mov";
  fs::copy_file(movie, copy);
  auto library = photos::PhotoLibrary::open({root / "Videos", root / "index.sqlite", root / "thumbs", root / "access"});
  library->setAuthorizationPrompt([] { return true; });
  // Only the arrival of the answer is awaited here. The status itself is not looked at, and a
  // refusal would show up when the movie is stored.
  std::promise<void> authorised;
  library->requestAuthorization([&](photos::AuthorizationStatus) { authorised.set_value(); });
  authorised.get_future().wait();
  std::promise<bool> stored;
  library->storeVideo(copy, true, [&](std::optional<photos::Asset> asset, const QString& error) {
    if (!asset) std::fprintf(stderr, "cannot store the movie: %s\n", qPrintable(error));
    stored.set_value(asset.has_value());
  });
  // Blocks without running events, so the callback's references to the promise stay valid until it
  // has been called.
  if (!stored.get_future().get()) return 1;
  // The library keeps a plain pointer to the list as its observer: it goes first.
  auto list = std::make_unique<gallery::HVVideoAccessManager>(*library);
  gallery::HVVideoAccessManager& manager = *list;
  {
    manager.fetchVideos({}, {});
    // The library was created in an empty temporary directory, so exactly one video is expected.
    // Events have to run for the list to fill, hence runUntil and not a blocking wait.
    if (!runUntil([&] { return manager.allVideosFetched() && manager.totalCount() == 1; })) return 1;
    const fs::path file = manager.totalAt(0)->url;

    // Declared in this inner block so that the scene is destroyed before the library and the list
    // are.
    QGraphicsScene scene;
    std::vector<double> firstFrame;
    std::vector<double> ready;
    for (int run = 0; run < runs; ++run) {
      // A new page for each run, so no run starts with a player that is already loaded.
      // Construction and layout happen before the clock starts and are not counted.
      auto* page = new gallery::CustomPlayerVC(manager, 0, nullptr, file);
      scene.addItem(page);
      page->resize(393, 852);
      bool framed = false;
      QElapsedTimer clock;
      // The page is the connection's context, so deleting it also ends the calls into this run's
      // locals.
      QObject::connect(page->playerView()->videoSink(), &QVideoSink::videoFrameChanged, page,
                       [&](const QVideoFrame& frame) {
                         // Later frames keep arriving while the movie plays, and the flag lets
                         // just the first valid one be recorded.
                         if (!framed && frame.isValid()) {
                           framed = true;
                           firstFrame.push_back(clock.nsecsElapsed() / 1e6);
                         }
                       });
      clock.start();
      page->preparePlayer();
      page->togglePlayback();
      if (!runUntil([&] { return framed && page->duration().has_value(); })) {
        std::fprintf(stderr, "no frame (%s) or no duration (%s): %s\n", framed ? "framed" : "none",
                     page->duration() ? "known" : "none", qPrintable(page->unplayableMessage()));
        return 1;
      }
      // Taken once both conditions hold, so it is never below the same run's first-frame time. If
      // the frame comes at 80 ms and the duration at 95 ms, firstFrame gets 80 and this about 95.
      ready.push_back(clock.nsecsElapsed() / 1e6);
      delete page;
    }
    printFigures("player page: preparePlayer+play to 1st frame", firstFrame);
    printFigures("player page: to first frame and duration", ready);

    std::vector<double> ffmpeg;
    for (int run = 0; run < runs; ++run) {
      QElapsedTimer clock;
      clock.start();
      QProcess process;
      // Decodes the library's stored file, the same one the page opened, and discards the output,
      // so no image encoding or writing is included.
      process.start("ffmpeg", {"-v", "error", "-threads", "2", "-i", QString::fromStdString(file.string()),
                               "-frames:v", "1", "-f", "null", "-"});
      if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
      }
      ffmpeg.push_back(clock.nsecsElapsed() / 1e6);
    }
    printFigures("ffmpeg command line: first frame decoded", ffmpeg);
  }
  // Explicit because locals are destroyed in reverse order, which would take the list away before
  // the library.
  library.reset();
  list.reset();
  return 0;
}
