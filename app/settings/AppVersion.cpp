#include "app/settings/AppVersion.h"

namespace tempello::settings {

AppVersion AppVersion::current() {
  return {QStringLiteral(TEMPELLO_SHORT_VERSION), QStringLiteral(TEMPELLO_BUILD_NUMBER)};
}

QString AppVersion::text() const {
  if (shortVersion.isEmpty()) return QStringLiteral("-");
  if (buildNumber.isEmpty()) return shortVersion;
  return QStringLiteral("%1 (%2)").arg(shortVersion, buildNumber);
}

}  // namespace tempello::settings
