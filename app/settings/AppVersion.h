#pragma once

#include <QString>

namespace tempello::settings {

// The program's version as the settings footer and the feedback mail show it:
// the short version ("0.1.0") and, in builds that have one, the build number.
struct AppVersion {
  QString shortVersion;  // empty when unknown
  QString buildNumber;   // empty when the build has none

  // This build's: the project version, and TEMPELLO_BUILD_NUMBER when it was set at configure time.
  static AppVersion current();

  // "2.1 (7)", "2.1" without a build number, "-" without a short version.
  QString text() const;
};

}  // namespace tempello::settings
