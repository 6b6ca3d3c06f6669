#include "app/settings/FeedbackMail.h"

namespace tempello::settings {

namespace {

QString field(const char* name, const QString& value) {
  return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QUrl feedbackMail(const QString& mailbox, const QString& systemName, const AppVersion& version) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(mailbox, QUrl::DecodedMode);
  url.setQuery(field("subject", QStringLiteral("Feedback - Tempello app")) + QLatin1Char('&') +
                   field("body", systemName + QStringLiteral("\nTempello version: ") + version.text()),
               QUrl::StrictMode);
  return url;
}

}  // namespace tempello::settings
