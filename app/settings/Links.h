#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <vector>

namespace tempello {
class UserDefaults;
}

namespace tempello::settings {

// One of the maker's other applications, listed under "Discover our apps".
struct OtherApp {
  QString name;
  QString tagline;  // may be empty
  QUrl storePage;
};

// One of the maker's pages on a social network, in the settings footer.
struct SocialPage {
  QString network;  // its name, for accessibility
  QString icon;     // drawn in the network's own colours
  QUrl page;
};

// Every address the settings screen opens, and the mailbox of "Get in touch".
// Each is a preference under "links/": the user's own, or else the one a
// packager installed for every user; load() is the one place that knows the
// keys. An address that is not set is empty, and the screen leaves out
// whatever would open it; only the terms of use have a default, the program's
// licence.
struct Links {
  // The maker's applications, "links/otherApp1" to "links/otherApp4" (the
  // store page) with "links/otherApp1Name" and "links/otherApp1Tagline" and so
  // on; an application is listed once its page and its name are set.
  std::vector<OtherApp> otherApps;
  QUrl reviewPage;     // links/review: this program's review page in the store
  QUrl communityPage;  // links/community
  QUrl webStore;       // links/webStore: its host ends the title "Discover more at "
  QUrl helpPage;       // links/help: "FAQ"
  QUrl tutorialPage;   // links/tutorial
  QUrl privacyPolicy;  // links/privacy
  QUrl termsOfUse;     // links/terms: by default the program's licence
  QUrl productPage;    // links/product: behind the banner
  // Those set among links/facebook, links/instagram, links/twitter and links/youtube, in this order.
  std::vector<SocialPage> socialPages;
  QString supportMailbox;  // links/supportMailbox: "Get in touch"

  // Reads every value from `defaults`, or where they do not set it from the
  // first of the INI files `packaged` that does (those that exist). A value
  // that is not an absolute http(s) address (a mailbox: not a plain
  // name@domain) is logged and counts as not set, so a preference can neither
  // open local files or programs nor add fields to the feedback mail.
  static Links load(const UserDefaults& defaults, const std::vector<std::filesystem::path>& packaged = {});
  // The packager's files: preferences.ini in each of paths::systemConfig().
  static std::vector<std::filesystem::path> packagedFiles();
};

}  // namespace tempello::settings
