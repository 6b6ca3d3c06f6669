#include "app/settings/Links.h"

#include "platform/base/Log.h"
#include "platform/defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tempello::settings {

namespace {

struct LinkPreference {
  const char* key;
  const char* fallback;
};

QUrl webAddress(const UserDefaults& defaults, LinkPreference preference) {
  const QString stored = defaults.stringForKey(preference.key);
  if (stored.isEmpty()) return QUrl(QString::fromLatin1(preference.fallback));
  const QUrl url(stored, QUrl::StrictMode);
  const bool isWeb = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
  if (isWeb && !url.host().isEmpty()) return url;
  logLine(QStringLiteral("Settings: %1 is not a web address; using %2").arg(preference.key, preference.fallback).toStdString());
  return QUrl(QString::fromLatin1(preference.fallback));
}

QString mailbox(const UserDefaults& defaults, LinkPreference preference) {
  static const QRegularExpression plainAddress(QStringLiteral(R"(^[A-Za-z0-9._+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)"));
  const QString stored = defaults.stringForKey(preference.key);
  if (stored.isEmpty()) return QString::fromLatin1(preference.fallback);
  if (plainAddress.match(stored).hasMatch()) return stored;
  logLine(QStringLiteral("Settings: %1 is not a mail address; using %2").arg(preference.key, preference.fallback).toStdString());
  return QString::fromLatin1(preference.fallback);
}

}  // namespace

// The defaults are neutral addresses until the maker's own are configured;
// the terms of use are the program's real licence.
Links Links::load(const UserDefaults& defaults) {
  const auto web = [&defaults](const char* key, const char* fallback) { return webAddress(defaults, {key, fallback}); };
  Links links;
  links.otherApps = {{
      {QStringLiteral("Star Trails"), QT_TRANSLATE_NOOP("tempello::settings::HVSettingsMainViewController",
                                                        "Hours of night sky in one picture"),
       QStringLiteral("app.startrails"), web("links/otherApp1", "https://store.example.org/apps/star-trails")},
      {QStringLiteral("Night Shutter"), QT_TRANSLATE_NOOP("tempello::settings::HVSettingsMainViewController",
                                                          "Long exposures without a tripod"),
       QStringLiteral("app.nightshutter"), web("links/otherApp2", "https://store.example.org/apps/night-shutter")},
      {QStringLiteral("Light Painter"), QT_TRANSLATE_NOOP("tempello::settings::HVSettingsMainViewController",
                                                          "Draw with light in the dark"),
       QStringLiteral("app.lightpainter"), web("links/otherApp3", "https://store.example.org/apps/light-painter")},
      {QStringLiteral("Slow Water"), QT_TRANSLATE_NOOP("tempello::settings::HVSettingsMainViewController",
                                                       "Silky rivers, seas and waterfalls"),
       QStringLiteral("app.slowwater"), web("links/otherApp4", "https://store.example.org/apps/slow-water")},
  }};
  links.reviewPage = web("links/review", "https://store.example.org/apps/tempello/reviews");
  links.communityPage = web("links/community", "https://community.example.org/tempello");
  links.webStore = web("links/webStore", "https://store.example.org/");
  links.helpPage = web("links/help", "https://tempello.example.org/faq");
  links.tutorialPage = web("links/tutorial", "https://tempello.example.org/tutorial");
  links.privacyPolicy = web("links/privacy", "https://tempello.example.org/privacy");
  links.termsOfUse = web("links/terms", "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html");
  links.productPage = web("links/product", "https://store.example.org/tempello-guide");
  links.socialPages = {{
      {QStringLiteral("Facebook"), QStringLiteral("social.facebook"), web("links/facebook", "https://facebook.example.org/tempello")},
      {QStringLiteral("Instagram"), QStringLiteral("social.instagram"), web("links/instagram", "https://instagram.example.org/tempello")},
      {QStringLiteral("Twitter"), QStringLiteral("social.twitter"), web("links/twitter", "https://twitter.example.org/tempello")},
      {QStringLiteral("YouTube"), QStringLiteral("social.youtube"), web("links/youtube", "https://youtube.example.org/tempello")},
  }};
  links.supportMailbox = mailbox(defaults, {"links/supportMailbox", "support@tempello.example.org"});
  return links;
}

}  // namespace tempello::settings
