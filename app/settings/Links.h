#pragma once

#include <QString>
#include <QUrl>

#include <array>

namespace tempello {
class UserDefaults;
}

namespace tempello::settings {

// One of the maker's other applications, listed under "Discover our apps".
struct OtherApp {
  QString name;
  const char* tagline;  // English, the key of its translation
  QString icon;         // icon name
  QUrl storePage;
};

// One of the maker's pages on a social network, in the settings footer.
struct SocialPage {
  QString network;  // its name, for accessibility
  QString icon;     // drawn in the network's own colours
  QUrl page;
};

// Every address the settings screen opens, and the mailbox of "Get in touch".
// Each is a preference under "links/..." in the user defaults, so a packager or
// a user can point it elsewhere; load() is the one place that knows the keys
// and their defaults.
struct Links {
  std::array<OtherApp, 4> otherApps;
  QUrl reviewPage;     // this program's review page in the store
  QUrl communityPage;
  QUrl webStore;       // its host ends the title "Discover more at "
  QUrl helpPage;       // "FAQ"
  QUrl tutorialPage;
  QUrl privacyPolicy;
  QUrl termsOfUse;     // the program's licence
  QUrl productPage;    // behind the banner
  std::array<SocialPage, 4> socialPages;  // Facebook, Instagram, Twitter, YouTube
  QString supportMailbox;

  // Reads every value from `defaults`. A value never set takes its default; one
  // that is not an absolute http(s) address (a mailbox: not a plain
  // name@domain) is logged and takes its default too, so a preference can
  // neither open local files or programs nor add fields to the feedback mail.
  static Links load(const UserDefaults& defaults);
};

}  // namespace tempello::settings
