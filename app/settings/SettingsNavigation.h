#pragma once

#include "app/kit/NavigationStack.h"
#include "app/settings/Links.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace tempello {
class UserDefaults;
}

namespace tempello::system {
class ExternalOpener;
}

namespace tempello::account {
class AccountClient;
class BrowserSignIn;
}  // namespace tempello::account

namespace tempello::onboarding {
class LoginViewController2;
}

namespace tempello::settings {

class HVSettingsMainViewController;
class HVVideoOptionsViewController;

// The settings as the camera presents them, over the whole camera screen: the
// settings screen at the root and the video options or the account's sign-in
// page pushed over it. Their back buttons return to the settings; the
// settings' camera button, and a sign-in that is recorded, dismiss the whole
// stack. Escape does what the top screen's back or camera button does: back
// one screen, or from the settings themselves back to the camera. Made afresh
// for every opening: it keeps no state of its own.
//
// "Delete your account", confirmed, signs the user in again in the browser and
// records the deletion request once the provider's token verifies; only then
// does "Account deleted" say so. A cancelled or failed re-authorisation says
// nothing (the console hears why); a request the database did not take is
// told, so that the user can try again.
class SettingsNavigation : public NavigationStack {
  Q_OBJECT

 public:
  // Links and the feedback mailbox come from `defaults`, which the video
  // options also edit, or else from the packager's preferences.
  SettingsNavigation(system::ExternalOpener& opener, UserDefaults& defaults, account::AccountClient& account,
                     QWidget* parent);
  ~SettingsNavigation() override;

  HVSettingsMainViewController* settings() const { return settings_; }
  // The video options on top; none while the settings are in front.
  HVVideoOptionsViewController* videoOptions() const;

  // The sign-in page on top; none while another screen is in front.
  onboarding::LoginViewController2* loginPage() const;
  // What the deletion flow last told the user, while it is open.
  QMessageBox* accountAlert() const { return accountAlert_; }

  void pushVideoOptions(bool animated);
  void popVideoOptions(bool animated) { pop(animated); }
  void pushLoginPage(bool animated);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Back to the camera, once however often it is asked.
  void backToCamera();
  void requestAccountDeletion();
  void tell(const QString& title, const QString& message);

  system::ExternalOpener& opener_;
  UserDefaults& defaults_;
  account::AccountClient& account_;
  const Links links_;
  HVSettingsMainViewController* settings_;
  std::unique_ptr<account::BrowserSignIn> deletion_;
  QPointer<QMessageBox> accountAlert_;
  bool closing_ = false;
};

}  // namespace tempello::settings
