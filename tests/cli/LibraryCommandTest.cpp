// `tempello library list|delete|favourite|export`, run as a user runs it.
#include "cli/LibraryVideos.h"
#include "tests/support/FileContents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pty.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tempello::cli {
namespace {

namespace fs = std::filesystem;

using tempello::testing::contentsOf;

class LibraryListTest : public ::testing::Test {
 protected:
  struct Result {
    int exitCode;
    std::string out;
    std::string err;
  };

  // Runs `tempello library <arguments>` with `input` on its standard input (a
  // pipe, never a terminal), in the time zone `timeZone` (UTC unless a test
  // says otherwise) so that dates read the same anywhere.
  Result library(const QStringList& arguments, const QByteArray& input = {}) {
    return tempello(QStringList{"library"} + arguments, input);
  }
  Result tempello(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    environment.insert("TZ", timeZone);
    for (const auto& [name, value] : moreEnvironment) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  Result list() { return library({"list"}); }

  // Runs `tempello library <arguments>` on a terminal of its own (a pseudo
  // terminal) where `typed` has been typed; answers what the terminal showed
  // (standard output and error, with the echo) in `out`.
  Result libraryOnTerminal(const std::vector<std::string>& arguments, const std::string& typed) {
    std::vector<std::string> words{TEMPELLO_BIN_DIR "/tempello", "library"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"TEMPELLO_HOME=" + home.path().toStdString(), "TZ=UTC",
                                         "PATH=/usr/bin:/bin"};
    auto pointers = [](std::vector<std::string>& strings) {
      std::vector<char*> list;
      for (std::string& text : strings) list.push_back(text.data());
      list.push_back(nullptr);
      return list;
    };
    std::vector<char*> argv = pointers(words), envp = pointers(environment);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    EXPECT_GT(child, 0);
    if (child <= 0) return {-1, "", ""};
    EXPECT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string shown;
    char buffer[4096];
    for (;;) {  // until the program has ended and closed the terminal (EIO)
      const ssize_t got = read(terminal, buffer, sizeof buffer);
      if (got > 0) shown.append(buffer, static_cast<std::size_t>(got));
      if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown, ""};
  }

  // The listing as JSON, parsed back.
  QJsonArray listJson(const QStringList& flags = {}) {
    const Result result = library(QStringList{"list", "--json"} + flags);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
    EXPECT_TRUE(document.isArray()) << result.out;
    return document.array();
  }
  std::vector<std::string> idsOf(const QJsonArray& rows) {
    std::vector<std::string> ids;
    for (const QJsonValue& row : rows) ids.push_back(row["id"].toString().toStdString());
    return ids;
  }

  fs::path root() const { return fs::path(home.path().toStdString()); }
  fs::path libraryFolder() const { return root() / "Videos" / "Tempello"; }
  fs::path index() const { return root() / "data" / "video-library.sqlite"; }

  // A tiny movie made by the ffmpeg command line, put into the library folder.
  void movieInLibrary(const std::string& name) { makeMovie(libraryFolder() / name); }
  void makeMovie(const fs::path& file) {
    fs::create_directories(file.parent_path());
    const fs::path made = root() / "made.MOV";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=blue:s=32x32:r=30", "-frames:v", "3", "-c:v", "libx265", "-preset", "ultrafast",
                            "-x265-params", "log-level=none", "-pix_fmt", "yuv420p", "-tag:v", "hvc1",
                            QString::fromStdString(made.string())});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    fs::rename(made, file);
  }

  QTemporaryDir home;
  QString timeZone = "UTC";
  std::vector<std::pair<QString, QString>> moreEnvironment;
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
  EXPECT_NE(rows.back().find("  2024-02-01 10:00:00  "), std::string::npos) << result.out;  // the oldest, dated by its name
  fs::remove_all(libraryFolder());  // QTemporaryDir cannot name them
}

TEST_F(LibraryListTest, AnEmptyLibraryIsAnEmptyJsonArray) {
  for (const QStringList& flags : {QStringList{}, QStringList{"--favourites"}}) {
    SCOPED_TRACE(flags.join(" ").toStdString());
    EXPECT_TRUE(listJson(flags).isEmpty());
  }
}

// The dates are the local time, as in the movies' names, with the offset of that date.
TEST_F(LibraryListTest, DatesAreLocalTimeWithTheirOffset) {
  timeZone = "Europe/Berlin";
  movieInLibrary("HV_01_02_2024_12_00_00.MOV");  // winter time
  movieInLibrary("HV_01_07_2024_12_00_00.MOV");  // summer time
  const Result text = list();
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("  2024-07-01 12:00:00  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  2024-02-01 12:00:00  "), std::string::npos) << text.out;
  struct Case {
    const char* timeZone;
    const char* summer;
    const char* winter;
  };
  const Case cases[] = {{"Europe/Berlin", "2024-07-01T12:00:00+02:00", "2024-02-01T12:00:00+01:00"},
                        {"America/New_York", "2024-07-01T06:00:00-04:00", "2024-02-01T06:00:00-05:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeZone);
    timeZone = c.timeZone;
    const QJsonArray rows = listJson();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["created"].toString().toStdString(), c.summer);
    EXPECT_EQ(rows[1]["created"].toString().toStdString(), c.winter);
  }
}

// Another process holding the library: the wait is said, and given up at the limit.
TEST_F(LibraryListTest, WaitingForAnotherProcessIsSaidAndGivenUp) {
  fs::create_directories(index().parent_path());
  const int held = ::open((index().string() + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  moreEnvironment = {{"TEMPELLO_LIBRARY_WAIT", "2"}};
  const Result waited = list();
  ::close(held);
  EXPECT_EQ(waited.exitCode, 1);
  EXPECT_NE(waited.err.find("Waiting for another Tempello process using the video library…\n"), std::string::npos)
      << waited.err;
  EXPECT_NE(waited.err.find("gave up after 2 s waiting for another Tempello process"), std::string::npos)
      << waited.err;
  EXPECT_EQ(waited.err.find("empty"), std::string::npos) << waited.err;
  const Result free = list();
  EXPECT_EQ(free.exitCode, 0) << free.err;
  EXPECT_EQ(free.err.find("Waiting"), std::string::npos) << free.err;
}

// Captures whose movies wait to be stored are said, and the library is not called empty.
TEST_F(LibraryListTest, CapturesWaitingToBeStoredAreSaidNeverAnEmptyLibrary) {
  const fs::path documents = root() / "Documents";
  const fs::path live = documents / "HV_live.MOV";
  makeMovie(live);
  const int writer = ::open((live.string() + ".writing").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  const Result recording = list();
  EXPECT_EQ(recording.exitCode, 0) << recording.err;
  EXPECT_EQ(recording.out, "");
  EXPECT_NE(recording.err.find("1 capture is still being recorded into " + live.string() + "; it is stored when it ends."),
            std::string::npos) << recording.err;
  EXPECT_EQ(recording.err.find("empty"), std::string::npos) << recording.err;

  ::close(writer);  // the writer is gone: its movie is an interrupted capture, stored at the next start
  EXPECT_EQ(listJson().size(), 1);

  ASSERT_EQ(tempello({"permissions", "revoke", "library"}).exitCode, 0);
  makeMovie(documents / "HV_cut.MOV");
  std::ofstream(documents / "HV_cut.MOV.writing");
  fs::remove_all(libraryFolder());
  const Result refused = list();
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("1 interrupted capture of 3 frames waits to be stored: Tempello may not add videos to "
                             "the video library"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("It is stored at the next start.\n"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("To allow it, run: tempello permissions grant library"), std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("The video library is empty."), std::string::npos) << refused.err;

  // Granting access stores it.
  ASSERT_EQ(tempello({"permissions", "grant", "library"}).exitCode, 0);
  const QJsonArray stored = listJson();
  EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const QJsonValue& row) {
    return row["file"].toString().contains("HV_cut");
  })) << QJsonDocument(stored).toJson().toStdString();
  EXPECT_EQ(list().err.find("waits to be stored"), std::string::npos);
}

// A library of three movies dated by their names; the listing, newest first,
// gives video(0) the newest.
class LibraryCommandTest : public LibraryListTest {
 protected:
  static constexpr const char* kNames[] = {"HV_01_02_2024_10_00_00.MOV", "HV_01_02_2024_11_00_00.MOV",
                                           "HV_01_02_2024_12_00_00.MOV"};

  void SetUp() override {
    movieInLibrary(kNames[0]);
    for (const char* name : {kNames[1], kNames[2]}) fs::copy_file(libraryFolder() / kNames[0], libraryFolder() / name);
    rows = listJson();
    ASSERT_EQ(rows.size(), 3) << QJsonDocument(rows).toJson().toStdString();
  }

  std::string id(int newestFirst) const { return rows[newestFirst]["id"].toString().toStdString(); }
  QString qid(int newestFirst) const { return rows[newestFirst]["id"].toString(); }
  fs::path file(int newestFirst) const { return libraryFolder() / kNames[2 - newestFirst]; }
  fs::path outside() const { return root() / "outside"; }

  QJsonArray rows;
};

TEST_F(LibraryCommandTest, TheJsonListingGivesEachVideoItsFieldsAndAMissingFileAsNull) {
  fs::remove(file(1));
  const QJsonArray listed = listJson();
  ASSERT_EQ(listed.size(), 3);
  const char* created[] = {"2024-02-01T12:00:00Z", "2024-02-01T11:00:00Z", "2024-02-01T10:00:00Z"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject row = listed[i].toObject();
    EXPECT_EQ(row.keys(), (QStringList{"created", "duration", "favourite", "file", "id"}));
    EXPECT_EQ(row["created"].toString().toStdString(), created[i]);
    EXPECT_TRUE(row["duration"].isDouble());
    EXPECT_NEAR(row["duration"].toDouble(), 0.1, 0.05);  // 3 frames at 30 fps
    EXPECT_EQ(row["favourite"], QJsonValue(false));
    if (i == 1) {
      EXPECT_TRUE(row["file"].isNull());
    } else {
      EXPECT_EQ(row["file"].toString().toStdString(), file(i).string());
    }
  }
  // The ids are short, distinct, the first column of the listing, and stable.
  EXPECT_EQ(idsOf(listed), idsOf(rows));
  const Result text = list();
  ASSERT_EQ(text.exitCode, 0) << text.err;
  std::stringstream lines(text.out);
  for (int i = 0; i < 3; ++i) {
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with(id(i) + "  ")) << line;
    EXPECT_LE(id(i).size(), 12u);
    EXPECT_TRUE(line.ends_with(i == 1 ? "(file missing)" : file(i).string())) << line;
  }
  EXPECT_NE(id(0), id(1));
}

// Setting the favourite, by id or by file, is seen in the listing, and asking
// for the state a video already has changes nothing.
TEST_F(LibraryCommandTest, FavouritesRoundTripIdempotently) {
  struct Step {
    QStringList arguments;
    const char* prints;
    std::vector<int> favourites;  // newest first
  };
  const Step steps[] = {
      {{"favourite", qid(1)}, " favourite", {1}},
      {{"favourite", qid(1)}, " favourite", {1}},
      {{"favourite", QString::fromStdString(file(2).string())}, " favourite", {1, 2}},
      {{"favourite", "--off", qid(1)}, " not favourite", {2}},
      {{"favourite", qid(1), "--off"}, " not favourite", {2}},
      {{"favourite", "--off", QString::fromStdString((libraryFolder() / ".." / "Tempello" / kNames[0]).string())},
       " not favourite",
       {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.arguments.join(" ").toStdString());
    const Result result = library(step.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(step.prints), std::string::npos) << result.out;
    std::vector<std::string> expected;
    for (int i : step.favourites) expected.push_back(id(i));
    EXPECT_EQ(idsOf(listJson({"--favourites"})), expected);
    EXPECT_EQ(listJson().size(), 3);
  }
}

// Deleting resolves every argument first: one that names no video, a refused
// confirmation or a bad flag deletes nothing.
TEST_F(LibraryCommandTest, DeleteRemovesOnlyWhenEveryArgumentNamesAVideoAndItIsConfirmed) {
  fs::create_directories(outside());
  fs::copy_file(file(0), outside() / kNames[2]);
  struct Case {
    const char* name;
    QStringList arguments;
    QByteArray input;
    int exitCode;
    const char* says;
    std::vector<int> remaining;  // newest first
  };
  const QString outsideCopy = QString::fromStdString((outside() / kNames[2]).string());
  const Case cases[] = {
      {"an unknown id among valid ones", {"delete", qid(0), "nosuchvideo", qid(2), "--yes"}, {}, 2,
       "'nosuchvideo' is neither the id nor the file", {0, 1, 2}},
      {"a copy outside the library", {"delete", outsideCopy, "--yes"}, {}, 2, "is neither the id nor the file",
       {0, 1, 2}},
      {"standard input is no terminal, answering n", {"delete", qid(0)}, "n\n", 2, "add --yes", {0, 1, 2}},
      {"standard input is no terminal, answering y", {"delete", qid(0)}, "y\n", 2, "add --yes", {0, 1, 2}},
      {"a bad flag", {"delete", qid(0), "--force"}, {}, 2, "tempello library: unknown option '--force'", {0, 1, 2}},
      {"by id and by file", {"delete", "--yes", qid(0), QString::fromStdString(file(2).string())}, {}, 0,
       "Deleted 2 video(s).", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = library(c.arguments, c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE((result.out + result.err).find(c.says), std::string::npos) << result.out << result.err;
    std::vector<std::string> expected;
    for (int i : c.remaining) expected.push_back(id(i));
    EXPECT_EQ(idsOf(listJson()), expected);
    for (int i = 0; i < 3; ++i) {
      const bool kept = std::find(c.remaining.begin(), c.remaining.end(), i) != c.remaining.end();
      EXPECT_EQ(fs::exists(file(i)), kept) << file(i);
    }
  }
  EXPECT_TRUE(fs::exists(outside() / kNames[2]));
}

// On a terminal, delete asks first and deletes only on "y" or "yes".
TEST_F(LibraryCommandTest, DeleteOnATerminalAsksAndTakesOnlyYes) {
  struct Case {
    const char* typed;
    int exitCode;
    const char* says;
    bool deleted;
  };
  const Case cases[] = {{"n\n", 1, "Nothing deleted.", false},   {"\n", 1, "Nothing deleted.", false},
                        {"yess\n", 1, "Nothing deleted.", false}, {"\x04", 1, "Nothing deleted.", false},
                        {"Y\n", 0, "Deleted 1 video(s).", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int remaining = listJson().size();
    const Result result = libraryOnTerminal({"delete", id(0)}, c.typed);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_NE(result.out.find("Delete 1 video(s)? [y/N] "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(id(0) + "  " + file(0).string()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    EXPECT_EQ(listJson().size(), c.deleted ? remaining - 1 : remaining);
    EXPECT_EQ(fs::exists(file(0)), !c.deleted);
  }
}

TEST_F(LibraryCommandTest, ExportCopiesExactlyAndNeverOverwrites) {
  fs::create_directories(outside());
  const std::string folder = outside().string();
  for (const char* written : {"HV_01_02_2024_12_00_00.MOV", "HV_01_02_2024_12_00_00 (2).MOV"}) {
    SCOPED_TRACE(written);
    const Result result = library({"export", qid(0), QString::fromStdString(folder)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, (outside() / written).string() + "\n");
    EXPECT_EQ(contentsOf(outside() / written), contentsOf(file(0)));
  }
  const Result both = library({"export", qid(1), QString::fromStdString(file(2).string()), QString::fromStdString(folder)});
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_EQ(both.out, (outside() / kNames[1]).string() + "\n" + (outside() / kNames[0]).string() + "\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside()), fs::directory_iterator()), 4);  // no temporary left
  EXPECT_EQ(listJson().size(), 3);
}

// A revoked library is neither read nor changed: every command refuses as a
// capture does, naming the command that gives access back.
TEST_F(LibraryCommandTest, WithoutAccessEveryCommandRefusesAndNamesTheGrantCommand) {
  fs::create_directories(outside());
  ASSERT_EQ(library({"favourite", qid(2)}).exitCode, 0);
  ASSERT_EQ(tempello({"permissions", "revoke", "library"}).exitCode, 0);
  const QStringList commands[] = {{"list"},
                                  {"list", "--json"},
                                  {"list", "--favourites"},
                                  {"favourite", qid(0)},
                                  {"favourite", "--off", qid(2)},
                                  {"delete", "--yes", qid(1)},
                                  {"export", qid(0), QString::fromStdString(outside().string())}};
  for (const QStringList& arguments : commands) {
    SCOPED_TRACE(arguments.join(" ").toStdString());
    const Result refused = library(arguments);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tempello library: Tempello has no access to the video library (denied). To allow it, "
                           "run: tempello permissions grant library\n");
  }
  EXPECT_TRUE(fs::is_empty(outside()));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(file(i))) << file(i);

  ASSERT_EQ(tempello({"permissions", "grant", "library"}).exitCode, 0);
  EXPECT_EQ(idsOf(listJson()), (std::vector<std::string>{id(0), id(1), id(2)}));
  EXPECT_EQ(idsOf(listJson({"--favourites"})), std::vector<std::string>{id(2)});
}

TEST_F(LibraryCommandTest, ExportRefusesAFolderItCannotUseAndUnknownVideos) {
  fs::create_directories(outside());
  std::ofstream(root() / "a-file") << "not a folder";
  struct Case {
    QStringList arguments;
    const char* says;
  };
  const Case cases[] = {
      {{"export", qid(0), QString::fromStdString((root() / "missing").string())}, "no such folder"},
      {{"export", qid(0), QString::fromStdString((root() / "a-file").string())}, "it is not a folder"},
      {{"export", qid(0), "nosuchvideo", QString::fromStdString(outside().string())}, "'nosuchvideo'"},
      {{"export", QString::fromStdString(outside().string())}, "export needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Result result = library(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(root() / "missing"));
  EXPECT_EQ(contentsOf(root() / "a-file"), "not a folder");
  EXPECT_TRUE(fs::is_empty(outside()));
}

TEST(LibraryShortIds, AreShortDistinctAndTypable) {
  struct Case {
    const char* name;
    std::vector<QString> identifiers;
    std::vector<std::string> ids;
  };
  const QString uuid = "3f2a9c1e-77b0-4d2a-9e55-0c1d2e3f4a5b";
  const Case cases[] = {
      {"a UUID gives its first 8 characters", {uuid}, {"3f2a9c1e"}},
      {"look-alikes get as many more as tell them apart",
       {uuid, "3f2a9c1e-7000-4d2a-9e55-0c1d2e3f4a5b", "b1c2d3e4-0000-0000-0000-000000000000"},
       {"3f2a9c1e-77", "3f2a9c1e-70", "b1c2d3e4"}},
      {"a short typable identifier is its own id", {"take-7", uuid}, {"take-7", "3f2a9c1e"}},
      {"anything else is keyed by its SHA-1", {"a b"}, {"7dbde935"}},  // sha1("a b") = 7dbde935...
      {"the nearest look-alike counts wherever it is listed",
       {"aaaaaaaa-1111", "bbbbbbbb-0000", "aaaaaaab-0000", "aaaaaaaa-1122"},
       {"aaaaaaaa-111", "bbbbbbbb", "aaaaaaab", "aaaaaaaa-112"}},
      {"the same identifier twice has one id", {uuid, uuid}, {"3f2a9c1e", "3f2a9c1e"}},
      {"a key that starts another is given whole", {"abcdefghijklmn", "abcdefghijklm"},
       {"abcdefghijklmn", "abcdefghijklm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shortIds(c.identifiers), c.ids);
  }
}

}  // namespace
}  // namespace tempello::cli
