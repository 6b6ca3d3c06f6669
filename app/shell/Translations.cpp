#include "app/shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tempello::shell {

namespace {

// Loads the catalogue `name`_<language> from the first folder that has it.
bool install(const QLocale& locale, const QString& name, const QStringList& folders) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  for (const QString& folder : folders) {
    if (translator->load(locale, name, QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  delete translator;
  return false;
}

}  // namespace

InstalledTranslations installTranslations(const QLocale& locale, const QStringList& folders) {
  return {.tempello = install(locale, QStringLiteral("tempello"), folders),
          .qt = install(locale, QStringLiteral("qt"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)})};
}

}  // namespace tempello::shell
