// `tempello [--window WxH] [--screenshot FILE]`, run as a user runs it.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tempello::cli {
namespace {

class AppCommandTest : public ::testing::Test {
 protected:
  struct Result {
    int exitCode;
    std::string err;
  };

  Result run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMPELLO_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(TEMPELLO_BIN_DIR "/tempello", arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardError().toStdString()};
  }

  QTemporaryDir home;
};

TEST_F(AppCommandTest, AWindowSizeOutsideTheLimitsIsRefusedWithStatusTwo) {
  for (const char* size : {"393", "393x", "x852", "0x852", "319x852", "393x2561", "-393x852", "393x852x2", "wide"}) {
    const Result result = run({"--window", size, "--screenshot", home.filePath("never.png")});
    EXPECT_EQ(result.exitCode, 2) << size;
    EXPECT_NE(result.err.find("--window takes WIDTHxHEIGHT"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\nTry 'tempello --help' for more information.\n"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(QFile::exists(home.filePath("never.png")));
}

TEST_F(AppCommandTest, AScreenshotOfALandscapeWindowShowsTheShutterUnderACentredPreview) {
  const QString file = home.filePath("landscape.png");
  const Result result = run({"--window", "800x800", "--screenshot", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage picture(file);
  ASSERT_EQ(picture.size(), QSize(800, 800));
  const QColor background(26, 26, 29);
  // The 4:3 preview gives way to the bars: 634 points tall from under the top
  // bar, 475.5 wide in the middle, the screen's colour on either side of it.
  EXPECT_EQ(picture.pixelColor(100, 300), background);
  EXPECT_EQ(picture.pixelColor(700, 300), background);
  EXPECT_NE(picture.pixelColor(400, 300), background);
  // The shutter, 44 points across, centred 26 points above the bottom bar's end
  // (24 points above the window's bottom): white.
  EXPECT_EQ(picture.pixelColor(400, 750), QColor(Qt::white));
}

TEST_F(AppCommandTest, OpenNamesAPartOfTheCameraScreenOrIsRefused) {
  const Result refused = run({"--open", "gallery-of-everything", "--screenshot", home.filePath("never.png")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--open takes one of timelapse, iso, ss, ev, mf, wb"), std::string::npos) << refused.err;
  EXPECT_FALSE(QFile::exists(home.filePath("never.png")));

  const Result badAid = run({"--aids", "histogram,sparkles", "--screenshot", home.filePath("never.png")});
  EXPECT_EQ(badAid.exitCode, 2);
  EXPECT_NE(badAid.err.find("--aids takes a comma-separated list of histogram, peaking, stripes, level, grid"),
            std::string::npos)
      << badAid.err;

  const QString file = home.filePath("iso.png");
  const Result result = run({"--open", "iso", "--screenshot", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage picture(file);
  ASSERT_EQ(picture.size(), QSize(393, 852));
  // The wheel stands on the menu bar (its top at 564), 45 points tall, with its
  // accent centre mark in the middle of the window; the ISO cell is marked.
  EXPECT_EQ(picture.pixelColor(196, 541), QColor(74, 248, 189));
  const QColor menuBar(26, 26, 29);
  EXPECT_EQ(picture.pixelColor(388, 570), menuBar);
  EXPECT_NE(picture.pixelColor(5, 570), menuBar) << "the ISO cell is shaded";
}

TEST_F(AppCommandTest, ASceneFileThatIsANamedPipeOrADeviceIsRefusedWithStatusTwo) {
  // Opened, the pipe would wait for a writer and the run would never end.
  const QString pipe = home.filePath("scene.fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& scene : {pipe, QStringLiteral("/dev/null")}) {
    const Result result = run({"--camera", "sim:" + scene, "--screenshot", home.filePath("never.png")});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("cannot replay " + scene.toStdString() + " as the scene video: it is a"),
              std::string::npos)
        << result.err;
  }
  EXPECT_FALSE(QFile::exists(home.filePath("never.png")));
}

}  // namespace
}  // namespace tempello::cli
