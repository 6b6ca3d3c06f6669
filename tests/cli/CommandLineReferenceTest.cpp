// The manual page, each command's --help and the bash completion name every
// command and flag the program's parsers take, and offer no other flag.
#include "app/shell/CameraApp.h"
#include "cli/CommandLine.h"
#include "tests/support/FileContents.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tempello::cli {
namespace {

QStringList wordsOf(const std::string& command) {
  return QString::fromStdString(command).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Whether `text` holds `word` with no letter, digit or dash joined to either side.
bool mentions(const QString& text, const std::string& word) {
  const QString pattern = QStringLiteral("(^|[^A-Za-z0-9-])%1($|[^A-Za-z0-9-])")
                              .arg(QRegularExpression::escape(QString::fromStdString(word)));
  return text.contains(QRegularExpression(pattern));
}

// The manual page's text as it reads: roff's dashes and font changes taken out.
QString manualPageText() {
  QString page = QString::fromStdString(testing::contentsOf(TEMPELLO_MANUAL_PAGE));
  page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  page.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
  page.remove(QStringLiteral("\\&"));
  return page;
}

TEST(CommandLineReferenceTest, TheManualPageNamesEveryCommandAndFlag) {
  const QString page = manualPageText();
  ASSERT_FALSE(page.isEmpty());
  for (const CommandFlags& command : commandLine()) {
    for (const QString& word : wordsOf(command.command)) {
      EXPECT_TRUE(mentions(page, word.toStdString())) << word.toStdString();
    }
    for (const std::string& flag : command.flags) EXPECT_TRUE(mentions(page, flag)) << command.command << " " << flag;
  }
}

TEST(CommandLineReferenceTest, EachCommandsHelpNamesEveryFlagItTakes) {
  for (const CommandFlags& command : commandLine()) {
    SCOPED_TRACE("tempello " + command.command);
    QProcess process;
    process.start(TEMPELLO_BIN_DIR "/tempello", wordsOf(command.command) << QStringLiteral("--help"));
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(help.startsWith(QStringLiteral("usage: tempello"))) << help.toStdString();
    for (const std::string& flag : command.flags) EXPECT_TRUE(mentions(help, flag)) << flag;
  }
}

class CompletionTest : public ::testing::Test {
 protected:
  // What the completion offers for the command line `words`, the last one
  // being completed, sorted.
  static std::vector<std::string> offered(const QStringList& words) {
    QStringList quoted;
    for (const QString& word : words) quoted << QStringLiteral("'%1'").arg(word);
    const QString script = QStringLiteral(
                               "source '" TEMPELLO_SOURCE_DIR "/data/completion/tempello.bash'\n"
                               "COMP_WORDS=(%1); COMP_CWORD=%2; _tempello\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(quoted.join(QLatin1Char(' ')))
                               .arg(words.size() - 1);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    EXPECT_TRUE(bash.waitForFinished(30'000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    std::vector<std::string> lines;
    for (const QString& line : QString::fromLocal8Bit(bash.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CompletionTest, OffersEachCommandsFlagsAndNoOthers) {
  for (const CommandFlags& command : commandLine()) {
    SCOPED_TRACE("tempello " + command.command);
    EXPECT_EQ(offered(QStringList{QStringLiteral("tempello")} << wordsOf(command.command) << QStringLiteral("-")),
              sorted(command.flags));
  }
}

TEST_F(CompletionTest, OffersTheCommandsAndTheValuesTheParsersTake) {
  EXPECT_EQ(offered({QStringLiteral("tempello"), QString()}), sorted(commandWords()));
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("--open"), QString()}), sorted(openableScreens()));
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("--aids"), QString()}), sorted(viewfinderAids()));
  // The next name of a comma-separated list.
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("--aids"), QStringLiteral("grid,pe")}),
            std::vector<std::string>{"grid,peaking"});
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("capture"), QStringLiteral("--lens"), QStringLiteral("u")}),
            std::vector<std::string>{"ultraWide"});
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("library"), QString()}),
            (std::vector<std::string>{"delete", "export", "favourite", "list"}));
  EXPECT_EQ(offered({QStringLiteral("tempello"), QStringLiteral("permissions"), QStringLiteral("grant"), QString()}),
            (std::vector<std::string>{"camera", "library"}));
}

}  // namespace
}  // namespace tempello::cli
