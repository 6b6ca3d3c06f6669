// The German translation the build compiles beside the program answers tr() as
// the classes ask: under their namespace-qualified names; Qt's own texts come
// in German with it.
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/TopBar.h"
#include "app/gallery/VideoCollectionCell.h"
#include "app/shell/Translations.h"
#include "platform/system/ShareDialog.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace tempello {
namespace {

TEST(TranslationTest, TheGermanTranslationAnswersTheClassesOwnContexts) {
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(TEMPELLO_BIN_DIR "/translations/tempello_de.qm")));
  const struct {
    const char* context;
    const char* english;
    const char* german;
  } cases[] = {
      {gallery::TopBar::staticMetaObject.className(), "Select", "Auswählen"},
      {gallery::TopBar::staticMetaObject.className(), "Camera", "Kamera"},
      {gallery::VideoCollectionCell::staticMetaObject.className(), "Cannot play", "Nicht abspielbar"},
      {system::ShareDialog::staticMetaObject.className(), "Show in Folder", "Im Ordner zeigen"},
  };
  for (const auto& c : cases) EXPECT_EQ(german.translate(c.context, c.english), QString::fromUtf8(c.german)) << c.context;
  // The plural form for 3 (tr() puts the number in for %n).
  EXPECT_EQ(german.translate(gallery::GalleryViewController::staticMetaObject.className(), "Delete %n videos?", nullptr, 3),
            QStringLiteral("%n Videos löschen?"));
}

// Installed for German, both catalogues answer: Tempello's and Qt's (the
// standard buttons); for English there is nothing to install.
TEST(TranslationTest, GermanInstallsTempellosAndQtsOwnTexts) {
  const QStringList folders = {QStringLiteral("/nonexistent"), QStringLiteral(TEMPELLO_BIN_DIR "/translations")};
  const shell::InstalledTranslations english = shell::installTranslations(QLocale(QLocale::English), folders);
  EXPECT_FALSE(english.tempello);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

  const shell::InstalledTranslations german =
      shell::installTranslations(QLocale(QLocale::German, QLocale::Germany), folders);
  EXPECT_TRUE(german.tempello);
  EXPECT_TRUE(german.qt);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  EXPECT_EQ(QCoreApplication::translate(gallery::TopBar::staticMetaObject.className(), "Select"),
            QString::fromUtf8("Auswählen"));
  for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace
}  // namespace tempello
