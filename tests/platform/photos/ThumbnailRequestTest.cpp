#include "platform/photos/Database.h"
#include "platform/photos/PhotoLibrary.h"

#include "tests/platform/photos/LibraryTesting.h"
#include "tests/platform/photos/TestMovies.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Which of red, green and blue a decoded pixel shows.
char hueAt(const QImage& image, int x, int y) {
  const QColor colour = image.pixelColor(x, y);
  if (colour.red() > 180 && colour.green() < 80 && colour.blue() < 80) return 'r';
  if (colour.green() > 180 && colour.red() < 80 && colour.blue() < 80) return 'g';
  if (colour.blue() > 180 && colour.red() < 80 && colour.green() < 80) return 'b';
  return '?';
}

// The hues along the middle row (across == true) or the middle column, at the
// start, middle and end.
std::string huesAlong(const QImage& image, bool across) {
  const int length = across ? image.width() : image.height();
  std::string hues;
  for (int at : {2, length / 2, length - 3})
    hues += across ? hueAt(image, at, image.height() / 2) : hueAt(image, image.width() / 2, at);
  return hues;
}

std::size_t filesBelow(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

class PhotosThumbnail : public LibraryTest {
 protected:
  Asset stored(TestMovie movie) {
    const fs::path file = inbox() / "movie.MOV";
    copyTestMovie(movie, file);
    const auto asset = storeAndWait(*library_, file, true);
    EXPECT_TRUE(asset);
    return asset.value_or(Asset{});
  }

  std::unique_ptr<PhotoLibrary> library_ = openLibrary();
};

TEST_F(PhotosThumbnail, FitShowsTheWholeFrameFillCoversTheTargetWithItsCentre) {
  const Asset asset = stored(TestMovie::stripes);  // 96 x 32: red, green, blue
  struct Case {
    const char* name;
    ContentMode mode;
    QSize size;
    std::string across;
  };
  const Case cases[] = {
      {"fit", ContentMode::aspectFit, {60, 20}, "rgb"},
      {"fill", ContentMode::aspectFill, {60, 60}, "ggg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage thumbnail = thumbnailAndWait(*library_, asset, {60, 60}, c.mode);
    EXPECT_EQ(thumbnail.size(), c.size);
    EXPECT_EQ(huesAlong(thumbnail, true), c.across);
  }
}

// The picture is turned as players show it; ffmpeg's own autorotation of this
// movie shows blue at the top and red at the bottom.
TEST_F(PhotosThumbnail, ATurnedMovieGivesAnUprightPicture) {
  const QImage thumbnail = thumbnailAndWait(*library_, stored(TestMovie::stripesTurned), {32, 96},
                                            ContentMode::aspectFit);
  EXPECT_EQ(thumbnail.size(), QSize(32, 96));
  EXPECT_EQ(huesAlong(thumbnail, false), "bgr");
}

TEST_F(PhotosThumbnail, ASecondRequestIsServedFromTheCacheUntilTheVideoIsDeleted) {
  const Asset asset = stored(TestMovie::stripes);
  const QImage first = thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFill);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(filesBelow(locations().thumbnails), 1u);

  // With the movie gone, only the cache can answer.
  const auto movie = playableFileAndWait(*library_, asset);
  ASSERT_TRUE(movie);
  fs::rename(*movie, inbox() / "aside.MOV");
  const QImage second = thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFill);
  EXPECT_EQ(second.convertToFormat(first.format()), first);
  EXPECT_TRUE(thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFit).isNull());

  fs::rename(inbox() / "aside.MOV", *movie);
  EXPECT_FALSE(thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFit).isNull());
  EXPECT_EQ(filesBelow(locations().thumbnails), 2u);
  EXPECT_TRUE(deleteAndWait(*library_, {asset}).success);
  EXPECT_EQ(filesBelow(locations().thumbnails), 0u);
  EXPECT_TRUE(thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFill).isNull());
}

TEST_F(PhotosThumbnail, AnUndecodableOrUnknownVideoGivesANullImage) {
  const Asset asset = stored(TestMovie::stripes);
  const auto movie = playableFileAndWait(*library_, asset);
  ASSERT_TRUE(movie);
  std::ofstream(*movie, std::ios::trunc) << "no longer a movie";
  EXPECT_TRUE(thumbnailAndWait(*library_, asset, {48, 48}, ContentMode::aspectFit).isNull());
  Asset unknown;
  unknown.localIdentifier = "unknown";
  EXPECT_TRUE(thumbnailAndWait(*library_, unknown, {48, 48}, ContentMode::aspectFit).isNull());
  EXPECT_EQ(filesBelow(locations().thumbnails), 0u);
}

class PhotosFiles : public LibraryTest {};

TEST_F(PhotosFiles, DeletingRemovesTheFilesAndAMissingFileIsNoError) {
  auto library = openLibrary();
  const auto kept = storeAndWait(*library, movieInInbox("kept.MOV"), true);
  const auto deleted = storeAndWait(*library, movieInInbox("deleted.MOV"), true);
  const auto lost = storeAndWait(*library, movieInInbox("lost.MOV"), true);
  ASSERT_TRUE(kept && deleted && lost);
  fs::remove(locations().folder / "lost.MOV");
  EXPECT_FALSE(playableFileAndWait(*library, *lost));

  const Completed completed = deleteAndWait(*library, {*deleted, *lost});
  EXPECT_TRUE(completed.success) << completed.error.toStdString();
  EXPECT_EQ(libraryFolderNames(), std::vector<std::string>{"kept.MOV"});
  EXPECT_EQ(identifiersOf(library->fetchVideos()), std::vector{kept->localIdentifier});
}

// Names in the index are never trusted to stay inside the library folder.
TEST_F(PhotosFiles, AnIndexedNameOutsideTheFolderIsNeitherPlayedNorDeleted) {
  auto library = openLibrary();
  EXPECT_EQ(library->fetchVideos().count(), 0);  // the index exists from here on
  const fs::path outside = locations().folder.parent_path() / "precious.MOV";
  std::ofstream(outside) << "not the library's";
  {
    auto index = Database::open(locations().index, std::chrono::seconds(5));
    ASSERT_TRUE(index.ok());
    auto insert = index.value()->prepare(
        "INSERT INTO assets (local_identifier, media_type, creation_date, duration, file_name) "
        "VALUES ('planted', 2, 0, 1.0, ?1)");
    ASSERT_TRUE(insert.ok());
    ASSERT_TRUE(insert.value().bind(1, QString("../precious.MOV")).run().ok());
  }
  const auto planted = library->fetchAsset("planted");
  ASSERT_TRUE(planted);
  EXPECT_FALSE(playableFileAndWait(*library, *planted));
  EXPECT_TRUE(thumbnailAndWait(*library, *planted, {48, 48}, ContentMode::aspectFit).isNull());
  EXPECT_TRUE(deleteAndWait(*library, {*planted}).success);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(library->fetchVideos().count(), 0);
}

}  // namespace
}  // namespace tempello::photos
