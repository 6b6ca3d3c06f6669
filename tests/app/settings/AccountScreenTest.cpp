// The account on screen: the sign-in page of "Subscribe to our newsletter"
// and the deletion flow of "Delete your account", against the real provider
// and database the tests start, the user's browser played by
// signInWithBrowser.
#include "app/kit/IconWidgets.h"
#include "app/onboarding/ArtworkView.h"
#include "app/onboarding/LoginViewController2.h"
#include "app/settings/HVSettingsMainViewController.h"
#include "app/settings/SettingsCells.h"
#include "app/settings/SettingsNavigation.h"
#include "platform/account/AccountClient.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/app/settings/RecordingOpener.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestServers.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tempello::settings {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using onboarding::LoginViewController2;
using tempello::testing::TestServers;

void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// The settings over no account service, for what the page shows.
class LoginPageLook : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath("preferences.ini")};
  testing::RecordingOpener opener_;
  account::AccountClient account_{std::monostate(), [](const QUrl&) { return false; }};
};

TEST_F(LoginPageLook, TheBoxSitsAboveTheMiddleAndTheArtworkFollowsTheWindowsShape) {
  LoginViewController2 page(account_, opener_, QUrl("https://example.org/privacy"), nullptr);
  page.resize(393, 852);
  page.show();
  EXPECT_EQ(page.descriptionView()->geometry(), QRect((393 - 366) / 2, 852 / 2 - 50 - 130, 366, 260));
  EXPECT_EQ(page.backgroundImage()->artwork(), "intro_view2");
  EXPECT_TRUE(page.backgroundImage()->hasArtwork());
  EXPECT_EQ(page.logoImage()->geometry(), QRect((393 - 200) / 2, 852 / 2 - 200 - 50, 200, 100));
  EXPECT_TRUE(page.logoImage()->isVisible());
  const QRect button = page.signInButton()->geometry();
  EXPECT_EQ(button.height(), 38);
  EXPECT_EQ(button.width(), 366 - 40);
  EXPECT_LE(button.bottom(), 260) << "the button fits in the box";
  EXPECT_GT(page.privacyButton()->geometry().top(), page.descriptionView()->geometry().bottom());
  EXPECT_TRUE(page.privacyButton()->font().underline());

  // Drawn: stars over the black page, the accent's title in the box.
  const QImage picture = page.grab().toImage();
  int lit = 0;
  for (int y = 0; y < picture.height(); y += 4) {
    for (int x = 0; x < picture.width(); x += 4) lit += qGray(picture.pixel(x, y)) > 40;
  }
  EXPECT_GT(lit, 50);

  page.resize(852, 393);
  EXPECT_EQ(page.backgroundImage()->artwork(), "intro_view2_landscape");
  EXPECT_TRUE(page.backgroundImage()->hasArtwork());
  EXPECT_EQ(page.descriptionView()->geometry().left(), (852 - 366) / 2);
  EXPECT_FALSE(page.logoImage()->isVisible()) << "no logo cut by the window's top";

  tap(page.privacyButton());
  ASSERT_EQ(opener_.asked.size(), 1u);
  EXPECT_EQ(opener_.asked[0], QUrl("https://example.org/privacy"));
}

// In the smallest window the box with its texts and button, the privacy note
// and its link lie whole inside the page, every text on all its lines.
TEST_F(LoginPageLook, InTheSmallestWindowEveryPartLiesWholeInsideThePage) {
  LoginViewController2 page(account_, opener_, QUrl("https://example.org/privacy"), nullptr);
  page.resize(320, 480);
  page.show();
  const QRect box = page.descriptionView()->geometry();
  EXPECT_TRUE(page.rect().adjusted(10, 0, -10, 0).contains(box));
  const QRect boxInside(QPoint(0, 0), box.size());
  for (const QWidget* part : page.descriptionView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(boxInside.contains(part->geometry())) << part->metaObject()->className();
  for (const QLabel* label : page.findChildren<QLabel*>()) {
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    if (label->parentWidget() == &page) {
      EXPECT_TRUE(page.rect().contains(label->geometry())) << label->text().toStdString();
    }
  }
  EXPECT_TRUE(page.privacyButton()->isVisible());
  EXPECT_TRUE(page.rect().contains(page.privacyButton()->geometry()));
  if (page.logoImage()->isVisible()) {
    const QRect logo = page.logoImage()->geometry();
    EXPECT_TRUE(page.rect().contains(logo));
    EXPECT_LE(logo.top() + logo.height() * 2 / 3, box.top());
  }
}

TEST_F(LoginPageLook, WithoutAPrivacyPolicyThereIsNoLinkToOne) {
  LoginViewController2 page(account_, opener_, QUrl(), nullptr);
  page.resize(393, 852);
  page.show();
  EXPECT_FALSE(page.privacyButton()->isVisible());
}

class AccountScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers = std::make_unique<TestServers>(); }
  static void TearDownTestSuite() { servers.reset(); }
  void SetUp() override { ASSERT_TRUE(servers->ok()) << servers->error(); }

  account::AccountSettings settings() const {
    return {servers->issuer(), servers->clientId(), servers->database(), servers->databaseUser(),
            servers->databasePassword()};
  }

  // The settings over an account client whose browser signs in as `login`
  // (or cancels, when `cancel` is set at that moment).
  SettingsNavigation& present(std::optional<account::AccountSettings> with = std::nullopt) {
    account_ = std::make_unique<account::AccountClient>(with.value_or(settings()), [this](const QUrl& address) {
      ++browsersOpened;
      QTimer::singleShot(0, [this, address] {
        std::string why;
        EXPECT_TRUE(tempello::testing::signInWithBrowser(address, login, cancel, &why)) << why;
      });
      return true;
    });
    navigation_ = std::make_unique<SettingsNavigation>(opener_, defaults_, *account_, nullptr);
    navigation_->resize(393, 852);
    navigation_->show();
    navigation_->present();
    navigation_->finishAnimations();
    return *navigation_;
  }
  void tapRow(const QString& title) {
    for (SettingsCell* cell : navigation_->settings()->rows()) {
      if (cell->title() == title) return tap(cell);
    }
    ADD_FAILURE() << "no row " << title.toStdString();
  }
  LoginViewController2* openLoginPage() {
    tapRow("Subscribe to our newsletter");
    navigation_->finishAnimations();
    LoginViewController2* page = navigation_->loginPage();
    EXPECT_NE(page, nullptr);
    if (page != nullptr) {
      EXPECT_EQ(navigation_->currentWidget(), page);
    }
    return page;
  }
  // Waits until the page's sign-in has ended.
  static bool signInEnds(LoginViewController2& page) {
    return tempello::testing::runEventsUntil([&page] { return !page.signingIn(); });
  }
  static std::size_t recordsOf(const std::string& database, const QString& userId) {
    const std::vector<QJsonObject> records = servers->documents(database);
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const QJsonObject& record) {
      return record.value("userId").toString() == userId;
    }));
  }

  static inline std::unique_ptr<TestServers> servers;
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath("preferences.ini")};
  testing::RecordingOpener opener_;
  std::string login = "ada";
  bool cancel = false;
  int browsersOpened = 0;
  std::unique_ptr<account::AccountClient> account_;
  std::unique_ptr<SettingsNavigation> navigation_;
};

TEST_F(AccountScreenTest, ASignInOnThePageWritesOneUsersRecordAndClosesTheSettings) {
  present();
  const std::size_t before = recordsOf("users", "ada");
  LoginViewController2* page = openLoginPage();
  ASSERT_NE(page, nullptr);
  QSignalSpy closed(navigation_.get(), &SettingsNavigation::dismissed);

  ::testing::internal::CaptureStderr();
  tap(page->signInButton());
  EXPECT_TRUE(page->signingIn());
  EXPECT_EQ(page->signInButton()->text(), "Continue in your browser…");
  ASSERT_TRUE(signInEnds(*page));
  EXPECT_FALSE(page->signInButton()->isEnabled()) << "one sign-in per page";
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return closed.count() == 1; }));
  const std::string console = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(browsersOpened, 1);
  EXPECT_EQ(recordsOf("users", "ada"), before + 1);
  EXPECT_EQ(recordsOf("delete", "ada"), 0u);
  EXPECT_THAT(console, HasSubstr("Account: the sign-in is recorded"));
  for (const char* secret : {"Lovelace", "ada@example.org", "eyJ", "code="}) {
    EXPECT_THAT(console, Not(HasSubstr(secret))) << secret;
  }
}

TEST_F(AccountScreenTest, ACancelledSignInLeavesThePageReadyForAnotherTry) {
  present();
  const std::size_t before = recordsOf("users", "ada");
  LoginViewController2* page = openLoginPage();
  ASSERT_NE(page, nullptr);
  cancel = true;
  tap(page->signInButton());
  ASSERT_TRUE(signInEnds(*page));
  EXPECT_TRUE(page->signInButton()->isEnabled());
  EXPECT_EQ(page->signInButton()->text(), "Sign in");
  EXPECT_EQ(recordsOf("users", "ada"), before);
  EXPECT_EQ(navigation_->loginPage(), page) << "the page stays";

  // The back button returns to the settings.
  tap(page->backButton());
  navigation_->finishAnimations();
  EXPECT_EQ(navigation_->loginPage(), nullptr);
  EXPECT_EQ(navigation_->currentWidget(), navigation_->settings());
}

TEST_F(AccountScreenTest, ASignInWhoseRecordIsRefusedKeepsTheButtonDisabledAndTheSettingsOpen) {
  account::AccountSettings wrongPassword = settings();
  wrongPassword.databasePassword += "-not";
  present(wrongPassword);
  LoginViewController2* page = openLoginPage();
  ASSERT_NE(page, nullptr);
  QSignalSpy closed(navigation_.get(), &SettingsNavigation::dismissed);
  tap(page->signInButton());
  ASSERT_TRUE(signInEnds(*page));
  EXPECT_FALSE(page->signInButton()->isEnabled());
  EXPECT_EQ(page->signInButton()->text(), "Sign-in failed");
  QTest::qWait(50);
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(navigation_->loginPage(), page);
}

TEST_F(AccountScreenTest, DeletionWritesOneDeleteRecordOnlyAfterOkAndAVerifiedReauthorisation) {
  present();
  const std::size_t users = recordsOf("users", "ada");
  const std::size_t before = recordsOf("delete", "ada");
  HVSettingsMainViewController* settingsScreen = navigation_->settings();

  // Cancel: no browser, nothing written.
  tapRow("Delete your account");
  ASSERT_NE(settingsScreen->deletionAlert(), nullptr);
  tap(settingsScreen->deletionAlert()->button(QMessageBox::Cancel));
  QTest::qWait(50);
  EXPECT_EQ(browsersOpened, 0);

  // OK, then the user cancels in the browser: no alert, nothing written.
  cancel = true;
  tapRow("Delete your account");
  tap(settingsScreen->deletionAlert()->button(QMessageBox::Ok));
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return browsersOpened == 1; }));
  QTest::qWait(500);
  EXPECT_EQ(navigation_->accountAlert(), nullptr);
  EXPECT_EQ(recordsOf("delete", "ada"), before);

  // OK and a verified re-authorisation: one "delete" record, then the alert.
  cancel = false;
  tapRow("Delete your account");
  tap(settingsScreen->deletionAlert()->button(QMessageBox::Ok));
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return navigation_->accountAlert() != nullptr; }));
  QMessageBox* alert = navigation_->accountAlert();
  EXPECT_EQ(alert->windowTitle(), "Account deleted");
  EXPECT_EQ(alert->text(),
            "Your request was succesful. Please note that it may require some time before your credentials are removed "
            "from our servers.");
  EXPECT_EQ(recordsOf("delete", "ada"), before + 1);
  EXPECT_EQ(recordsOf("users", "ada"), users) << "the user record is not touched";
  tap(alert->button(QMessageBox::Ok));
  QTest::qWait(0);
  EXPECT_EQ(navigation_->accountAlert(), nullptr);
}

TEST_F(AccountScreenTest, ADeletionRequestTheDatabaseRefusesIsNotReportedAsDone) {
  account::AccountSettings wrongPassword = settings();
  wrongPassword.databasePassword += "-not";
  present(wrongPassword);
  const std::size_t before = recordsOf("delete", "ada");
  tapRow("Delete your account");
  tap(navigation_->settings()->deletionAlert()->button(QMessageBox::Ok));
  ASSERT_TRUE(tempello::testing::runEventsUntil([&] { return navigation_->accountAlert() != nullptr; }));
  EXPECT_EQ(navigation_->accountAlert()->windowTitle(), "Account not deleted");
  EXPECT_THAT(navigation_->accountAlert()->text().toStdString(), HasSubstr("Please try again later"));
  EXPECT_EQ(recordsOf("delete", "ada"), before);
}

}  // namespace
}  // namespace tempello::settings
