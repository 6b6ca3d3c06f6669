#pragma once

#include <QLocale>
#include <QStringList>

namespace tempello::shell {

// What installTranslations found for the locale.
struct InstalledTranslations {
  bool tempello = false;  // Tempello's own texts
  bool qt = false;        // Qt's: standard buttons, dialogs, shortcuts
};

// Installs the texts in the user's language: Tempello's catalogue from the
// first of `folders` that holds one for `locale`, and Qt's own from Qt's
// translations folder, so that a German screen has no English buttons. The
// translators belong to the application object. English needs neither.
InstalledTranslations installTranslations(const QLocale& locale, const QStringList& folders);

}  // namespace tempello::shell
