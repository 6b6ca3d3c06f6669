#include "app/settings/Links.h"

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/defaults/UserDefaults.h"

#include <QRegularExpression>

#include <memory>

namespace tempello::settings {

namespace {

constexpr int kOtherAppCount = 4;

// The user's preferences, then the packager's files in order: the first that
// sets a key gives its value.
class Preferences {
 public:
  Preferences(const UserDefaults& user, const std::vector<std::filesystem::path>& packaged) : user_(user) {
    for (const std::filesystem::path& file : packaged) {
      std::error_code ignored;
      if (std::filesystem::is_regular_file(file, ignored))
        packaged_.push_back(std::make_unique<UserDefaults>(QString::fromStdString(file.string())));
    }
  }

  QString value(const QString& key) const {
    const QByteArray name = key.toLatin1();
    QString found = user_.stringForKey(name.constData());
    for (auto file = packaged_.begin(); found.isEmpty() && file != packaged_.end(); ++file)
      found = (*file)->stringForKey(name.constData());
    return found.trimmed();
  }

  // The web address under `key`; empty when none is set or the value is not one.
  QUrl webAddress(const QString& key) const {
    const QString stored = value(key);
    if (stored.isEmpty()) return {};
    const QUrl url(stored, QUrl::StrictMode);
    const bool isWeb =
        url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    if (isWeb && !url.host().isEmpty()) return url;
    logLine(QStringLiteral("Settings: %1 is not a web address; it is left out").arg(key).toStdString());
    return {};
  }

  QString mailbox(const QString& key) const {
    static const QRegularExpression plainAddress(
        QStringLiteral(R"(^[A-Za-z0-9._+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)"));
    const QString stored = value(key);
    if (stored.isEmpty() || plainAddress.match(stored).hasMatch()) return stored;
    logLine(QStringLiteral("Settings: %1 is not a mail address; it is left out").arg(key).toStdString());
    return {};
  }

 private:
  const UserDefaults& user_;
  std::vector<std::unique_ptr<UserDefaults>> packaged_;
};

}  // namespace

std::vector<std::filesystem::path> Links::packagedFiles() {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& folder : paths::systemConfig()) files.push_back(folder / "preferences.ini");
  return files;
}

Links Links::load(const UserDefaults& defaults, const std::vector<std::filesystem::path>& packaged) {
  const Preferences preferences(defaults, packaged);
  const auto web = [&preferences](const char* key) { return preferences.webAddress(QLatin1String(key)); };
  Links links;
  for (int number = 1; number <= kOtherAppCount; ++number) {
    const QString key = QStringLiteral("links/otherApp%1").arg(number);
    OtherApp app{preferences.value(key + QLatin1String("Name")), preferences.value(key + QLatin1String("Tagline")),
                 preferences.webAddress(key)};
    if (!app.name.isEmpty() && !app.storePage.isEmpty()) links.otherApps.push_back(std::move(app));
  }
  links.reviewPage = web("links/review");
  links.communityPage = web("links/community");
  links.webStore = web("links/webStore");
  links.helpPage = web("links/help");
  links.tutorialPage = web("links/tutorial");
  links.privacyPolicy = web("links/privacy");
  links.termsOfUse = web("links/terms");
  if (links.termsOfUse.isEmpty())
    links.termsOfUse = QUrl(QStringLiteral("https://www.gnu.org/licenses/old-licenses/gpl-2.0.html"));
  links.productPage = web("links/product");
  const SocialPage networks[] = {
      {QStringLiteral("Facebook"), QStringLiteral("social.facebook"), web("links/facebook")},
      {QStringLiteral("Instagram"), QStringLiteral("social.instagram"), web("links/instagram")},
      {QStringLiteral("Twitter"), QStringLiteral("social.twitter"), web("links/twitter")},
      {QStringLiteral("YouTube"), QStringLiteral("social.youtube"), web("links/youtube")}};
  for (const SocialPage& page : networks)
    if (!page.page.isEmpty()) links.socialPages.push_back(page);
  links.supportMailbox = preferences.mailbox(QStringLiteral("links/supportMailbox"));
  return links;
}

}  // namespace tempello::settings
