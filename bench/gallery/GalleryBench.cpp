// The gallery over a large library: how soon the first page of the grid is on
// screen with its thumbnails, how the video list's fetch scales, what memory
// the grid holds, and the time per page while scrolling to the end.
//
//   gallery_bench DIR [COUNT]   (DIR keeps the library between runs; COUNT 10000)
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/HVVideoAccessManager.h"
#include "app/gallery/VideoGridModel.h"
#include "bench/gallery/LibraryOfMovies.h"
#include "platform/photos/PhotoLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tempello::bench {
namespace {

using gallery::GalleryViewController;
using gallery::HVVideoAccessManager;

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

double millisSince(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Runs events until the grid asked for every thumbnail in view and has them all.
void settle(GalleryViewController& grid) {
  do {
    grid.grab();  // paints, which asks for the cells in view
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  } while (grid.model()->pendingThumbnails() > 0);
}

int visibleCells(GalleryViewController& grid) {
  QListView& view = *grid.collectionView();
  int cells = 0;
  for (int row = 0; row < grid.model()->rowCount(); ++row) {
    if (view.visualRect(grid.model()->index(row)).intersects(view.viewport()->rect())) ++cells;
  }
  return cells;
}

// The peer: the ffmpeg command line making one thumbnail of a stored movie
// (its first frame, cropped to fill 250 × 250), median of 5 runs.
double ffmpegThumbnailMillis(const std::filesystem::path& movie, const std::filesystem::path& out) {
  std::vector<double> millis;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer clock;
    clock.start();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(movie.string()), "-frames:v", "1", "-vf",
                            "scale=250:250:force_original_aspect_ratio=increase,crop=250:250",
                            QString::fromStdString(out.string())});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return -1;
    millis.push_back(millisSince(clock));
  }
  std::sort(millis.begin(), millis.end());
  return millis[2];
}

int run(const std::filesystem::path& root, int count) {
  if (!makeLibraryOfMovies(root, count)) return 1;
  // The first pass decodes every thumbnail it shows.
  std::filesystem::remove_all(root / "thumbnails");
  // The library notifies the video list until it is gone: the list goes last.
  std::unique_ptr<HVVideoAccessManager> videos;
  auto library = photos::PhotoLibrary::open(
      {root / "Videos", root / "index.sqlite", root / "thumbnails", root / "authorization"});
  videos = std::make_unique<HVVideoAccessManager>(*library);
  const double startMegabytes = residentMegabytes();

  QElapsedTimer clock;
  clock.start();
  int listed = 0;
  std::vector<double> fetchMillis;
  for (int run = 0; run < 3; ++run) {
    clock.restart();
    listed = library->fetchVideos().count();
    fetchMillis.push_back(millisSince(clock));
  }
  std::sort(fetchMillis.begin(), fetchMillis.end());
  std::printf("the library's own fetch of %d rows, median of 3: %.0f ms\n", listed, fetchMillis[1]);

  clock.restart();
  double firstPageMillis = -1;
  videos->fetchVideos({}, {});
  while (!videos->allVideosFetched()) {
    if (firstPageMillis < 0 && videos->shownCount() > 0) firstPageMillis = millisSince(clock);
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  const double listMillis = millisSince(clock);
  std::printf("video list of %lld videos: first page after %.0f ms, complete after %.0f ms (%.1f us per video)\n",
              static_cast<long long>(videos->totalCount()), firstPageMillis, listMillis,
              listMillis * 1000 / std::max<std::int64_t>(1, videos->totalCount()));

  for (const char* pass : {"cold thumbnail cache", "warm thumbnail cache"}) {
    clock.restart();
    GalleryViewController grid(*videos, [](auto) {});
    videos->galleryVC.set(&grid);
    grid.resize(393, 852);
    grid.show();
    grid.grab();
    std::printf("%s: grid open to its first page painted (cells and lengths): %.0f ms\n", pass, millisSince(clock));
    settle(grid);
    std::printf("%s: grid open to first page on screen with its thumbnails: %.0f ms (%d cells in view)\n", pass,
                millisSince(clock), visibleCells(grid));
    if (std::string(pass).starts_with("warm")) break;
    std::printf("resident memory: %.0f MB before the grid, %.0f MB with the first page\n", startMegabytes,
                residentMegabytes());

    // Per page: the main thread's part (the new rows in and painted), then the
    // thumbnails of the cells in view, decoded on worker threads.
    std::vector<double> rowsMillis;
    std::vector<double> pageMillis;
    QListView& view = *grid.collectionView();
    while (videos->indexToStartLoadingNewAssets() < HVVideoAccessManager::kEndOfListMark) {
      const std::int64_t rows = videos->shownCount();
      clock.restart();
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
      while (videos->shownCount() == rows &&
             videos->indexToStartLoadingNewAssets() < HVVideoAccessManager::kEndOfListMark) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
      }
      grid.grab();
      rowsMillis.push_back(millisSince(clock));
      settle(grid);
      pageMillis.push_back(millisSince(clock));
    }
    if (!pageMillis.empty()) {
      std::printf("scrolled to the end, %zu pages: new rows in and painted: first page %.1f ms, last page %.1f ms\n",
                  rowsMillis.size(), rowsMillis.front(), rowsMillis.back());
      std::sort(rowsMillis.begin(), rowsMillis.end());
      std::sort(pageMillis.begin(), pageMillis.end());
      std::printf("  rows in and painted: median %.1f ms, slowest %.1f ms; with the thumbnails in view: median %.1f ms, "
                  "slowest %.1f ms\n",
                  rowsMillis[rowsMillis.size() / 2], rowsMillis.back(), pageMillis[pageMillis.size() / 2],
                  pageMillis.back());
    }
    std::printf("peer: the ffmpeg command line makes one such thumbnail in %.0f ms\n",
                ffmpegThumbnailMillis(videos->totalAt(0)->url, root / "peer-thumbnail.png"));
    std::printf("resident memory at the end of %lld rows: %.0f MB\n", static_cast<long long>(videos->shownCount()),
                residentMegabytes());
  }
  return 0;
}

}  // namespace
}  // namespace tempello::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: gallery_bench DIR [COUNT]\n");
    return 2;
  }
  return tempello::bench::run(argv[1], argc > 2 ? std::atoi(argv[2]) : 10'000);
}
