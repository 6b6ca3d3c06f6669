// The launch control's fixed texts, and the files that carry them to a shell.
#include "app/shell/SingleInstance.h"
#include "widget/OpenApplication.h"
#include "widget/TempelloWidgetControl.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace tempello::widget {
namespace {

// The [Desktop Entry] group of a desktop entry (or [D-BUS Service] of a service file).
QMap<QString, QString> groupOf(const QString& file, const QString& group) {
  QMap<QString, QString> keys;
  QFile entry(file);
  if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  QTextStream lines(&entry);
  QString current;
  while (!lines.atEnd()) {
    const QString line = lines.readLine();
    if (line.startsWith('[')) current = line;
    const qsizetype equals = line.indexOf('=');
    if (current == '[' + group + ']' && equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
  }
  return keys;
}

QString dataFile(const char* name) { return QStringLiteral(TEMPELLO_SOURCE_DIR "/data/") + QString::fromLatin1(name); }

TEST(WidgetControlTest, TheControlsTextsAreExactlyTheseLiterals) {
  const struct {
    const char* what;
    std::string_view value;
    std::string_view expected;
  } cases[] = {
      {"display name", kTempelloWidgetControl.displayName, "Open Tempello"},
      {"description", kTempelloWidgetControl.description, "This control opens Tempello"},
      {"label title", kTempelloWidgetControl.labelTitle, "Open Tempello"},
      {"image", kTempelloWidgetControl.image, "tempello_sf_icon"},
      {"intent title", kOpenIntentTitle, "Open Tempello"},
      {"kind", kTempelloWidgetControl.kind, "io.tempello.Tempello.TempelloWidget"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST(WidgetControlTest, TheKindIsAReverseDomainNameOf35CharactersEndingInTempelloWidget) {
  const QString kind = QString::fromUtf8(kTempelloWidgetControl.kind.data(), kTempelloWidgetControl.kind.size());
  EXPECT_EQ(kind.size(), 35);
  EXPECT_TRUE(kind.endsWith(QStringLiteral(".Tempello.TempelloWidget"))) << kind.toStdString();
  // Components of letters and digits, the domain's in lower case.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z][a-z0-9]*)+\\.Tempello\\.TempelloWidget$"))
                  .match(kind)
                  .hasMatch())
      << kind.toStdString();
}

TEST(WidgetControlTest, TheControlsDesktopEntryCarriesTheSameTexts) {
  const auto entry = groupOf(dataFile("io.github.tempello.TempelloWidget.desktop"), QStringLiteral("Desktop Entry"));
  const auto text = [](std::string_view value) { return QString::fromUtf8(value.data(), value.size()); };
  EXPECT_EQ(entry.value(QStringLiteral("Name")), text(kTempelloWidgetControl.displayName));
  EXPECT_EQ(entry.value(QStringLiteral("Comment")), text(kTempelloWidgetControl.description));
  EXPECT_EQ(entry.value(QStringLiteral("Icon")), text(kTempelloWidgetControl.image));
  EXPECT_EQ(entry.value(QStringLiteral("X-Tempello-Kind")), text(kTempelloWidgetControl.kind));
  EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("tempello-widget"));
  EXPECT_TRUE(QFile::exists(dataFile("icons/tempello_sf_icon.svg")));
}

TEST(WidgetControlTest, TheControlTheDesktopAndTheBusAllNameTheApplicationsAddress) {
  const QString busName = QString::fromLatin1(shell::SingleInstance::kBusName);
  EXPECT_EQ(QString::fromLatin1(kApplicationBusName), busName);
  EXPECT_EQ(QString::fromLatin1(kApplicationObjectPath), QString::fromLatin1(shell::SingleInstance::kObjectPath));
  EXPECT_EQ(QString::fromLatin1(kApplicationInterface), QString::fromLatin1(shell::SingleInstance::kInterface));
  // A D-Bus activatable entry is found by its file name, which must be the bus name.
  const auto app = groupOf(dataFile("io.github.tempello.Tempello.desktop"), QStringLiteral("Desktop Entry"));
  EXPECT_EQ(app.value(QStringLiteral("DBusActivatable")), QStringLiteral("true"));
  EXPECT_EQ(app.value(QStringLiteral("Icon")), busName);
  EXPECT_EQ(groupOf(dataFile("io.github.tempello.Tempello.service.in"), QStringLiteral("D-BUS Service")).value(QStringLiteral("Name")),
            busName);
}

}  // namespace
}  // namespace tempello::widget
