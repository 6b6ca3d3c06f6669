#include "app/settings/Links.h"

#include "platform/defaults/UserDefaults.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tempello::settings {
namespace {

class LinksTest : public ::testing::Test {
 protected:
  void store(const char* key, const QString& value) { QSettings(file(), QSettings::IniFormat).setValue(key, value); }
  Links load() const { return Links::load(UserDefaults(file())); }
  QString file() const { return dir_.filePath("preferences.ini"); }

 private:
  QTemporaryDir dir_;
};

// No address is made up: until a packager or the user sets them, only the
// program's licence is there to open.
TEST_F(LinksTest, NothingSetLeavesEveryAddressOutButTheLicence) {
  const Links links = load();
  EXPECT_TRUE(links.otherApps.empty());
  EXPECT_TRUE(links.socialPages.empty());
  for (const QUrl& url : {links.reviewPage, links.communityPage, links.webStore, links.helpPage, links.tutorialPage,
                          links.privacyPolicy, links.productPage}) {
    EXPECT_TRUE(url.isEmpty()) << url.toString().toStdString();
  }
  EXPECT_TRUE(links.supportMailbox.isEmpty());
  EXPECT_EQ(links.termsOfUse, QUrl("https://www.gnu.org/licenses/old-licenses/gpl-2.0.html"));
}

// An application is listed once its page and its name are set, in the order of its number.
TEST_F(LinksTest, AnOtherAppIsListedOnlyWithItsPageAndName) {
  store("links/otherApp1", "https://apps.example.net/one");
  store("links/otherApp1Name", "One");
  store("links/otherApp2", "https://apps.example.net/two");  // no name
  store("links/otherApp3Name", "Three");                     // no page
  store("links/otherApp4", "https://apps.example.net/four");
  store("links/otherApp4Name", "Four");
  store("links/otherApp4Tagline", "The fourth");
  const Links links = load();
  ASSERT_EQ(links.otherApps.size(), 2u);
  EXPECT_EQ(links.otherApps[0].name, "One");
  EXPECT_EQ(links.otherApps[0].tagline, "");
  EXPECT_EQ(links.otherApps[0].storePage, QUrl("https://apps.example.net/one"));
  EXPECT_EQ(links.otherApps[1].name, "Four");
  EXPECT_EQ(links.otherApps[1].tagline, "The fourth");
  EXPECT_EQ(links.otherApps[1].storePage, QUrl("https://apps.example.net/four"));
}

TEST_F(LinksTest, TheSocialPagesSetKeepTheirOrder) {
  store("links/youtube", "https://videos.example.net/tempello");
  store("links/facebook", "https://faces.example.net/tempello");
  const Links links = load();
  ASSERT_EQ(links.socialPages.size(), 2u);
  EXPECT_EQ(links.socialPages[0].network, "Facebook");
  EXPECT_EQ(links.socialPages[0].page, QUrl("https://faces.example.net/tempello"));
  EXPECT_EQ(links.socialPages[1].network, "YouTube");
  EXPECT_EQ(links.socialPages[1].icon, "social.youtube");
}

// A packager's file sets what the user's preferences leave unset; the user's
// own value wins, and a file that is not there is passed over.
TEST_F(LinksTest, WhatTheUserLeavesUnsetComesFromThePackagersFiles) {
  QTemporaryDir system;
  const std::filesystem::path vendor = system.filePath("vendor.ini").toStdString();
  const std::filesystem::path distribution = system.filePath("distribution.ini").toStdString();
  QSettings(QString::fromStdString(vendor.string()), QSettings::IniFormat).setValue("links/help", "https://vendor.example.net/faq");
  QSettings(QString::fromStdString(vendor.string()), QSettings::IniFormat).setValue("links/privacy", "https://vendor.example.net/privacy");
  QSettings(QString::fromStdString(distribution.string()), QSettings::IniFormat).setValue("links/help", "https://distribution.example.net/faq");
  QSettings(QString::fromStdString(distribution.string()), QSettings::IniFormat).setValue("links/community", "https://distribution.example.net/");
  store("links/privacy", "https://mine.example.net/privacy");

  const Links links =
      Links::load(UserDefaults(file()), {system.filePath("missing.ini").toStdString(), vendor, distribution});
  EXPECT_EQ(links.helpPage, QUrl("https://vendor.example.net/faq"));
  EXPECT_EQ(links.privacyPolicy, QUrl("https://mine.example.net/privacy"));
  EXPECT_EQ(links.communityPage, QUrl("https://distribution.example.net/"));
  EXPECT_TRUE(links.reviewPage.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(system.filePath("missing.ini").toStdString()));
}

using Read = QString (*)(const Links&);
QString help(const Links& links) { return links.helpPage.toString(); }
QString terms(const Links& links) { return links.termsOfUse.toString(); }
QString youtube(const Links& links) { return links.socialPages.empty() ? QString() : links.socialPages[0].page.toString(); }
QString firstApp(const Links& links) { return links.otherApps.empty() ? QString() : links.otherApps[0].storePage.toString(); }
QString mailbox(const Links& links) { return links.supportMailbox; }

struct StoredLink {
  const char* key;
  Read read;
  QString stored;
  bool taken;  // false: it counts as not set
};

void PrintTo(const StoredLink& link, std::ostream* out) { *out << link.key << " = " << link.stored.toStdString(); }

class LinkPreference : public LinksTest, public ::testing::WithParamInterface<StoredLink> {};

TEST_P(LinkPreference, OnlyWebAddressesAndPlainMailboxesAreTaken) {
  const QString unset = GetParam().read(load());
  store("links/otherApp1Name", "One");
  store(GetParam().key, GetParam().stored);
  EXPECT_EQ(GetParam().read(load()), GetParam().taken ? GetParam().stored : unset);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LinkPreference,
    ::testing::Values(StoredLink{"links/help", help, "https://help.example.net/faq", true},
                      StoredLink{"links/youtube", youtube, "http://videos.example.net/tempello", true},
                      StoredLink{"links/otherApp1", firstApp, "https://apps.example.net/night", true},
                      StoredLink{"links/terms", terms, "https://example.net/terms", true},
                      StoredLink{"links/help", help, "file:///etc/passwd", false},
                      StoredLink{"links/help", help, "/usr/bin/xterm", false},
                      StoredLink{"links/terms", terms, "file:///etc/passwd", false},
                      StoredLink{"links/youtube", youtube, "javascript:alert(1)", false},
                      StoredLink{"links/otherApp1", firstApp, "https://exa mple.net/", false},
                      StoredLink{"links/supportMailbox", mailbox, "help@example.net", true},
                      StoredLink{"links/supportMailbox", mailbox, "help@example.net?bcc=all@example.net", false},
                      StoredLink{"links/supportMailbox", mailbox, "not a mailbox", false}));

}  // namespace
}  // namespace tempello::settings
