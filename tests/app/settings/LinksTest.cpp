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

TEST_F(LinksTest, EveryAddressHasAWebDefaultAndTheMailboxIsPlain) {
  const Links links = load();
  std::vector<QUrl> all = {links.reviewPage,   links.communityPage, links.webStore,   links.helpPage,
                           links.tutorialPage, links.privacyPolicy, links.termsOfUse, links.productPage};
  for (const OtherApp& app : links.otherApps) all.push_back(app.storePage);
  for (const SocialPage& page : links.socialPages) all.push_back(page.page);
  for (const QUrl& url : all) {
    EXPECT_TRUE(url.isValid() && url.scheme() == "https" && !url.host().isEmpty()) << url.toString().toStdString();
  }
  EXPECT_EQ(links.supportMailbox, "support@tempello.example.org");
  EXPECT_EQ(links.termsOfUse.host(), "www.gnu.org");  // the program's licence
}

using Read = QString (*)(const Links&);
QString help(const Links& links) { return links.helpPage.toString(); }
QString youtube(const Links& links) { return links.socialPages[3].page.toString(); }
QString secondApp(const Links& links) { return links.otherApps[1].storePage.toString(); }
QString mailbox(const Links& links) { return links.supportMailbox; }

struct StoredLink {
  const char* key;
  Read read;
  QString stored;
  bool taken;  // false: the default stays
};

void PrintTo(const StoredLink& link, std::ostream* out) { *out << link.key << " = " << link.stored.toStdString(); }

class LinkPreference : public LinksTest, public ::testing::WithParamInterface<StoredLink> {};

TEST_P(LinkPreference, OnlyWebAddressesAndPlainMailboxesReplaceTheDefault) {
  const QString fallback = GetParam().read(load());
  store(GetParam().key, GetParam().stored);
  EXPECT_EQ(GetParam().read(load()), GetParam().taken ? GetParam().stored : fallback);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LinkPreference,
    ::testing::Values(StoredLink{"links/help", help, "https://help.example.net/faq", true},
                      StoredLink{"links/youtube", youtube, "http://videos.example.net/tempello", true},
                      StoredLink{"links/otherApp2", secondApp, "https://apps.example.net/night", true},
                      StoredLink{"links/help", help, "file:///etc/passwd", false},
                      StoredLink{"links/help", help, "/usr/bin/xterm", false},
                      StoredLink{"links/youtube", youtube, "javascript:alert(1)", false},
                      StoredLink{"links/otherApp2", secondApp, "https://exa mple.net/", false},
                      StoredLink{"links/supportMailbox", mailbox, "help@example.net", true},
                      StoredLink{"links/supportMailbox", mailbox, "help@example.net?bcc=all@example.net", false},
                      StoredLink{"links/supportMailbox", mailbox, "not a mailbox", false}));

}  // namespace
}  // namespace tempello::settings
