// --version, --help and a command line the program cannot take, run as a user runs them.
#include "cli/Version.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tempello::cli {
namespace {

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

Result run(const QStringList& arguments) {
  QTemporaryDir home;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TEMPELLO_HOME"), home.path());
  process.setProcessEnvironment(environment);
  process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
  EXPECT_TRUE(process.waitForFinished(60'000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(UsageTest, VersionPrintsTheProgramsNameAndVersion) {
  EXPECT_TRUE(versionLine().starts_with("tempello " TEMPELLO_PROJECT_VERSION)) << versionLine();
  for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"-V"}, QStringList{"--camera", "sim", "-V"}}) {
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, versionLine() + "\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(UsageTest, HelpPrintsTheUsageOfWhatItFollows) {
  const struct {
    QStringList arguments;
    const char* startsWith;
    std::vector<const char*> names;
  } cases[] = {
      {{"--help"}, "usage: tempello [--camera", {"--open NAME", "--aids LIST", "tempello capture", "tempello cameras", "--version"}},
      {{"-h"}, "usage: tempello [--camera", {"tempello library list"}},
      {{"--camera", "sim", "--help"}, "usage: tempello [--camera", {"Opens the camera screen.", "--open NAME"}},
      {{"cameras", "--help"}, "usage: tempello cameras\n", {"Lists the cameras"}},
      {{"capture", "--frames", "60", "--help"}, "usage: tempello capture", {"--frames N"}},
      {{"library", "export", "--help"}, "usage: tempello library list", {"export"}},
      {{"account", "delete", "--help"}, "usage: tempello account sign-in", {"--no-browser"}},
      {{"permissions", "grant", "--help"}, "usage: tempello permissions", {"grant|revoke"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with(c.startsWith)) << result.out;
    for (const char* name : c.names) EXPECT_NE(result.out.find(name), std::string::npos) << name;
  }
}

// One line says what is wrong, guessing the flag meant when there is a likely
// one; a second says where the help is. Nothing else is printed.
TEST(UsageTest, AWrongWordIsSaidInOneLineWithAHint) {
  const struct {
    QStringList arguments;
    const char* err;
  } cases[] = {
      {{"capture", "--fames", "60"},
       "tempello capture: unknown option '--fames'; did you mean --frames?\n"
       "Try 'tempello capture --help' for more information.\n"},
      {{"--windwo", "400x800"},
       "tempello: unknown option '--windwo'; did you mean --window?\nTry 'tempello --help' for more information.\n"},
      {{"--camera", "sim", "--fullscreen"}, "tempello: unknown option '--fullscreen'\nTry 'tempello --help' for more information.\n"},
      {{"captrue"}, "tempello: unknown command 'captrue'; did you mean capture?\nTry 'tempello --help' for more information.\n"},
      {{"library", "list", "--jsno"},
       "tempello library: unknown option '--jsno'; did you mean --json?\n"
       "Try 'tempello library --help' for more information.\n"},
      {{"library", "lsit"},
       "tempello library: unknown command 'lsit'; did you mean list?\nTry 'tempello library --help' for more information.\n"},
      {{"permissions", "grant", "Camera"},
       "tempello permissions: unknown permission 'Camera'; did you mean camera?\n"
       "Try 'tempello permissions --help' for more information.\n"},
      {{"cameras", "--all"}, "tempello cameras: unknown option '--all'\nTry 'tempello cameras --help' for more information.\n"},
      {{"account", "sign-in", "--yes"},
       "tempello account: unknown option '--yes'\nTry 'tempello account --help' for more information.\n"},
      {{"capture", "--dry-run=yes"},
       "tempello capture: --dry-run takes no value\nTry 'tempello capture --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace tempello::cli
