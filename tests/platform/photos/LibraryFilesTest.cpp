/*
 * Checks how a name is resolved inside a folder and how a movie file is placed there. Placing
 * works in two steps: place puts the movie in the folder under a free name, and commit makes it
 * final and, for a move, removes the source. A placed file that goes out of scope without a commit
 * takes its copy or link away again. The cases run once for moving and once for copying, and a
 * separate test covers a move between two file systems.
 */
#include "platform/photos/LibraryFiles.h"
#include "tests/platform/photos/LibraryTesting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

namespace tempello::photos {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;

// The paths are resolved as text: /library need not exist, and neither need sub.
TEST(PhotosFileInFolder, AcceptsNamesInsideTheFolderOnly) {
  const fs::path folder = "/library";
  struct Case {
    const char* name;
    std::optional<fs::path> expected;
  };
  // Going into sub and out again stays inside and gives /library/movie.MOV; one more step up
  // leaves the folder and is refused. An absolute name would replace the folder when the two are
  // joined, and sub/ ends without a file name.
  const Case cases[] = {
      {"movie.MOV", fs::path("/library/movie.MOV")},
      {"./movie.MOV", fs::path("/library/movie.MOV")},
      {"sub/../movie.MOV", fs::path("/library/movie.MOV")},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"../movie.MOV", std::nullopt},
      {"sub/../../movie.MOV", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"sub/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileInFolder(folder, c.name), c.expected);
  }
}

// An existing file is emptied first. The stream is a temporary, so the bytes are written out and
// the file closed by the end of the statement.
void write(const fs::path& file, const std::string& contents) { std::ofstream(file, std::ios::binary) << contents; }

// The parameter is true for a move and false for a copy; the tests state what both have in common
// and use it where the two differ.
class PhotosPlacedFile : public ::testing::TestWithParam<bool> {
 protected:
  bool moving() const { return GetParam(); }
  fs::path source() const { return fs::path(root_.path().toStdString()) / "HV_1.MOV"; }
  fs::path folder() const { return fs::path(root_.path().toStdString()) / "library"; }
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename());
    // A directory is read in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  void SetUp() override {
    fs::create_directories(folder());
    write(source(), "movie bytes");
  }

  QTemporaryDir root_;
};

TEST_P(PhotosPlacedFile, CommittedKeepsTheNameAndTheSourceOnlyWhenCopying) {
  auto placed = PlacedFile::place(source(), folder(), moving());
  ASSERT_TRUE(placed.ok()) << placed.error().toStdString();
  EXPECT_EQ(placed.value().fileName(), "HV_1.MOV");
  EXPECT_TRUE(fs::exists(source()));  // until the commit, whatever the mode
  placed.value().commit();
  // A move loses its source at the commit, a copy keeps it.
  EXPECT_EQ(fs::exists(source()), !moving());
  EXPECT_EQ(contentsOf(folder() / "HV_1.MOV"), "movie bytes");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"HV_1.MOV"});
}

TEST_P(PhotosPlacedFile, TakenNamesGetANumberBeforeTheExtension) {
  write(folder() / "HV_1.MOV", "older");
  write(folder() / "HV_1-2.MOV", "older");
  auto placed = PlacedFile::place(source(), folder(), moving());
  ASSERT_TRUE(placed.ok()) << placed.error().toStdString();
  // HV_1.MOV and HV_1-2.MOV are taken, so counting goes on to 3.
  EXPECT_EQ(placed.value().fileName(), "HV_1-3.MOV");
  placed.value().commit();
  EXPECT_EQ(contentsOf(folder() / "HV_1.MOV"), "older");
  EXPECT_EQ(contentsOf(folder() / "HV_1-3.MOV"), "movie bytes");
}

TEST_P(PhotosPlacedFile, WithoutACommitNothingIsLeftAndTheSourceStays) {
  {
    auto placed = PlacedFile::place(source(), folder(), moving());
    ASSERT_TRUE(placed.ok()) << placed.error().toStdString();
  }
  // The block above ended without a commit, and the destructor took the placed file away.
  EXPECT_TRUE(folderNames().empty());
  EXPECT_EQ(contentsOf(source()), "movie bytes");
}

TEST_P(PhotosPlacedFile, AMissingSourceFailsAndLeavesNothing) {
  fs::remove(source());
  auto placed = PlacedFile::place(source(), folder(), moving());
  EXPECT_FALSE(placed.ok());
  EXPECT_FALSE(placed.error().isEmpty());
  EXPECT_TRUE(folderNames().empty());
}

TEST(PhotosPlacedFileAcross, AMoveToAnotherFileSystemCopiesThenRemovesTheSource) {
  QTemporaryDir elsewhere("/dev/shm/photos-test-XXXXXX");
  QTemporaryDir root;
  const fs::path folder = root.path().toStdString();
  // Without a usable /dev/shm the template gives no valid directory, and the case is skipped, not
  // failed.
  if (!elsewhere.isValid() || fs::status(elsewhere.path().toStdString()).type() != fs::file_type::directory)
    GTEST_SKIP() << "no second file system at /dev/shm";
  struct stat there {}, here {};
  ::stat(elsewhere.path().toLocal8Bit().constData(), &there);
  ::stat(root.path().toLocal8Bit().constData(), &here);
  // Equal device numbers mean one file system, where a hard link would do and the copying path
  // would not be reached.
  if (there.st_dev == here.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";

  const fs::path source = fs::path(elsewhere.path().toStdString()) / "HV_2.MOV";
  write(source, "far bytes");
  auto placed = PlacedFile::place(source, folder, true);
  ASSERT_TRUE(placed.ok()) << placed.error().toStdString();
  EXPECT_TRUE(fs::exists(source));
  placed.value().commit();
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(contentsOf(folder / "HV_2.MOV"), "far bytes");
  // Counts every entry, so a temporary file left over from the copying would be noticed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Names the two runs Move and Copy in the test output in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(MoveOrCopy, PhotosPlacedFile, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Move" : "Copy"; });

}  // namespace
}  // namespace tempello::photos
