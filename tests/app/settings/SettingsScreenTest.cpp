#include "app/settings/HVSettingsMainViewController.h"

#include "app/kit/IconWidgets.h"
#include "app/kit/Icons.h"
#include "app/settings/GroupedList.h"
#include "app/settings/HVVideoOptionsViewController.h"
#include "app/settings/NavigationBar.h"
#include "app/settings/SettingsCells.h"
#include "app/settings/SettingsHeaders.h"
#include "app/settings/SettingsNavigation.h"
#include "platform/account/AccountClient.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/app/settings/RecordingOpener.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>

namespace tempello::settings {
namespace {

using testing::RecordingOpener;

const QString kSystem = "Example OS 1.0";

using Preferences = std::vector<std::pair<const char*, QString>>;

// Every link the settings show, as a packager sets them.
const Preferences kEveryLink = {
    {"links/otherApp1", "https://apps.example.net/star-trails"},
    {"links/otherApp1Name", "Star Trails"},
    {"links/otherApp1Tagline", "Hours of night sky in one picture"},
    {"links/otherApp2", "https://apps.example.net/night-shutter"},
    {"links/otherApp2Name", "Night Shutter"},
    {"links/otherApp3", "https://apps.example.net/light-painter"},
    {"links/otherApp3Name", "Light Painter"},
    {"links/otherApp4", "https://apps.example.net/slow-water"},
    {"links/otherApp4Name", "Slow Water"},
    {"links/review", "https://apps.example.net/tempello/reviews"},
    {"links/community", "https://forum.example.net/tempello"},
    {"links/webStore", "https://shop.example.net/"},
    {"links/help", "https://tempello.example.net/faq"},
    {"links/tutorial", "https://tempello.example.net/tutorial"},
    {"links/privacy", "https://tempello.example.net/privacy"},
    {"links/product", "https://shop.example.net/guide"},
    {"links/facebook", "https://faces.example.net/tempello"},
    {"links/instagram", "https://pictures.example.net/tempello"},
    {"links/twitter", "https://posts.example.net/tempello"},
    {"links/youtube", "https://videos.example.net/tempello"},
    {"links/supportMailbox", "support@example.net"},
};

class SettingsScreenTest : public ::testing::Test {
 protected:
  SettingsScreenTest() : defaults_(dir_.filePath("preferences.ini")) { configure(kEveryLink); }

  // Sets exactly `preferences` (and nothing else) and reads the links again.
  void configure(const Preferences& preferences) {
    QSettings file(dir_.filePath("preferences.ini"), QSettings::IniFormat);
    file.clear();
    for (const auto& [key, value] : preferences) file.setValue(key, value);
    file.sync();
    links_ = Links::load(defaults_);
  }
  QStringList rowTitles() const {
    QStringList titles;
    for (SettingsCell* cell : screen_->rows()) titles << cell->title();
    return titles;
  }
  QStringList sectionTitles() const {
    QStringList titles;
    for (HeaderView* header : screen_->findChildren<HeaderView*>()) titles << header->headerTitle()->text();
    return titles;
  }

  // The screen of a program at `version`, shown at a phone's size.
  HVSettingsMainViewController& open(AppVersion version = {"2.1", "7"}) {
    screen_ = std::make_unique<HVSettingsMainViewController>(opener_, links_, std::move(version), kSystem, nullptr);
    screen_->resize(393, 852);
    screen_->show();
    return *screen_;
  }
  SettingsCell* row(const QString& title) const {
    for (SettingsCell* cell : screen_->rows()) {
      if (cell->title() == title) return cell;
    }
    ADD_FAILURE() << "no row " << title.toStdString();
    return nullptr;
  }
  static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

  QTemporaryDir dir_;
  UserDefaults defaults_;
  Links links_;
  RecordingOpener opener_;
  std::unique_ptr<HVSettingsMainViewController> screen_;
};

TEST_F(SettingsScreenTest, ListsTheThreeSectionsRowsInOrder) {
  open();
  const QStringList expected = {"Video Options", "Star Trails", "Night Shutter", "Light Painter", "Slow Water",
                                "Show us some love!", "Join our community", "Subscribe to our newsletter",
                                "Discover more at shop.example.net", "FAQ", "App Tutorial", "Get in touch",
                                "Delete your account", "Privacy policy", "Terms of use"};
  EXPECT_EQ(rowTitles(), expected);
  EXPECT_EQ(sectionTitles(), QStringList({"Discover our apps", "Info and support"}));
  EXPECT_EQ(screen_->rows().front()->description(), "Backup and Energy Savings");
  EXPECT_EQ(screen_->rows()[1]->description(), "Hours of night sky in one picture");
  EXPECT_EQ(screen_->rows()[2]->description(), "");
  EXPECT_EQ(screen_->navigationBar()->title(), "SETTINGS");
}

// With no link set, what would open one is left out: the other programs'
// section, the page rows, the mail, the social buttons, and the banner takes
// no taps. The account rows and the licence stay.
TEST_F(SettingsScreenTest, WithNothingConfiguredOnlyTheRowsThatLeadSomewhereShow) {
  configure({});
  open();
  EXPECT_EQ(rowTitles(),
            QStringList({"Video Options", "Subscribe to our newsletter", "Delete your account", "Terms of use"}));
  EXPECT_EQ(sectionTitles(), QStringList({"Info and support"}));
  EXPECT_TRUE(screen_->footer()->socialButtons().empty());
  tap(screen_->mainHeader()->tutorialImageView());
  EXPECT_TRUE(opener_.asked.empty());
}

// One link set brings its own row (and its section) and nothing else.
struct ConfiguredRow {
  Preferences preferences;
  const char* title;
  const char* section;
};

void PrintTo(const ConfiguredRow& row, std::ostream* out) { *out << row.title; }

class OneLinkSet : public SettingsScreenTest, public ::testing::WithParamInterface<ConfiguredRow> {};

TEST_P(OneLinkSet, ShowsItsRowAlone) {
  configure({});
  open();
  QStringList expected = rowTitles();
  QStringList sections = sectionTitles();
  configure(GetParam().preferences);
  open();
  EXPECT_EQ(rowTitles().size(), expected.size() + 1);
  for (const QString& title : expected) EXPECT_TRUE(rowTitles().contains(title)) << title.toStdString();
  ASSERT_NE(row(GetParam().title), nullptr);
  if (!sections.contains(GetParam().section)) sections.prepend(GetParam().section);
  EXPECT_EQ(sectionTitles(), sections);
  tap(row(GetParam().title));
  ASSERT_EQ(opener_.asked.size(), 1u);
  const bool mail = QString(GetParam().title) == "Get in touch";
  EXPECT_EQ(opener_.asked.front().toString(QUrl::RemoveQuery),
            (mail ? "mailto:" : "") + GetParam().preferences.front().second);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OneLinkSet,
    ::testing::Values(
        ConfiguredRow{{{"links/otherApp2", "https://apps.example.net/two"}, {"links/otherApp2Name", "Two"}},
                      "Two",
                      "Discover our apps"},
        ConfiguredRow{{{"links/review", "https://apps.example.net/reviews"}}, "Show us some love!", "Info and support"},
        ConfiguredRow{{{"links/community", "https://forum.example.net/"}}, "Join our community", "Info and support"},
        ConfiguredRow{{{"links/webStore", "https://shop.example.net/"}}, "Discover more at shop.example.net",
                      "Info and support"},
        ConfiguredRow{{{"links/help", "https://tempello.example.net/faq"}}, "FAQ", "Info and support"},
        ConfiguredRow{{{"links/tutorial", "https://tempello.example.net/how"}}, "App Tutorial", "Info and support"},
        ConfiguredRow{{{"links/privacy", "https://tempello.example.net/privacy"}}, "Privacy policy",
                      "Info and support"},
        ConfiguredRow{{{"links/supportMailbox", "help@example.net"}}, "Get in touch", "Info and support"}));

// Rows that open a web page: the page the tap hands to the opener.
struct PageRow {
  const char* title;
  std::function<QUrl(const Links&)> page;
};

void PrintTo(const PageRow& row, std::ostream* out) { *out << row.title; }

class PageRows : public SettingsScreenTest, public ::testing::WithParamInterface<PageRow> {};

TEST_P(PageRows, HandTheirPageToTheOpener) {
  open();
  tap(row(GetParam().title));
  ASSERT_EQ(opener_.asked.size(), 1u);
  EXPECT_EQ(opener_.asked.front(), GetParam().page(links_));
}

TEST_P(PageRows, DoNothingElseWhenNothingCanOpenThePage) {
  opener_.unopenableSchemes = {"https", "http"};
  open();
  QSignalSpy videoOptions(screen_.get(), &HVSettingsMainViewController::videoOptionsRequested);
  QSignalSpy account(screen_.get(), &HVSettingsMainViewController::accountRequested);
  tap(row(GetParam().title));
  EXPECT_EQ(opener_.asked.size(), 1u);
  EXPECT_EQ(videoOptions.count() + account.count(), 0);
  EXPECT_TRUE(screen_->findChildren<QDialog*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PageRows,
    ::testing::Values(PageRow{"Star Trails", [](const Links& l) { return l.otherApps[0].storePage; }},
                      PageRow{"Slow Water", [](const Links& l) { return l.otherApps[3].storePage; }},
                      PageRow{"Show us some love!", [](const Links& l) { return l.reviewPage; }},
                      PageRow{"Join our community", [](const Links& l) { return l.communityPage; }},
                      PageRow{"Discover more at shop.example.net", [](const Links& l) { return l.webStore; }},
                      PageRow{"FAQ", [](const Links& l) { return l.helpPage; }},
                      PageRow{"App Tutorial", [](const Links& l) { return l.tutorialPage; }},
                      PageRow{"Privacy policy", [](const Links& l) { return l.privacyPolicy; }},
                      PageRow{"Terms of use", [](const Links& l) { return l.termsOfUse; }}));

TEST_F(SettingsScreenTest, BannerAndSocialButtonsOpenTheirPagesInOrder) {
  open();
  tap(screen_->mainHeader()->tutorialImageView());
  for (IconButton* button : screen_->footer()->socialButtons()) tap(button);
  std::vector<QUrl> expected = {links_.productPage};
  for (const SocialPage& page : links_.socialPages) expected.push_back(page.page);
  EXPECT_EQ(opener_.asked, expected);
  QStringList networks;
  for (IconButton* button : screen_->footer()->socialButtons()) networks << button->accessibleName();
  EXPECT_EQ(networks, QStringList({"Facebook", "Instagram", "Twitter", "YouTube"}));
}

TEST_F(SettingsScreenTest, GetInTouchAddressesTheFeedbackMailToTheSupportMailbox) {
  open();
  tap(row("Get in touch"));
  ASSERT_EQ(opener_.asked.size(), 1u);
  const QUrl mail = opener_.asked.front();
  EXPECT_EQ(mail.scheme(), "mailto");
  EXPECT_EQ(mail.path(), links_.supportMailbox);
  const QUrlQuery fields(mail);
  EXPECT_EQ(fields.queryItemValue("subject", QUrl::FullyDecoded), "Feedback - Tempello app");
  EXPECT_EQ(fields.queryItemValue("body", QUrl::FullyDecoded), kSystem + "\nTempello version: 2.1 (7)");
}

TEST_F(SettingsScreenTest, GetInTouchWithoutAMailProgramShowsNothing) {
  opener_.unopenableSchemes = {"mailto"};
  open();
  tap(row("Get in touch"));
  EXPECT_EQ(opener_.asked.size(), 1u);
  EXPECT_TRUE(screen_->findChildren<QDialog*>().isEmpty());
}

TEST_F(SettingsScreenTest, VideoOptionsAndNewsletterRowsAskForTheirScreens) {
  open();
  QSignalSpy videoOptions(screen_.get(), &HVSettingsMainViewController::videoOptionsRequested);
  QSignalSpy account(screen_.get(), &HVSettingsMainViewController::accountRequested);
  tap(row("Video Options"));
  EXPECT_EQ(videoOptions.count(), 1);
  EXPECT_EQ(account.count(), 0);
  tap(row("Subscribe to our newsletter"));
  EXPECT_EQ(account.count(), 1);
  EXPECT_EQ(videoOptions.count(), 1);
  EXPECT_TRUE(opener_.asked.empty());
}

TEST_F(SettingsScreenTest, AccountDeletionIsAskedForOnlyAfterOk) {
  open();
  QSignalSpy deletion(screen_.get(), &HVSettingsMainViewController::accountDeletionRequested);
  for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
    tap(row("Delete your account"));
    QMessageBox* alert = screen_->deletionAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Delete Account");
    EXPECT_EQ(alert->text(), "Do you wish to delete your account from our servers?");
    EXPECT_EQ(deletion.count(), 0);
    tap(alert->button(answer));
    EXPECT_EQ(deletion.count(), answer == QMessageBox::Ok ? 1 : 0);
    QTest::qWait(0);  // the closed alert is deleted
  }
  EXPECT_TRUE(opener_.asked.empty());
}

struct VersionCase {
  AppVersion version;
  const char* label;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.label; }

class VersionLabel : public SettingsScreenTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionLabel, ShowsTheShortVersionAndBuildThatExist) {
  open(GetParam().version);
  EXPECT_EQ(screen_->footer()->versionLabel()->text(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Forms, VersionLabel,
                         ::testing::Values(VersionCase{{"2.1", "7"}, "App Version 2.1 (7)"},
                                           VersionCase{{"2.1", ""}, "App Version 2.1"},
                                           VersionCase{{"", ""}, "App Version - "},
                                           VersionCase{{"", "7"}, "App Version - "}));

TEST_F(SettingsScreenTest, EveryPictureIsInTheArtwork) {
  open();
  QStringList names;
  for (SettingsCell* cell : screen_->rows()) names << cell->iconName();
  for (IconButton* button : screen_->findChildren<IconButton*>()) names << button->icon();
  for (IconView* view : screen_->findChildren<IconView*>()) names << view->icon();
  names << "checkmark.circle" << "doc.plaintext" << "ev.charger";  // the video options'
  EXPECT_GE(names.size(), 15 + 4 + 3);
  for (const QString& name : names) EXPECT_TRUE(hasIcon(name)) << name.toStdString();
}

// The navigation the camera presents.
class SettingsNavigationTest : public SettingsScreenTest {
 protected:
  SettingsNavigation& present(QSize size) {
    navigation_ = std::make_unique<SettingsNavigation>(opener_, defaults_, account_, nullptr);
    navigation_->resize(size);
    navigation_->show();
    navigation_->present();
    navigation_->finishAnimations();
    return *navigation_;
  }
  // No account service is configured.
  account::AccountClient account_{std::monostate(), [](const QUrl&) { return false; }};
  std::unique_ptr<SettingsNavigation> navigation_;
};

TEST_F(SettingsNavigationTest, WithoutAnAccountServiceTheAccountRowsSaySoAndDoNothingElse) {
  present({393, 852});
  HVSettingsMainViewController* settings = navigation_->settings();
  for (const QString title : {"Subscribe to our newsletter", "Delete your account"}) {
    SCOPED_TRACE(title.toStdString());
    for (SettingsCell* cell : settings->rows()) {
      if (cell->title() == title) tap(cell);
    }
    navigation_->finishAnimations();
    QMessageBox* alert = settings->accountUnavailableAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().startsWith("No account service is configured.")) << alert->text().toStdString();
    EXPECT_TRUE(alert->text().contains("account.ini"));
    EXPECT_EQ(settings->deletionAlert(), nullptr);
    EXPECT_EQ(navigation_->loginPage(), nullptr);
    EXPECT_EQ(navigation_->currentWidget(), settings);
    tap(alert->button(QMessageBox::Ok));
    QTest::qWait(0);  // the closed alert is deleted
    EXPECT_EQ(settings->accountUnavailableAlert(), nullptr);
  }
  EXPECT_TRUE(opener_.asked.empty());
}

TEST_F(SettingsNavigationTest, VideoOptionsPushAndGoBackAndTheCameraButtonCloses) {
  present({393, 852});
  QSignalSpy closed(navigation_.get(), &SettingsNavigation::dismissed);
  SettingsCell* videoOptionsRow = navigation_->settings()->rows().front();
  tap(videoOptionsRow);
  navigation_->finishAnimations();
  ASSERT_NE(navigation_->videoOptions(), nullptr);
  EXPECT_EQ(navigation_->currentWidget(), navigation_->videoOptions());
  EXPECT_EQ(navigation_->videoOptions()->navigationBar()->title(), "Video Options");

  tap(navigation_->videoOptions()->navigationBar()->findChild<IconButton*>());
  navigation_->finishAnimations();
  EXPECT_EQ(navigation_->videoOptions(), nullptr);
  EXPECT_EQ(navigation_->currentWidget(), navigation_->settings());
  EXPECT_EQ(closed.count(), 0);

  tap(navigation_->settings()->navigationBar()->findChild<IconButton*>());
  navigation_->finishAnimations();
  EXPECT_EQ(closed.count(), 1);
}

// Escape goes back one screen, as the back buttons do, and from the settings
// themselves closes them, as the camera button does, once however often it is
// pressed. The keys reach the settings as soon as they are presented over the
// screen that had them.
TEST_F(SettingsNavigationTest, EscapeGoesBackOneScreenAndThenClosesTheSettings) {
  QWidget window;
  window.resize(393, 852);
  auto* camera = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  camera->setFocus();
  auto* navigation = new SettingsNavigation(opener_, defaults_, account_, &window);
  navigation->resize(window.size());
  navigation->present();
  navigation->finishAnimations();
  QSignalSpy closed(navigation, &SettingsNavigation::dismissed);
  const auto escape = [navigation] {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(navigation->isAncestorOf(focus)) << focus->metaObject()->className();
    QTest::keyClick(focus, Qt::Key_Escape);
    navigation->finishAnimations();
  };

  for (bool videoOptions : {true, false}) {
    SCOPED_TRACE(videoOptions ? "video options" : "sign-in page");
    if (videoOptions)
      navigation->pushVideoOptions(false);
    else
      navigation->pushLoginPage(false);
    ASSERT_NE(navigation->currentWidget(), navigation->settings());
    escape();
    EXPECT_EQ(navigation->currentWidget(), navigation->settings());
    EXPECT_EQ(navigation->videoOptions(), nullptr);
    EXPECT_EQ(navigation->loginPage(), nullptr);
    EXPECT_EQ(closed.count(), 0);
  }
  // With the focus on a row, as a click or Tab leaves it, Escape still reaches the settings.
  navigation->settings()->rows().back()->setFocus();
  escape();
  EXPECT_EQ(closed.count(), 1);
  QTest::keyClick(navigation->settings(), Qt::Key_Escape);
  navigation->finishAnimations();
  EXPECT_EQ(closed.count(), 1);
}

class SettingsSizes : public SettingsNavigationTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(SettingsSizes, BothScreensFillAnyWindow) {
  present(GetParam());
  for (bool videoOptions : {false, true}) {
    if (videoOptions) navigation_->pushVideoOptions(false);
    QWidget* screen = navigation_->currentWidget();
    EXPECT_EQ(screen->size(), GetParam());
    const QImage picture = navigation_->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The background shows under the bar, and the list draws something over it.
    const QColor background(26, 26, 29);
    EXPECT_EQ(picture.pixelColor(0, picture.height() - 1), background);
    bool drawn = false;
    for (int y = 60; y < std::min(picture.height(), 300) && !drawn; ++y) {
      for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixelColor(x, y) != background;
    }
    EXPECT_TRUE(drawn) << (videoOptions ? "video options" : "settings");
    // Every row spans the list's width.
    const int listWidth = screen->findChild<GroupedList*>()->viewport()->width();
    for (QAbstractButton* row : screen->findChildren<QAbstractButton*>()) {
      if (qobject_cast<SettingsCell*>(row) || qobject_cast<CaptureTableViewCell*>(row)) {
        EXPECT_EQ(row->width(), listWidth);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SettingsSizes,
                         ::testing::Values(QSize(393, 852), QSize(320, 480), QSize(1280, 800), QSize(2560, 1440),
                                           QSize(200, 150)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace tempello::settings
