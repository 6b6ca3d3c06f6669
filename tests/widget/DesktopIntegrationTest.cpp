// `cmake --install` of the build into a folder of the test's own: the installed
// tree is complete, its desktop files and manual pages pass their validators,
// and the installed program finds its kernel modules and its translations.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
  const QString metainfo = installed(QStringLiteral("share/metainfo/io.github.tempello.Tempello.metainfo.xml"));
  const Finished validated = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
  EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
  const Finished relaxed =
      run(QStringLiteral("appstream-util"), {QStringLiteral("validate-relax"), QStringLiteral("--nonet"), metainfo});
  EXPECT_EQ(relaxed.exitCode, 0) << relaxed.output.toStdString();
  // Software centres show the project's page and pictures of the program.
  QFile file(metainfo);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("<url type=\"homepage\">https://")) << text.toStdString();
  EXPECT_TRUE(text.contains("<screenshot type=\"default\">")) << text.toStdString();
}

TEST_F(DesktopIntegrationTest, TheManualPagesRenderWithoutAWarning) {
  for (const char* page : {"share/man/man1/tempello.1", "share/man/man1/tempello-widget.1"}) {
    const Finished rendered = run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"),
                                                           QStringLiteral("-Tutf8"), installed(QString::fromLatin1(page))});
    EXPECT_EQ(rendered.exitCode, 0) << page;
    EXPECT_EQ(rendered.output, QString()) << page;
  }
}

// The window manager matches the window to its entry: on X11 by its class, the
// program's name; on Wayland by its application id, the entry's name.
TEST_F(DesktopIntegrationTest, TheDesktopEntryNamesTheWindowsClassAndAsksForStartupNotification) {
  QFile entry(installed(QStringLiteral("share/applications/io.github.tempello.Tempello.desktop")));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = entry.readAll().split('\n');
  EXPECT_TRUE(lines.contains("StartupWMClass=" + QFileInfo(installed(QStringLiteral("bin/tempello"))).fileName().toUtf8()));
  EXPECT_TRUE(lines.contains("StartupNotify=true"));
}

TEST_F(DesktopIntegrationTest, EveryFileIsInstalledWhereTheDesktopLooksForIt) {
  for (const char* path : {"bin/tempello-widget", "share/icons/hicolor/scalable/apps/io.github.tempello.Tempello.svg",
                           "share/icons/hicolor/scalable/apps/tempello_sf_icon.svg",
                           "share/icons/hicolor/symbolic/apps/io.github.tempello.Tempello-symbolic.svg",
                           "share/dbus-1/services/io.github.tempello.Tempello.service", "share/man/man1/tempello.1",
                           "share/man/man1/tempello-widget.1", "share/bash-completion/completions/tempello",
                           "share/tempello/translations/tempello_de.qm"}) {
    EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(path))).isFile()) << path;
  }
  for (const int size : {48, 128, 256}) {
    QImageReader icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/io.github.tempello.Tempello.png").arg(size)));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
  }
  // The bus starts the program by its path under the prefix it was installed to.
  QFile service(installed(QStringLiteral("share/dbus-1/services/io.github.tempello.Tempello.service")));
  ASSERT_TRUE(service.open(QIODevice::ReadOnly));
  const QByteArray program = installed(QStringLiteral("bin/tempello")).toUtf8();
  EXPECT_TRUE(service.readAll().split('\n').contains("Exec=" + program)) << program.toStdString();
}

TEST_F(DesktopIntegrationTest, TheInstalledProgramFindsItsKernelsBesideIt) {
  const QFileInfo program(installed(QStringLiteral("bin/tempello")));
  ASSERT_TRUE(program.exists());
  const QDir folder = QFileInfo(program.canonicalFilePath()).dir();
  for (const char* file : {"HVLib.so", "default.so"}) {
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

// The sign-in page, pictured twice in English and once in German: it reads
// differently only when the program found its German translation (in the
// build, beside it; installed, in share/tempello/translations).
TEST_F(DesktopIntegrationTest, TheBuildsAndTheInstalledProgramFindTheirTranslations) {
  for (const QString& program : {QStringLiteral(TEMPELLO_BUILD_DIR "/bin/tempello"), installed(QStringLiteral("bin/tempello"))}) {
    SCOPED_TRACE(program.toStdString());
    std::vector<QImage> pictures;
    for (const char* language : {"C", "C", "de_DE.UTF-8"}) {
      QTemporaryDir home;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("TEMPELLO_HOME"), home.path());
      environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(language));
      environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language).left(2));
      const QString picture = home.filePath(QStringLiteral("account.png"));
      const Finished shot = run(program, {QStringLiteral("--open"), QStringLiteral("account"), QStringLiteral("--camera"),
                                          QStringLiteral("sim"), QStringLiteral("--screenshot"), picture},
                                environment);
      ASSERT_EQ(shot.exitCode, 0) << shot.output.toStdString();
      pictures.emplace_back(picture);
      ASSERT_FALSE(pictures.back().isNull());
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "the page is pictured the same each time";
    EXPECT_NE(pictures[0], pictures[2]) << "the German picture reads as the English one";
  }
}

}  // namespace
}  // namespace tempello
