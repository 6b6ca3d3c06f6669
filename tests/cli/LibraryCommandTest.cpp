// `tempello library list`, run as a user runs it.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace tempello::cli {
namespace {

namespace fs = std::filesystem;

class LibraryListTest : public ::testing::Test {
 protected:
  struct Result {
    int exitCode;
    std::string out;
    std::string err;
  };

  Result list() {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", {"library", "list"});
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }

  fs::path root() const { return fs::path(home.path().toStdString()); }
  fs::path libraryFolder() const { return root() / "Videos" / "Tempello"; }
  fs::path index() const { return root() / "data" / "video-library.sqlite"; }

  // A tiny movie made by the ffmpeg command line, put into the library folder.
  void movieInLibrary(const std::string& name) {
    fs::create_directories(libraryFolder());
    const fs::path made = root() / "made.MOV";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=blue:s=32x32:r=30", "-frames:v", "3", "-c:v", "libx265", "-preset", "ultrafast",
                            "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v", "hvc1",
                            QString::fromStdString(made.string())});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    fs::rename(made, libraryFolder() / name);
  }

  QTemporaryDir home;
};

TEST_F(LibraryListTest, AnEmptyLibraryIsSaidToBeEmpty) {
  const Result result = list();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("The video library is empty."), std::string::npos) << result.err;
}

TEST_F(LibraryListTest, ALibraryThatCannotBeReadIsAnErrorNeverEmpty) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"the index is a folder", [&] { fs::create_directories(index()); }, "unable to open database file"},
      {"the library folder is a file",
       [&] {
         fs::create_directories(libraryFolder().parent_path());
         std::ofstream(libraryFolder()) << "not a folder";
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(index().parent_path());
    fs::remove_all(libraryFolder());
    c.spoil();
    const Result result = list();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.find("empty"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("cannot read the video library"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

// The movies in the library folder are listed even when the index is damaged,
// each on one line whatever its name holds.
TEST_F(LibraryListTest, EveryMovieIsOneLineEvenWhenTheIndexWasDamaged) {
  movieInLibrary("two\nlines.MOV");
  movieInLibrary("bad\xff.MOV");
  movieInLibrary("HV_01_02_2024_10_00_00.MOV");
  fs::create_directories(index().parent_path());
  std::ofstream(index()) << std::string(4096, 'x');

  const Result result = list();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("set aside"), std::string::npos) << result.err;
  std::vector<std::string> rows;
  std::stringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u) << result.out;
  const std::string folder = libraryFolder().string();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [&](auto& row) { return row.ends_with(folder + "/two\\nlines.MOV"); }), 1) << result.out;
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [&](auto& row) { return row.ends_with(folder + "/bad\\xff.MOV"); }), 1) << result.out;
  EXPECT_TRUE(rows.back().starts_with("2024-02-01 10:00:00")) << result.out;  // the oldest, dated by its name
  fs::remove_all(libraryFolder());  // QTemporaryDir cannot name them
}

}  // namespace
}  // namespace tempello::cli
