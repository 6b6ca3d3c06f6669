// `cmake --install` of the build into a folder of the test's own: the installed
// tree is complete, its desktop files pass the desktop's validators, and the
// installed program finds its kernel modules.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tempello {
namespace {

struct Finished {
  int exitCode;
  QString output;
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment =
                                                                  QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit) {
    return {-1, program + QStringLiteral(" did not end: ") + process.errorString()};
  }
  return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

class DesktopIntegrationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new QTemporaryDir();
    installed_ = run(QStringLiteral(CMAKE_COMMAND_PATH),
                     {QStringLiteral("--install"), QStringLiteral(TEMPELLO_BUILD_DIR), QStringLiteral("--prefix"), prefix_->path()});
  }
  static void TearDownTestSuite() { delete prefix_; }

  void SetUp() override { ASSERT_EQ(installed_.exitCode, 0) << installed_.output.toStdString(); }

  static QString installed(const QString& path) { return prefix_->filePath(path); }

  static inline QTemporaryDir* prefix_ = nullptr;
  static inline Finished installed_;
};

TEST_F(DesktopIntegrationTest, TheDesktopEntriesAndTheMetainfoPassTheirValidators) {
  for (const char* entry : {"share/applications/io.github.tempello.Tempello.desktop",
                            "share/applications/io.github.tempello.TempelloWidget.desktop"}) {
    const Finished validated = run(QStringLiteral("desktop-file-validate"), {installed(QString::fromLatin1(entry))});
    EXPECT_EQ(validated.exitCode, 0) << entry << ": " << validated.output.toStdString();
    EXPECT_FALSE(validated.output.contains(QStringLiteral("error"))) << validated.output.toStdString();
  }
  const Finished validated = run(QStringLiteral("appstreamcli"),
                            {QStringLiteral("validate"), QStringLiteral("--no-net"),
                             installed(QStringLiteral("share/metainfo/io.github.tempello.Tempello.metainfo.xml"))});
  EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
}

TEST_F(DesktopIntegrationTest, EveryFileIsInstalledWhereTheDesktopLooksForIt) {
  for (const char* path : {"bin/tempello-widget", "share/icons/hicolor/scalable/apps/io.github.tempello.Tempello.svg",
                           "share/icons/hicolor/scalable/apps/tempello_sf_icon.svg",
                           "share/dbus-1/services/io.github.tempello.Tempello.service"}) {
    EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(path))).isFile()) << path;
  }
  for (const int size : {48, 128, 256}) {
    QImageReader icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/io.github.tempello.Tempello.png").arg(size)));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
  }
  // The bus starts the program by its installed path.
  QFile service(installed(QStringLiteral("share/dbus-1/services/io.github.tempello.Tempello.service")));
  ASSERT_TRUE(service.open(QIODevice::ReadOnly));
  EXPECT_TRUE(service.readAll().contains("\nExec=/")) << "an absolute path";
}

TEST_F(DesktopIntegrationTest, TheInstalledProgramFindsItsKernelsAndTranslationsBesideIt) {
  const QFileInfo program(installed(QStringLiteral("bin/tempello")));
  ASSERT_TRUE(program.exists());
  const QDir folder = QFileInfo(program.canonicalFilePath()).dir();
  for (const char* file : {"HVLib.so", "default.so", "translations/tempello_de.qm"}) {
    EXPECT_TRUE(QFileInfo(folder.filePath(QString::fromLatin1(file))).isFile()) << file;
  }
  // A long exposure runs the stacking kernels of HVLib.so.
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TEMPELLO_HOME"), home.path());
  const Finished captured = run(program.filePath(),
                           {QStringLiteral("capture"), QStringLiteral("--frames"), QStringLiteral("2"), QStringLiteral("--exposure"),
                            QStringLiteral("0.5s"), QStringLiteral("--effect"), QStringLiteral("lightTrails")},
                           environment);
  EXPECT_EQ(captured.exitCode, 0) << captured.output.toStdString();
}

}  // namespace
}  // namespace tempello
