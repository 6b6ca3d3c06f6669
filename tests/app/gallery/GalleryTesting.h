#pragma once

#include "app/gallery/HVVideoAccessManager.h"
#include "platform/photos/PhotoLibrary.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <vector>

namespace tempello::gallery::testing {

// Tiny movies made once per test process by the ffmpeg command line: 32 x 32,
// one orange frame a second.
enum class ClipLength {
  threeSeconds,
  sixtyOneSeconds,
};

// A fresh copy of the clip at `file`.
void copyClip(ClipLength length, const std::filesystem::path& file);

// A video library in a folder of its own and the video list over it, as the
// gallery and the player see them.
//
// Videos are stored first, by a library object of their own that is closed
// before the list opens, so no notice of the storing reaches the list. The
// list is declared before the library: the library keeps a plain pointer to
// it, so it goes first.
class VideoLibraryFixture {
 public:
  VideoLibraryFixture();
  ~VideoLibraryFixture();
  VideoLibraryFixture(const VideoLibraryFixture&) = delete;
  VideoLibraryFixture& operator=(const VideoLibraryFixture&) = delete;

  // Stores `count` copies of the clip, each a minute newer than the one
  // before; answers them newest first, as the library lists them. Before open().
  std::vector<photos::Asset> store(ClipLength length, int count);
  // The stored file of a video. Before open().
  std::filesystem::path fileOf(const photos::Asset& asset);

  // Opens the library and the list over it and waits until the list has
  // fetched every video.
  HVVideoAccessManager& open();
  photos::PhotoLibrary& library() { return *library_; }
  HVVideoAccessManager& manager() { return *manager_; }

  // Closes the library, runs what it left for the main thread, then drops
  // the list. The destructor does it too.
  void close();

 private:
  photos::LibraryLocations locations() const;
  std::unique_ptr<photos::PhotoLibrary> openAuthorised();

  QTemporaryDir root_;
  int stored_ = 0;
  std::unique_ptr<photos::PhotoLibrary> storing_;
  std::unique_ptr<HVVideoAccessManager> manager_;
  std::unique_ptr<photos::PhotoLibrary> library_;
};

}  // namespace tempello::gallery::testing
