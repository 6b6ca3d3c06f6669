// The German translation the build compiles beside the program answers tr() as
// the classes ask: under their namespace-qualified names.
#include "app/gallery/GalleryViewController.h"
#include "app/gallery/TopBar.h"
#include "app/gallery/VideoCollectionCell.h"
#include "platform/system/ShareDialog.h"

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

}  // namespace
}  // namespace tempello
