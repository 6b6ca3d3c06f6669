// `tempello permissions`, and what the capture command does with the answers,
// run as a user runs them.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace tempello::cli {
namespace {

namespace fs = std::filesystem;

class PermissionsCommandTest : public ::testing::Test {
 protected:
  struct Result {
    int exitCode;
    std::string out;
    std::string err;
  };

  // Runs tempello with its own TEMPELLO_HOME.
  Result run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  std::string statuses() { return run({"permissions"}).out; }

  std::size_t videosInLibrary() const {
    const fs::path folder = fs::path(home.path().toStdString()) / "Videos" / "Tempello";
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  QTemporaryDir home;
};

TEST_F(PermissionsCommandTest, ShowsBothInWordsAndGrantsOrRevokesOneOrBoth) {
  EXPECT_EQ(statuses(), "camera: not determined\nlibrary: not determined\n");

  const Result granted = run({"permissions", "grant", "camera"});
  EXPECT_EQ(granted.exitCode, 0) << granted.err;
  EXPECT_EQ(granted.out, "camera: authorised\nlibrary: not determined\n");

  EXPECT_EQ(run({"permissions", "revoke"}).exitCode, 0);
  EXPECT_EQ(statuses(), "camera: denied\nlibrary: denied\n");
  EXPECT_EQ(run({"permissions", "grant", "library"}).exitCode, 0);
  EXPECT_EQ(statuses(), "camera: denied\nlibrary: authorised\n");
  EXPECT_EQ(run({"permissions", "grant"}).exitCode, 0);
  EXPECT_EQ(statuses(), "camera: authorised\nlibrary: authorised\n");
}

TEST_F(PermissionsCommandTest, BadArgumentsExitTwoWithAHintAndChangeNothing) {
  const QStringList cases[] = {
      {"permissions", "allow"},
      {"permissions", "camera"},
      {"permissions", "grant", "lens"},
      {"permissions", "grant", "Camera"},
      {"permissions", "revoke", "camera", "library"},
      {"permissions", "grant", ""},
  };
  for (const QStringList& arguments : cases) {
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_NE(result.err.find("\nTry 'tempello permissions --help' for more information.\n"), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  EXPECT_EQ(statuses(), "camera: not determined\nlibrary: not determined\n");
}

// Running a capture is consent only where nothing is decided: a revoked
// permission stops it at once with the exact command that gives access back.
TEST_F(PermissionsCommandTest, ACaptureWithoutAccessNamesTheCommandThatGrantsIt) {
  for (const char* permission : {"library", "camera"}) {
    SCOPED_TRACE(permission);
    ASSERT_EQ(run({"permissions", "revoke", permission}).exitCode, 0);
    const Result refused = run({"capture", "--frames", "2"});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(std::string("tempello permissions grant ") + permission), std::string::npos)
        << refused.err;
    EXPECT_EQ(videosInLibrary(), 0u);

    ASSERT_EQ(run({"permissions", "grant", permission}).exitCode, 0);
    const Result recorded = run({"capture", "--frames", "2"});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(videosInLibrary(), 1u);
    fs::remove_all(fs::path(home.path().toStdString()) / "Videos" / "Tempello");
  }
}

}  // namespace
}  // namespace tempello::cli
