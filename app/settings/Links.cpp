#include "app/settings/Links.h"

#include "platform/base/Log.h"
#include "platform/defaults/UserDefaults.h"

#include <QRegularExpression>

namespace tempello::settings {

namespace {

constexpr int kOtherAppCount = 4;

// The web address under `key`; empty when none is set or the value is not one.
QUrl webAddress(const UserDefaults& defaults, const QString& key) {
  const QString stored = defaults.stringForKey(key.toLatin1().constData());
  if (stored.isEmpty()) return {};
  const QUrl url(stored, QUrl::StrictMode);
  const bool isWeb = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
  if (isWeb && !url.host().isEmpty()) return url;
  logLine(QStringLiteral("Settings: %1 is not a web address; it is left out").arg(key).toStdString());
  return {};
}

QString mailbox(const UserDefaults& defaults, const char* key) {
  static const QRegularExpression plainAddress(QStringLiteral(R"(^[A-Za-z0-9._+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)"));
  const QString stored = defaults.stringForKey(key);
  if (stored.isEmpty() || plainAddress.match(stored).hasMatch()) return stored;
  logLine(QStringLiteral("Settings: %1 is not a mail address; it is left out").arg(QLatin1String(key)).toStdString());
  return {};
}

}  // namespace

Links Links::load(const UserDefaults& defaults) {
  const auto web = [&defaults](const char* key) { return webAddress(defaults, QLatin1String(key)); };
  Links links;
  for (int number = 1; number <= kOtherAppCount; ++number) {
    const QString key = QStringLiteral("links/otherApp%1").arg(number);
    OtherApp app{defaults.stringForKey((key + QLatin1String("Name")).toLatin1().constData()).trimmed(),
                 defaults.stringForKey((key + QLatin1String("Tagline")).toLatin1().constData()).trimmed(),
                 webAddress(defaults, key)};
    if (!app.name.isEmpty() && !app.storePage.isEmpty()) links.otherApps.push_back(std::move(app));
  }
  links.reviewPage = web("links/review");
  links.communityPage = web("links/community");
  links.webStore = web("links/webStore");
  links.helpPage = web("links/help");
  links.tutorialPage = web("links/tutorial");
  links.privacyPolicy = web("links/privacy");
  links.termsOfUse = web("links/terms");
  if (links.termsOfUse.isEmpty()) links.termsOfUse = QUrl(QStringLiteral("https://www.gnu.org/licenses/old-licenses/gpl-2.0.html"));
  links.productPage = web("links/product");
  const SocialPage networks[] = {{QStringLiteral("Facebook"), QStringLiteral("social.facebook"), web("links/facebook")},
                                 {QStringLiteral("Instagram"), QStringLiteral("social.instagram"), web("links/instagram")},
                                 {QStringLiteral("Twitter"), QStringLiteral("social.twitter"), web("links/twitter")},
                                 {QStringLiteral("YouTube"), QStringLiteral("social.youtube"), web("links/youtube")}};
  for (const SocialPage& page : networks)
    if (!page.page.isEmpty()) links.socialPages.push_back(page);
  links.supportMailbox = mailbox(defaults, "links/supportMailbox");
  return links;
}

}  // namespace tempello::settings
